#pragma once
// Line breaking and alignment of a label's text, in pixels. Paragraphs are split at '\n'; with a
// box width, lines break at spaces (a word wider than the box breaks between characters).
#include <string>
#include <vector>

#include "engine/core/Image.h"

class TextRasterizer;

enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

struct TextLine {
    std::string text;
    int width = 0;
    int x = 0; // left edge within the box
    int y = 0; // top edge within the box, downwards
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;
    int height = 0;
    int lineHeight = 0;
};

// boxWidth 0: no wrapping, as wide as the longest line. boxHeight 0: as tall as the lines.
TextLayout layoutText(TextRasterizer& r, const std::string& font, int pixelSize, const std::string& utf8, int boxWidth,
                      int boxHeight, TextAlignment h, VerticalTextAlignment v);

// Draws the laid-out lines into one premultiplied image (white glyphs); lines outside the box are cut.
bool renderLayout(TextRasterizer& r, const std::string& font, int pixelSize, const TextLayout& layout, Image& out);
