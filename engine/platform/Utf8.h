/*
 * Reads the text once from front to back, building each code point from its lead and continuation
 * bytes, and stops at the first malformed one; empty text is valid.
 */
#pragma once
// UTF-8 validation for text read from files: shortest forms only, no surrogates, nothing beyond U+10FFFF.
#include <string_view>

namespace Utf8 {

inline bool isValid(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned int cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // min is the smallest code point that needs this length: C0 80 decodes to 0, below
            // 0x80, and is refused.
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction cannot wrap; the difference counts the lead
        // byte too.
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace Utf8
