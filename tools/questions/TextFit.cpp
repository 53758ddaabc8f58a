#include "tools/questions/TextFit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TextLayout.h"
#include "engine/core/TextRasterizer.h"

// The same rounding as a label: font size and box in points, times the content scale, to pixels.
TextFit::TextFit(TextRasterizer& rasterizer, std::string font, float fontSize, Size box, float contentScale)
    : rasterizer_(rasterizer),
      font_(std::move(font)),
      pixelSize_(std::max(1, static_cast<int>(std::lround(fontSize * contentScale)))),
      boxWidth_(static_cast<int>(std::lround(box.width * contentScale))),
      boxHeight_(static_cast<int>(std::lround(box.height * contentScale))) {}

int TextFit::lineHeight() const {
    FontMetrics m;
    if (!rasterizer_.metrics(font_, pixelSize_, m) || m.lineHeight <= 0) return std::max(1, pixelSize_);
    return m.lineHeight;
}

TextFit::Result TextFit::measure(const std::string& text) const {
    Result r;
    TextLayout layout = layoutText(rasterizer_, font_, pixelSize_, text, boxWidth_, boxHeight_, TextAlignment::Center,
                                   VerticalTextAlignment::Center);
    r.lines = static_cast<int>(layout.lines.size());
    r.maxLines = layout.lineHeight > 0 ? boxHeight_ / layout.lineHeight : 0;
    // The label cuts what lies outside its box.
    r.fits = r.lines <= r.maxLines;
    // A word wider than the box is split between two characters: legible, but not fitting.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        if (!word.empty() && rasterizer_.measure(font_, pixelSize_, word) > boxWidth_) {
            r.wordTooWide = true;
            r.wideWord = std::move(word);
            r.fits = false;
            break;
        }
        start = end + 1;
    }
    return r;
}
