#pragma once
// Small makers shared by the menus: pictures (a frame of a loaded sheet or a picture of its own)
// scaled to the layout, buttons from two pictures, and the text buttons of the menu columns.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/MenuItem.h"
#include "engine/core/Sprite.h"
#include "foundation/Common.h"

namespace MenuArt {

constexpr const char* FONT_MENU = "DINMittelschrift.TTF";
constexpr const char* FONT_NAMES = "DINBlack.ttf";
constexpr const char* FONT_TEXT = "FranklinGothicDemi.ttf";

// A picture of its own ("menu_principal.png"), not scaled.
RefPtr<Sprite> picture(const std::string& name);
// A frame of a sheet the screen has loaded ("clavija_verde.png"), not scaled.
RefPtr<Sprite> frame(const std::string& name);
// The picture scaled by the sprite scale at a pixel position, or at the window centre.
RefPtr<Sprite> scaled(const std::string& name, const Point& pixels);
RefPtr<Sprite> centred(const std::string& name);
// A button from two sheet frames (normal and pressed; pressed may be empty), scaled, at a pixel position, calling cb.
RefPtr<MenuItemSprite> button(const std::string& normal, const std::string& pressed, const Point& pixels,
                              MenuItem::Callback cb, float scale = 0);
// A text button of a menu column: white text that grows and turns gold when pressed or hovered.
RefPtr<MenuItemLabel> textButton(const std::string& text, float fontSize, MenuItem::Callback cb);
// A button around any label (a text field), with the same look.
RefPtr<MenuItemLabel> labelButton(const RefPtr<Label>& label, MenuItem::Callback cb);
// A picture button from nodes (pressed and disabled may be null). Every button made here draws the
// black-and-white focus outline when it has the keyboard focus, on top of its pressed look, so the
// focus shows on any background.
RefPtr<MenuItemSprite> pictureButton(const RefPtr<Node>& normal, const RefPtr<Node>& pressed = nullptr,
                                     const RefPtr<Node>& disabled = nullptr, MenuItem::Callback cb = {});

// Shrinks a boxed label's font, down to minimumSize, until its lines fit the box height.
void fitToBox(Label* label, float minimumSize);

// The sprite sheets a screen shows, loaded while it lives: a member of the scene loads them when the
// scene is made and unloads them when it goes (sheet loads are counted, so screens share them safely).
class SheetLoads {
public:
    SheetLoads(std::initializer_list<const char*> sheets);
    ~SheetLoads();
    SheetLoads(const SheetLoads&) = delete;
    SheetLoads& operator=(const SheetLoads&) = delete;

private:
    std::vector<std::string> sheets_;
};

} // namespace MenuArt
