/*
 * Makes the sprites, labels and buttons that the menu screens are built from, so that scaling,
 * pixel placement and focus outline are set in one place. The button makers narrow down to two,
 * labelButton() and pictureButton(), which switch the outline on; the others prepare nodes and
 * pass them along. Frames come from SpriteFrameCache, so a screen has to load its sheet, for
 * example with a SheetLoads member, before it asks for a button.
 */
#include "screens/menus/MenuArt.h"

#include "engine/core/Director.h"
#include "engine/core/SpriteFrameCache.h"
#include "foundation/Layout.h"

namespace MenuArt {
namespace {

// A text button whose pressed look also turns it gold.
class RingLabel : public MenuItemLabel {
public:
    using MenuItemLabel::MenuItemLabel;

protected:
    // Switching off sets plain white rather than an earlier colour, so a label first given another
    // colour turns white once a highlight ends.
    void showHighlight(bool on) override {
        MenuItemLabel::showHighlight(on);
        if (label_) label_->setColor(on ? Color3B{255, 214, 90} : Color3B{255, 255, 255});
    }
};

} // namespace

RefPtr<Sprite> picture(const std::string& name) { return Sprite::create(name); }

RefPtr<Sprite> frame(const std::string& name) { return Sprite::createWithSpriteFrameName(name); }

RefPtr<Sprite> scaled(const std::string& name, const Point& pixels) {
    RefPtr<Sprite> s = picture(name);
    s->setScale(Common::SPRITE_SCALE);
    s->setPositionInPixels(pixels);
    return s;
}

RefPtr<Sprite> centred(const std::string& name) { return scaled(name, {Common::CENTER_COORD_X, Common::CENTER_COORD_Y}); }

RefPtr<MenuItemSprite> button(const std::string& normal, const std::string& pressed, const Point& pixels,
                              MenuItem::Callback cb, float scale) {
    // An empty pressed name becomes a null node, so no frame is looked up under an empty name.
    RefPtr<MenuItemSprite> item = pictureButton(frame(normal), pressed.empty() ? nullptr : frame(pressed), nullptr, std::move(cb));
    // A positive scale replaces the sprite scale rather than multiplying it, so a caller wanting a
    // button 1.3 times larger passes SPRITE_SCALE * 1.3.
    item->setScale(scale > 0 ? scale : Common::SPRITE_SCALE);
    item->setPositionInPixels(pixels);
    return item;
}

RefPtr<MenuItemLabel> textButton(const std::string& text, float fontSize, MenuItem::Callback cb) {
    return labelButton(Label::create(text, FONT_MENU, fontSize), std::move(cb));
}

RefPtr<MenuItemLabel> labelButton(const RefPtr<Label>& label, MenuItem::Callback cb) {
    RefPtr<MenuItemLabel> item(new RingLabel(label, std::move(cb)));
    item->setFocusOutlineAlways(true);
    return item;
}

RefPtr<MenuItemSprite> pictureButton(const RefPtr<Node>& normal, const RefPtr<Node>& pressed, const RefPtr<Node>& disabled,
                                     MenuItem::Callback cb) {
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(normal, pressed, disabled, std::move(cb));
    item->setFocusOutlineAlways(true);
    return item;
}

void fitToBox(Label* label, float minimumSize) {
    // Without a box height there is nothing to fit, and the font stays as it is.
    if (!label || label->getDimensions().height <= 0) return;
    // The box is in points and the lines in pixels; the extra half pixel absorbs rounding. A box
    // of 100 points at factor 2 allows 200.5, so five lines of 40 fit and six do not.
    const float boxPixels = label->getDimensions().height * Director::getInstance()->getContentScaleFactor() + 0.5f;
    // The layout is fetched again for each test, because a smaller font changes both the line
    // height and where the text wraps.
    auto tooTall = [&] {
        const TextLayout& l = label->getLayout();
        return static_cast<float>(l.lines.size()) * static_cast<float>(l.lineHeight) > boxPixels;
    };
    // From 10 with a minimum of 8 this tries 9, then 8, and stops there even if the text is still
    // too tall.
    for (float size = label->getFontSize(); size > minimumSize && tooTall();) label->setFontSize(--size);
}

// Each name is remembered so that the destructor removes exactly what was added, once per load.
// Copying is deleted because a copy would remove the same sheets a second time.
SheetLoads::SheetLoads(std::initializer_list<const char*> sheets) {
    for (const char* sheet : sheets) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        sheets_.emplace_back(sheet);
    }
}

SheetLoads::~SheetLoads() {
    for (const auto& sheet : sheets_) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
}

} // namespace MenuArt
