#pragma once
// Turns one line of UTF-8 text into pixels. engine/sdl implements it with SDL_ttf; the core lays
// lines out (wrapping, alignment) through it. Without an installed rasteriser a fixed-metrics one is
// used, which measures every character the same and draws boxes: enough for headless logic tests.
#include <string>

#include "engine/core/Image.h"

struct FontMetrics {
    int lineHeight = 0; // pixels from one baseline to the next
    int ascent = 0;
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual bool metrics(const std::string& font, int pixelSize, FontMetrics& out) = 0;
    // Advance width of the text in pixels.
    virtual int measure(const std::string& font, int pixelSize, const std::string& utf8) = 0;
    // White glyphs on transparent, premultiplied, one line height tall.
    virtual bool renderLine(const std::string& font, int pixelSize, const std::string& utf8, Image& out) = 0;
};

// Every code point is half the pixel size wide; lines are 1.25 times the size.
class FixedTextRasterizer : public TextRasterizer {
public:
    bool metrics(const std::string& font, int pixelSize, FontMetrics& out) override;
    int measure(const std::string& font, int pixelSize, const std::string& utf8) override;
    bool renderLine(const std::string& font, int pixelSize, const std::string& utf8, Image& out) override;
    static int advance(int pixelSize) { return pixelSize > 1 ? pixelSize / 2 : 1; }
};

// Not owned; null restores the fixed-metrics fallback.
void setTextRasterizer(TextRasterizer* rasterizer);
TextRasterizer* textRasterizer();

// Number of code points in a UTF-8 string, and the byte length of its last code point.
size_t utf8Length(const std::string& s);
size_t utf8LastCharBytes(const std::string& s);
