#pragma once
// Whether a text fits its box on the quiz view: laid out exactly as a label lays it out (the engine's
// line breaking, measured by the given rasteriser, normally SDL_ttf with the mapped font), at a font
// size and box size in points for one content scale.
#include <string>

#include "engine/core/Geometry.h"

class TextRasterizer;

class TextFit {
public:
    TextFit(TextRasterizer& rasterizer, std::string font, float fontSize, Size box, float contentScale = 1.0f);

    struct Result {
        bool fits = true;
        int lines = 0;      // lines the text takes
        int maxLines = 0;   // lines the box holds
        bool wordTooWide = false; // one word alone is wider than the box, so it would be split
        std::string wideWord;
    };
    Result measure(const std::string& text) const;

    int pixelSize() const { return pixelSize_; }
    int boxWidth() const { return boxWidth_; }
    int boxHeight() const { return boxHeight_; }
    int lineHeight() const;

private:
    TextRasterizer& rasterizer_;
    std::string font_;
    int pixelSize_;
    int boxWidth_;
    int boxHeight_;
};
