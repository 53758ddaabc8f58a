/*
 * Draws the left share of a held sprite's picture by cutting the texture rectangle and the target
 * rectangle by the same fraction, so the picture is revealed and not squeezed. Size and tint are
 * copied from the sprite when it is set.
 */
#include "engine/core/ProgressBar.h"

#include <algorithm>

#include "engine/core/DrawQuad.h"

RefPtr<ProgressBar> ProgressBar::create(const RefPtr<Sprite>& sprite) { return RefPtr<ProgressBar>(new ProgressBar(sprite)); }

ProgressBar::ProgressBar(const RefPtr<Sprite>& sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
}

void ProgressBar::setSprite(const RefPtr<Sprite>& sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size{});
    if (sprite) color_ = sprite->getColor();
}

void ProgressBar::setPercentage(float percent) { percent_ = std::clamp(percent, 0.0f, 100.0f); }

void ProgressBar::setColor(const Color3B& c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

void ProgressBar::draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) {
    if (!sprite_ || percent_ <= 0) return;
    SpriteFrame* f = sprite_->displayFrame();
    if (!f || !f->getTexture()) return;
    float k = percent_ / 100.0f;
    Rect tex = f->getRectInPixels();
    tex.size.width *= k;
    // Multiplies the two opacities, with 127 added to round to nearest: 100 and 50 give 5127 / 255
    // = 20, where plain division would give 19.
    uint8_t op = static_cast<uint8_t>((displayedOpacity * sprite_->getOpacity() + 127) / 255);
    drawTexturedRect(ctx, toPixels, f->getTexture(), tex, Rect(0, 0, contentSize_.width * k, contentSize_.height),
                     Color4B{color_.r, color_.g, color_.b, op});
}
