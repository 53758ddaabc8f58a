/*
 * Works on UTF-8 text by decoding it one code point at a time, without using the system locale.
 * nextCodePoint is the base of the rest: the scanning functions call it in a loop, classify what
 * it returns and build keys, words or excerpts from it. Two keys serve different comparisons:
 * compareKey drops punctuation, optionKey keeps it. The case, letter and folding tables cover
 * chosen ranges, and code points outside them pass through unchanged or count as non-letters.
 */
#include "tools/questions/QuestionText.h"

#include <string_view>

namespace QuestionText {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Base letter of U+0100..U+017F (Latin Extended-A), upper and lower case alike.
constexpr std::string_view LATIN_EXT_A_BASE = "aaaaaa"
                                              "cccccccc"
                                              "dddd"
                                              "eeeeeeeeee"
                                              "gggggggg"
                                              "hhhh"
                                              "iiiiiiiiii"
                                              "iijj"
                                              "kkk"
                                              "llllllllll"
                                              "nnnnnnnnn"
                                              "oooooooo"
                                              "rrrrrr"
                                              "ssssssss"
                                              "tttttt"
                                              "uuuuuuuuuuuu"
                                              "wwyyy"
                                              "zzzzzz"
                                              "s";
// The string is indexed with cp - 0x100 and needs one letter for each of the 128 code points; a
// missing letter would shift all those after it.
static_assert(LATIN_EXT_A_BASE.size() == 0x80);

// Base letter(s) of a lower-case U+00DF..U+00FF; empty where there is none.
const char* latin1Base(char32_t cp) {
    static const char* const table[] = {
        "ss", "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", // U+00DF..U+00EE
        "i",  "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y", // U+00EF..U+00FF
    };
    static_assert(sizeof table / sizeof table[0] == 0xFF - 0xDF + 1);
    return cp >= 0xDF && cp <= 0xFF ? table[cp - 0xDF] : "";
}

bool isDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }

// Besides ASCII white space this covers the no-break spaces and U+200B, which has no width, so
// text made only of these counts as blank.
bool isSpace(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f' || cp == '\v' || cp == 0xA0 ||
           cp == 0x2007 || cp == 0x202F || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x3000;
}

// Lower-case letter without its accent, appended as UTF-8.
void appendFolded(std::string& out, char32_t cp) {
    // Lower-casing comes first because the tables are used with lower-case letters. "É" U+00C9
    // becomes U+00E9, whose entry 10 in the Latin-1 table is "e". "ñ" folds to "n", so "año" and
    // "ano" get the same key.
    cp = toLower(cp);
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp >= 0xDF && cp <= 0xFF && *latin1Base(cp)) {
        out += latin1Base(cp);
    } else if (cp == 0x133 || cp == 0x153) {
        out += cp == 0x133 ? "ij" : "oe";
    } else if (cp >= 0x100 && cp <= 0x17F) {
        out.push_back(LATIN_EXT_A_BASE[cp - 0x100]);
    } else {
        appendUtf8(out, cp);
    }
}

} // namespace

// Decodes the code point at i and moves i past it; i must be less than s.size(). A malformed
// sequence moves i by one byte only and gives U+FFFD, so callers' loops always end and a valid
// character right after the bad byte isn't swallowed.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return REPLACEMENT;
    }
    // The mask removes the length bits of the first byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // "ñ" is C3 B1: C3 leaves 3, shifted by 6 that is 0xC0, and the low bits 0x31 make 0xF1.
    char32_t cp = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return REPLACEMENT;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Over-long forms and surrogates are malformed.
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return REPLACEMENT;
    }
    i += static_cast<size_t>(len);
    return cp;
}

// The inverse of nextCodePoint for valid code points. It doesn't check its input, so surrogates or
// values above U+10FFFF must not be passed.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Combining marks aren't letters here, so an accent written as a separate code point ends a word;
// accented letters are expected in composed form. The multiplication and division signs lie among
// the Latin-1 letters and are excluded.
bool isLetter(char32_t cp) {
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) return true;
    if (cp >= 0xC0 && cp <= 0xFF) return cp != 0xD7 && cp != 0xF7;
    if (cp >= 0x100 && cp <= 0x24F) return true;                    // Latin Extended-A and -B
    if (cp >= 0x386 && cp <= 0x3FF) return cp != 0x387 && cp != 0x3F6; // Greek
    if (cp >= 0x400 && cp <= 0x481) return true;                    // Cyrillic
    if (cp >= 0x48A && cp <= 0x52F) return true;
    return cp >= 0x1E00 && cp <= 0x1EFF; // Latin Extended Additional
}

