#include "screens/menus/MenuArt.h"

#include "foundation/Layout.h"

namespace MenuArt {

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
    RefPtr<MenuItemSprite> item = MenuItemSprite::create(frame(normal), pressed.empty() ? nullptr : frame(pressed));
    item->setCallback(std::move(cb));
    item->setScale(scale > 0 ? scale : Common::SPRITE_SCALE);
    item->setPositionInPixels(pixels);
    return item;
}

RefPtr<MenuItemLabel> textButton(const std::string& text, float fontSize, MenuItem::Callback cb) {
    return MenuItemLabel::create(Label::create(text, FONT_MENU, fontSize), std::move(cb));
}

} // namespace MenuArt
