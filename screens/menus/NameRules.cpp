/*
 * Checks and cleans player names held as UTF-8. Everything but trim() rests on decode(), which
 * turns bytes into code points or refuses the text, and on drawable(), which tests one code point.
 * allowedText() and acceptInsert() refuse a text as a whole, while sanitise() keeps the good
 * characters and drops the rest. The functions share no state.
 */
#include "screens/menus/NameRules.h"

#include <vector>

namespace NameRules {
namespace {

// Decodes UTF-8 into code points; false on a malformed, overlong or surrogate sequence.
bool decode(const std::string& s, std::vector<char32_t>& out, std::vector<size_t>* starts = nullptr) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte such as 0xB1 matches no pattern and gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // Tested before the bytes are read, so a sequence cut off at the end is refused without
        // reading past the text.
        if (len == 0 || i + len > s.size()) return false;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 2) return false;
            // Each further byte adds six bits: for "ñ", 0xC3 0xB1, 0x03 shifted by six plus 0x31
            // gives 0xF1.
            cp = (cp << 6) | (c & 0x3f);
        }
        // Smallest code point that needs each length, indexed by length. 0xC0 0x80 decodes to 0,
        // below 0x80, so this overlong form is refused.
        static const char32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < MIN[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (starts) starts->push_back(i);
        out.push_back(cp);
        i += len;
    }
    return true;
}

// Letters and signs the names' font has: Basic Latin and Latin-1 printable, Latin Extended-A/B,
// Greek and Cyrillic, and the general punctuation of quotes and dashes.
bool drawable(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;
    return c < 0x250 || (c >= 0x370 && c < 0x530) || (c >= 0x2010 && c <= 0x2027);
}

} // namespace

int charCount(const std::string& utf8) {
    std::vector<char32_t> cps;
    return decode(utf8, cps) ? static_cast<int>(cps.size()) : -1;
}

bool allowedText(const std::string& utf8) {
    std::vector<char32_t> cps;
    if (!decode(utf8, cps)) return false;
    for (char32_t c : cps)
        if (!drawable(c)) return false;
    return true;
}

bool acceptInsert(const std::string& current, const std::string& inserted) {
    // Only a lone line feed passes; "a\n" goes on to allowedText(), which refuses the control
    // character.
    if (inserted == "\n") return true;
    if (inserted.empty() || !allowedText(inserted)) return false;
    const int have = charCount(current);
    // The sign is tested first because charCount() gives -1 for malformed text. With 8 characters
    // held, 2 more are accepted and 3 are refused whole.
    return have >= 0 && static_cast<unsigned int>(have + charCount(inserted)) <= MAX_CHARS;
}

std::string sanitise(const std::string& utf8) {
    std::string out;
    unsigned int n = 0;
    size_t i = 0;
    while (i < utf8.size() && n < MAX_CHARS) {
        // One sequence at a time, so a malformed byte drops only itself.
        const auto b = static_cast<unsigned char>(utf8[i]);
        // An invalid first byte counts as length 1 here, not 0 as in decode(); substr() shortens a
        // sequence cut off at the end, and decode() then refuses it.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        std::string one = utf8.substr(i, len);
        std::vector<char32_t> cp;
        if (decode(one, cp) && cp.size() == 1 && drawable(cp[0])) {
            out += one;
            ++n;
            i += len;
        } else {
            // After a refused four-byte character, its three remaining bytes fail one by one in
            // the same way, so nothing of it reaches the result.
            ++i;
        }
    }
    return out;
}

std::string trim(const std::string& utf8) {
    // Text that is empty or all spaces has no first character to keep and returns empty; past this
    // test the search from the end must succeed.
    const size_t first = utf8.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const size_t last = utf8.find_last_not_of(' ');
    return utf8.substr(first, last - first + 1);
}

} // namespace NameRules
