/*
 * Pairs a texture with the rectangle of it to show and works out the size in points, from the
 * design size if given and the pixel size otherwise.
 */
#include "engine/core/SpriteFrame.h"

#include "engine/core/Director.h"

SpriteFrame::SpriteFrame(const RefPtr<Texture2D>& texture, const Rect& rectInPixels, const Size& designSize, std::string name)
    : texture_(texture), rect_(rectInPixels), designSize_(designSize), name_(std::move(name)) {}

RefPtr<SpriteFrame> SpriteFrame::create(const RefPtr<Texture2D>& texture, const Size& designSize, std::string name) {
    Rect r(0, 0, texture ? static_cast<float>(texture->pixelsWide()) : 0,
           texture ? static_cast<float>(texture->pixelsHigh()) : 0);
    return RefPtr<SpriteFrame>(new SpriteFrame(texture, r, designSize, std::move(name)));
}

Size SpriteFrame::getOriginalSize() const {
    float c = Director::getInstance()->getContentScaleFactor();
    // Both sides must be positive to count; 200 x 100 at a scale factor of 2 gives 100 x 50.
    if (designSize_.width > 0 && designSize_.height > 0) return designSize_ / c;
    return rect_.size / c;
}
