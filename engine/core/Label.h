#pragma once
// UTF-8 text in a named font. With a box size the text wraps to the box width and is aligned in it;
// a box height of 0 grows with the text. The text is rendered into one texture when it changes
// (string, font, size, box or alignment), never per frame; colour and opacity are applied when drawn.
#include <string>

#include "engine/core/Node.h"
#include "engine/core/TextLayout.h"
#include "engine/core/Texture2D.h"

class Label : public Node {
public:
    // No box: one line per paragraph, as wide as the text.
    static RefPtr<Label> create(const std::string& text, const std::string& font, float fontSize);
    // Box size in points.
    static RefPtr<Label> create(const std::string& text, const std::string& font, float fontSize, const Size& box,
                                TextAlignment h = TextAlignment::Center,
                                VerticalTextAlignment v = VerticalTextAlignment::Top);
    Label(const std::string& text, const std::string& font, float fontSize, const Size& box, TextAlignment h,
          VerticalTextAlignment v);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return font_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& box);
    const Size& getDimensions() const { return box_; }
    void setHorizontalAlignment(TextAlignment h);
    TextAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(VerticalTextAlignment v);
    VerticalTextAlignment getVerticalAlignment() const { return vAlign_; }

    // The layout of the text on show, in pixels (for tests and for placing a caret).
    const TextLayout& getLayout() const { return layout_; }
    // The layout the text would have at another font size, without rendering anything: for finding
    // the size that fits before setting it (each set renders the text again).
    TextLayout layoutAt(float fontSize) const;
    size_t getLineCount() const { return layout_.lines.size(); }
    Texture2D* getTexture() const { return texture_.get(); }

    void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) override;

protected:
    // What is drawn: the text itself, or (for a text field) its placeholder.
    virtual const std::string& shownText() const { return text_; }
    virtual Color3B shownColor() const { return color_; }
    // Lays out and renders again; called after any change.
    void refresh();
    int pixelSize() const;
    int pixelSizeFor(float fontSize) const;

    std::string text_;
    std::string font_;
    float fontSize_;
    Size box_;
    TextAlignment hAlign_;
    VerticalTextAlignment vAlign_;
    TextLayout layout_;
    RefPtr<Texture2D> texture_;
    bool ready_ = false;
};
