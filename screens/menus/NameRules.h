#pragma once
// What a player's name may hold, for the player setup's name field: at most MAX_CHARS characters
// (counted as characters, never as bytes, so "ñ" counts one), no control characters, only letters
// the names' font draws (Latin, Greek, Cyrillic and common punctuation; no emoji), and never a
// UTF-8 sequence split or malformed. Names are trimmed of spaces at both ends; a name of spaces only
// is refused.
#include <string>

namespace NameRules {

constexpr unsigned int MAX_CHARS = 10;

// Characters in valid UTF-8 text; -1 when the text is not valid UTF-8.
int charCount(const std::string& utf8);
// True when every character of the text may be part of a name (valid UTF-8, no control characters,
// drawn by the font). The empty text is allowed.
bool allowedText(const std::string& utf8);
// Whether typing `inserted` into a field holding `current` is accepted: allowed characters and at
// most MAX_CHARS characters in all. A line feed (Enter) is always accepted.
bool acceptInsert(const std::string& current, const std::string& inserted);
// The text with its allowed characters only, cut to MAX_CHARS characters at a character boundary
// (for names that come from elsewhere, such as an account's user name).
std::string sanitise(const std::string& utf8);
// The text without spaces at either end.
std::string trim(const std::string& utf8);

} // namespace NameRules
