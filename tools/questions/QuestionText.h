#pragma once
// Text helpers of the question checker, on UTF-8: which code points are letters, lower-casing,
// the comparison key that ignores case, accents and punctuation, and the words to spell-check.
#include <cstdint>
#include <string>
#include <vector>

namespace QuestionText {

// Decodes the code point at s[i] and advances i; a malformed byte decodes as U+FFFD and skips one byte.
char32_t nextCodePoint(const std::string& s, size_t& i);
void appendUtf8(std::string& out, char32_t cp);

// Letters of the Latin, Greek and Cyrillic scripts (accented ones, ñ, ü included). Digits, ª and º
// are not letters.
bool isLetter(char32_t cp);
char32_t toLower(char32_t cp);
std::string toLower(const std::string& utf8);

// The text lower-cased, accents dropped (á -> a, ñ -> n, ü -> u), every run of characters that are
// neither letters nor digits turned into one space, trimmed: two texts that read the same to a
// player get the same key.
std::string compareKey(const std::string& utf8);

// Lower-cased with accents dropped and runs of white space collapsed, punctuation kept: "−5 °C" and
// "5 °C" stay different answers.
std::string optionKey(const std::string& utf8);

// Runs of letters, in order. Everything else (digits, punctuation, spaces) separates them.
std::vector<std::string> letterRuns(const std::string& utf8);

// A well-formed upper-case Roman numeral ("XIV", "MCMLXXX"); "IIII" and "mi" are not.
bool isRomanNumeral(const std::string& word);

// The runs of letters of a text that a spelling check should look at: no single letters, no Roman
// numerals.
std::vector<std::string> wordsToCheck(const std::string& utf8);

// Every letter upper case, and at least two of them ("ONU", "POKÉMON").
bool isAllCaps(const std::string& word);

// Text with only white space, or none.
bool isBlank(const std::string& utf8);

// The first maxChars code points, with "…" when cut; for naming a question in a report line.
std::string excerpt(const std::string& utf8, size_t maxChars);

} // namespace QuestionText
