/*
 * Carries keyboard input into an editable label and keeps a blinking caret after its text. The
 * host calls the single TextInput, which forwards to the field it points to; the field filters the
 * input, asks its delegate, changes text_, then refreshes the layout and places the caret from it.
 * Attachment is recorded twice, in TextInput's field_ and in the field's attached_, and detaching
 * from either side calls the other, so attached_ is cleared first to end that round trip.
 */
#include "engine/core/TextField.h"

#include "engine/core/Renderer.h"
#include "engine/core/TextInput.h"
#include "engine/core/TextRasterizer.h"

namespace {

// A thin bar after the last character, blinking while the field has the keyboard.
class Caret : public Node {
public:
    void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) override {
        const Color4B c{color_.r, color_.g, color_.b, displayedOpacity};
        ctx.renderer->drawQuad(nullptr, solidQuad(toPixels, contentSize_.width, contentSize_.height, c));
    }
};

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

} // namespace

TextInput* TextInput::getInstance() {
    static TextInput* input = new TextInput();
    return input;
}

bool TextInput::attach(TextField* field) {
    if (field_ == field) return true;
    // The old field's detach clears field_ and calls the hook with false, so a switch between
    // fields gives the host false, then true.
    if (field_) field_->detachWithIME();
    field_ = field;
    if (hook_) hook_(true);
    return true;
}

void TextInput::detach(TextField* field) {
    if (!field || field_ != field) return;
    if (field->isAttached()) {
        field->detachWithIME(); // comes back here with the field already detached
        return;
    }
    field_ = nullptr;
    if (hook_) hook_(false);
}

void TextInput::insertText(const std::string& utf8) {
    if (field_) field_->insertText(utf8);
}

void TextInput::deleteBackward() {
    if (field_) field_->deleteBackward();
}

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& font, float fontSize) {
    return RefPtr<TextField>(new TextField(placeholder, {}, TextAlignment::Center, font, fontSize));
}

RefPtr<TextField> TextField::create(const std::string& placeholder, const Size& box, TextAlignment h,
                                    const std::string& font, float fontSize) {
    return RefPtr<TextField>(new TextField(placeholder, box, h, font, fontSize));
}

TextField::TextField(const std::string& placeholder, const Size& box, TextAlignment h, const std::string& font,
                     float fontSize)
    : Label("", font, fontSize, box, h, VerticalTextAlignment::Top), placeholder_(placeholder) {
    caret_ = RefPtr<Node>(new Caret());
    caret_->setVisible(false);
    addChild(caret_, 1);
    // Label's constructor cannot reach the shownText() of this class and ran before placeholder_
    // was set, so the placeholder is laid out here.
    refresh();
}

TextField::~TextField() {
    if (TextInput::getInstance()->attached() == this) {
        // With the flag cleared, TextInput drops its pointer at once instead of calling
        // detachWithIME(), which would notify the delegate and refresh a field that is being
        // destroyed.
        attached_ = false;
        TextInput::getInstance()->detach(this);
    }
}

void TextField::setString(const std::string& text) {
    Label::setString(text);
    if (attached_) placeCaret();
}

void TextField::setPlaceHolder(const std::string& text) {
    if (text == placeholder_) return;
    placeholder_ = text;
    if (showingPlaceholder()) refresh();
}

const std::string& TextField::shownText() const { return showingPlaceholder() ? placeholder_ : text_; }

Color3B TextField::shownColor() const { return showingPlaceholder() ? placeholderColor_ : color_; }

bool TextField::attachWithIME() {
    if (attached_) return true;
    if (!TextInput::getInstance()->attach(this)) return false;
    attached_ = true;
    if (delegate_) delegate_->onTextFieldAttached(this);
    // attached_ is already true, so an empty field now shows its empty text instead of the
    // placeholder.
    refresh();
    placeCaret();
    caret_->setVisible(true);
    schedule("caretBlink", [this](float) { caret_->setVisible(!caret_->isVisible()); }, 0.5f);
    return true;
}

void TextField::detachWithIME() {
    if (!attached_) return;
    attached_ = false;
    unschedule("caretBlink");
    caret_->setVisible(false);
    TextInput::getInstance()->detach(this);
    if (delegate_) delegate_->onTextFieldDetached(this);
    refresh();
}

void TextField::insertText(const std::string& utf8) {
    if (!attached_) return;
    // Text after the first newline is dropped: "ab\ncd" offers "ab", then "\n". The delegate is
    // asked about each separately, so Enter can still close the keyboard after the text was
    // refused.
    size_t nl = utf8.find('\n');
    std::string text;
    for (unsigned char c : utf8.substr(0, nl))
        if (!isControl(c)) text.push_back(static_cast<char>(c));
    if (!text.empty() && (!delegate_ || delegate_->onTextFieldInsert(this, text))) {
        text_ += text;
        refresh();
        placeCaret();
    }
    if (nl == std::string::npos) return;
    if (delegate_ && !delegate_->onTextFieldInsert(this, "\n")) return;
    detachWithIME();
}

void TextField::deleteBackward() {
    if (!attached_ || text_.empty()) return;
    // A whole code point goes at once, so no partial UTF-8 sequence is left: "aé" loses two bytes
    // and becomes "a".
    size_t n = utf8LastCharBytes(text_);
    std::string removed = text_.substr(text_.size() - n);
    if (delegate_ && !delegate_->onTextFieldDelete(this, removed)) return;
    text_.erase(text_.size() - n);
    refresh();
    placeCaret();
}

void TextField::placeCaret() {
    float c = contentScale();
    const TextLine* last = layout_.lines.empty() ? nullptr : &layout_.lines.back();
    float lh = static_cast<float>(layout_.lineHeight);
    float x = last ? static_cast<float>(last->x + last->width) : 0;
    if (last && last->text.empty()) {
        // An empty line: the caret sits where the alignment would put the first character.
        x = hAlign_ == TextAlignment::Left ? 0 : hAlign_ == TextAlignment::Center ? layout_.width / 2.0f : layout_.width;
    }
    float top = last ? static_cast<float>(last->y) : 0;
    float w = std::max(1.0f, fontSize_ * c * 0.08f);
    caret_->setColor(color_);
    caret_->setContentSize(Size(w, lh) / c);
    // The layout is in pixels measured downwards, the position in units measured upwards. At scale
    // 2, with a layout 100 pixels high and a 50 pixel line at its top, y is (100 - 0 - 50) / 2 =
    // 25.
    caret_->setPosition(x / c, (layout_.height - top - lh) / c);
}

void TextField::onExit() {
    // A field that leaves the screen takes the keyboard with it.
    detachWithIME();
    Label::onExit();
}
