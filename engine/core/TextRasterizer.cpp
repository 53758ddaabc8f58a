/*
 * Holds the installed rasterizer, helpers that step through UTF-8 by code point, and the
 * fixed-metrics fallback. Both the fallback's widths and its drawing count the bytes that are not
 * continuation bytes (10xxxxxx), so a measured line and its image agree.
 */
#include "engine/core/TextRasterizer.h"

#include <cmath>

namespace {
TextRasterizer* g_rasterizer = nullptr;
}

void setTextRasterizer(TextRasterizer* rasterizer) { g_rasterizer = rasterizer; }

TextRasterizer* textRasterizer() {
    static FixedTextRasterizer fallback;
    return g_rasterizer ? g_rasterizer : &fallback;
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Walks back over continuation bytes to the lead byte: for the three bytes of "aé" it stops at
// index 1 and returns 2. An empty string gives 0.
size_t utf8LastCharBytes(const std::string& s) {
    if (s.empty()) return 0;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return s.size() - i;
}

bool FixedTextRasterizer::metrics(const std::string&, int pixelSize, FontMetrics& out) {
    out.lineHeight = std::max(1, static_cast<int>(std::lround(pixelSize * 1.25)));
    out.ascent = std::max(1, pixelSize);
    return true;
}

int FixedTextRasterizer::measure(const std::string&, int pixelSize, const std::string& utf8) {
    return static_cast<int>(utf8Length(utf8)) * advance(pixelSize);
}

bool FixedTextRasterizer::renderLine(const std::string& font, int pixelSize, const std::string& utf8, Image& out) {
    FontMetrics m;
    metrics(font, pixelSize, m);
    int adv = advance(pixelSize);
    // At least one pixel wide, so empty text still gives an image.
    out.width = std::max(1, measure(font, pixelSize, utf8));
    out.height = m.lineHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    int col = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;
        if (c != ' ') {
            // At size 20 a cell is 10 wide and 25 high; the box fills rows 5 to 19 and columns 0
            // to 8, leaving a gap before the next one.
            for (int y = m.lineHeight / 5; y < m.lineHeight * 4 / 5; ++y)
                for (int x = col * adv; x < col * adv + adv - 1 && x < out.width; ++x) {
                    size_t p = (static_cast<size_t>(y) * out.width + x) * 4;
                    out.pixels[p] = out.pixels[p + 1] = out.pixels[p + 2] = out.pixels[p + 3] = 255;
                }
        }
        ++col;
    }
    return true;
}
