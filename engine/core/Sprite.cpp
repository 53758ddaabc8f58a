/*
 * Builds sprites from several picture sources through setDisplayFrame, which stores the frame and
 * takes the content size from it. Drawing then stretches the frame's part of the texture over that
 * content size.
 */
#include "engine/core/Sprite.h"

#include "engine/core/DrawQuad.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

RefPtr<Sprite> Sprite::create(const std::string& pictureName) {
    RefPtr<Sprite> s(new Sprite());
    s->setDisplayFrame(TextureCache::getInstance()->frameFor(pictureName));
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    RefPtr<Sprite> s(new Sprite());
    s->setDisplayFrame(SpriteFrameCache::getInstance()->spriteFrameByName(frameName));
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    RefPtr<Sprite> s(new Sprite());
    s->setDisplayFrame(frame);
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture2D>& texture) {
    RefPtr<Sprite> s(new Sprite());
    // Without a texture the sprite keeps no frame, and draw returns early.
    if (texture) s->setDisplayFrame(SpriteFrame::create(texture));
    return s;
}

void Sprite::setDisplayFrame(const RefPtr<SpriteFrame>& frame) {
    frame_ = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size{});
}

void Sprite::draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) {
    if (!frame_ || !frame_->getTexture()) return;
    Rect tex = frame_->getRectInPixels();
    // A negative width starting at the right edge mirrors the picture: x 10, width 20 becomes x
    // 30, width -20. The target rectangle stays as it is.
    if (flipX_) tex = Rect(tex.maxX(), tex.minY(), -tex.size.width, tex.size.height);
    if (flipY_) tex = Rect(tex.minX(), tex.maxY(), tex.size.width, -tex.size.height);
    drawTexturedRect(ctx, toPixels, frame_->getTexture(), tex, Rect(0, 0, contentSize_.width, contentSize_.height),
                     Color4B{color_.r, color_.g, color_.b, displayedOpacity});
}
