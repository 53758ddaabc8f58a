/*
 * Lays out a string through the text rasterizer, renders it once into a texture and draws that
 * texture as a single tinted quad. Setters that change the look store the new value and go through
 * refresh, which rebuilds the layout, the texture and the content size together. Lengths are
 * points outside and pixels inside: contentScale converts on the way in, and the finished size is
 * divided by it on the way out.
 */
#include "engine/core/Label.h"

#include <cmath>

#include "engine/core/DrawQuad.h"
#include "engine/core/EngineStats.h"
#include "engine/core/TextRasterizer.h"
#include "engine/platform/Log.h"

RefPtr<Label> Label::create(const std::string& text, const std::string& font, float fontSize) {
    return RefPtr<Label>(new Label(text, font, fontSize, {}, TextAlignment::Center, VerticalTextAlignment::Top));
}

RefPtr<Label> Label::create(const std::string& text, const std::string& font, float fontSize, const Size& box,
                            TextAlignment h, VerticalTextAlignment v) {
    return RefPtr<Label>(new Label(text, font, fontSize, box, h, v));
}

Label::Label(const std::string& text, const std::string& font, float fontSize, const Size& box, TextAlignment h,
             VerticalTextAlignment v)
    : text_(text), font_(font), fontSize_(fontSize), box_(box), hAlign_(h), vAlign_(v) {
    setAnchorPoint({0.5f, 0.5f});
    // Opens refresh, which does nothing before this point. A virtual call made during construction
    // reaches Label's own shownText, so a subclass with other text must refresh again once it is
    // built.
    ready_ = true;
    refresh();
}

void Label::setString(const std::string& text) {
    // An unchanged value returns early because each refresh lays the text out and renders it anew;
    // the other setters do the same.
    if (text == text_) return;
    text_ = text;
    refresh();
}

void Label::setFontName(const std::string& font) {
    if (font == font_) return;
    font_ = font;
    refresh();
}

void Label::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    refresh();
}

void Label::setDimensions(const Size& box) {
    if (box == box_) return;
    box_ = box;
    refresh();
}

void Label::setHorizontalAlignment(TextAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    refresh();
}

void Label::setVerticalAlignment(VerticalTextAlignment v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    refresh();
}

int Label::pixelSize() const { return pixelSizeFor(fontSize_); }

int Label::pixelSizeFor(float fontSize) const {
    // Rounds to whole pixels and never goes below 1: at a scale of 2, size 12.3 gives 24.6 and so
    // 25, while size 0.2 gives 0.4, which rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(fontSize * contentScale())));
}

TextLayout Label::layoutAt(float fontSize) const {
    TextRasterizer* r = textRasterizer();
    if (!r) return {};
    const float c = contentScale();
    // Uses the same rounding as refresh, so the measured layout matches what setting this size
    // would produce. A zero or negative side is passed on as 0.
    const int boxW = box_.width > 0 ? static_cast<int>(std::lround(box_.width * c)) : 0;
    const int boxH = box_.height > 0 ? static_cast<int>(std::lround(box_.height * c)) : 0;
    return layoutText(*r, font_, pixelSizeFor(fontSize), shownText(), boxW, boxH, hAlign_, vAlign_);
}

void Label::refresh() {
    if (!ready_) return;
    TextRasterizer& r = *textRasterizer();
    float c = contentScale();
    int px = pixelSize();
    int boxW = box_.width > 0 ? static_cast<int>(std::lround(box_.width * c)) : 0;
    int boxH = box_.height > 0 ? static_cast<int>(std::lround(box_.height * c)) : 0;
    const std::string& shown = shownText();
    layout_ = layoutText(r, font_, px, shown, boxW, boxH, hAlign_, vAlign_);
    // The old texture goes first, so text without ink or a failed render leaves nothing stale to
    // draw.
    texture_ = nullptr;
    bool hasInk = false;
    for (const auto& l : layout_.lines)
        if (!l.text.empty()) hasInk = true;
    if (hasInk) {
        Image img;
        // A failed render is only logged; whatever did get into the image is still used below.
        if (!renderLayout(r, font_, px, layout_, img))
            Log::print("Label: some of \"%s\" could not be rendered in font '%s'", shown.c_str(), font_.c_str());
        if (!img.empty()) {
            ++EngineStats::get().textRenders;
            texture_ = Texture2D::create(std::move(img));
        }
    }
    // Set even when there is no texture, so the node takes its size from the layout. A layout 201
    // pixels wide at scale 2 becomes 100.5 points.
    setContentSize(Size(static_cast<float>(layout_.width), static_cast<float>(layout_.height)) / c);
}

void Label::draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) {
    if (!texture_) return;
    Color3B col = shownColor();
    // The source rectangle is in texture pixels and the target in points; toPixels maps the target
    // to the screen.
    Rect tex(0, 0, static_cast<float>(texture_->pixelsWide()), static_cast<float>(texture_->pixelsHigh()));
    drawTexturedRect(ctx, toPixels, texture_.get(), tex, Rect(0, 0, contentSize_.width, contentSize_.height),
                     Color4B{col.r, col.g, col.b, displayedOpacity});
}