// Covers the same scripts as isLetter, but not every letter in them: Latin Extended-B, for
// example, comes back unchanged. Callers can't take an unchanged result as proof of lower case.
char32_t toLower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp < 0xC0) return cp;
    if (cp <= 0xDE) return cp == 0xD7 ? cp : cp + 32;
    if (cp == 0x178) return 0xFF;
    // Capitals and small letters alternate in Latin Extended-A, but the parity changes along the
    // block. Here the capitals are even; in the next two ranges they are odd, so "Ł" U+0141
    // becomes U+0142.
    if ((cp >= 0x100 && cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177))
        return (cp & 1) ? cp : cp + 1;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 32;
    if (cp == 0x386) return 0x3AC;
    if (cp >= 0x388 && cp <= 0x38A) return cp + 37;
    if (cp == 0x38C) return 0x3CC;
    if (cp == 0x38E || cp == 0x38F) return cp + 63;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
    if (cp >= 0x1E00 && cp <= 0x1E95) return (cp & 1) ? cp : cp + 1;
    return cp;
}

std::string toLower(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) appendUtf8(out, toLower(nextCodePoint(utf8, i)));
    return out;
}

// Each run of other characters becomes one space, written only when a further letter or digit
// follows, so the key has no space at either end. "¿Quién ganó?" gives "quien gano". Text without
// letters or digits gives an empty key.
std::string compareKey(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool gap = false;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        if (!isLetter(cp) && !isDigit(cp)) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out.push_back(' ');
        gap = false;
        appendFolded(out, cp);
    }
    return out;
}

// Differs from compareKey in that only white space separates; signs are copied as they are. "  São
// Paulo!" gives "sao paulo!".
std::string optionKey(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool gap = false;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        if (isSpace(cp)) {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out.push_back(' ');
        gap = false;
        if (isLetter(cp)) appendFolded(out, cp);
        else appendUtf8(out, cp);
    }
    return out;
}

// Splits at everything that isn't a letter, digits and hyphens included. The original bytes are
// copied, so case and accents survive for the checks that follow.
std::vector<std::string> letterRuns(const std::string& utf8) {
    std::vector<std::string> runs;
    std::string run;
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        char32_t cp = nextCodePoint(utf8, i);
        if (isLetter(cp)) {
            run.append(utf8, start, i - start);
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(std::move(run));
    return runs;
}

bool isRomanNumeral(const std::string& word) {
    // Thousands, then hundreds, tens and units, each in its standard form (CM, CD, D?C{0,3}, ...).
    struct Digit {
        char one, five, ten;
    };
    static const Digit places[] = {{'C', 'D', 'M'}, {'X', 'L', 'C'}, {'I', 'V', 'X'}};
    size_t i = 0;
    int thousands = 0;
    while (i < word.size() && word[i] == 'M' && thousands < 4) ++i, ++thousands;
    // Each place takes either a subtractive pair or an optional five and up to three ones. In
    // "XIV" the tens take X, then the units take IV and the word is used up. In "IIII" the units
    // stop after three, one letter is left and the word is refused. Only capitals match.
    for (const Digit& d : places) {
        if (i + 1 < word.size() && word[i] == d.one && (word[i + 1] == d.ten || word[i + 1] == d.five)) {
            i += 2;
            continue;
        }
        if (i < word.size() && word[i] == d.five) ++i;
        int ones = 0;
        while (i < word.size() && word[i] == d.one && ones < 3) ++i, ++ones;
    }
    return !word.empty() && i == word.size();
}

// Leaves out single letters and Roman numerals, which a word list would report for no reason. The
// words keep their order, and repeats are kept.
std::vector<std::string> wordsToCheck(const std::string& utf8) {
    std::vector<std::string> words;
    for (auto& run : letterRuns(utf8)) {
        size_t i = 0;
        nextCodePoint(run, i);
        // The length is tested in code points, since a single accented letter takes more than one
        // byte.
        if (i == run.size()) continue; // a single letter
        if (isRomanNumeral(run)) continue;
        words.push_back(std::move(run));
    }
    return words;
}

// Characters that aren't letters are ignored, and at least two letters are required: "ONU" passes,
// "A" doesn't. A letter that toLower leaves unchanged counts as not being a capital.
bool isAllCaps(const std::string& word) {
    int letters = 0;
    for (size_t i = 0; i < word.size();) {
        char32_t cp = nextCodePoint(word, i);
        if (!isLetter(cp)) continue;
        if (toLower(cp) == cp) return false;
        ++letters;
    }
    return letters >= 2;
}

// An empty string is blank too.
bool isBlank(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();)
        if (!isSpace(nextCodePoint(utf8, i))) return false;
    return true;
}

// Counts code points, not bytes, so the cut never splits a character. Text of up to maxChars is
// returned unchanged; longer text gets the ellipsis on top of its maxChars characters.
std::string excerpt(const std::string& utf8, size_t maxChars) {
    size_t i = 0;
    for (size_t n = 0; n < maxChars && i < utf8.size(); ++n) nextCodePoint(utf8, i);
    if (i >= utf8.size()) return utf8;
    return utf8.substr(0, i) + "…";
}

} // namespace QuestionText
