#include "screens/menus/MenuArt.h"

#include "foundation/Layout.h"

namespace MenuArt {
namespace {

// A text button whose pressed look also turns it gold.
class RingLabel : public MenuItemLabel {
public:
    using MenuItemLabel::MenuItemLabel;

protected:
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
    RefPtr<MenuItemSprite> item = pictureButton(frame(normal), pressed.empty() ? nullptr : frame(pressed), nullptr, std::move(cb));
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

} // namespace MenuArt
