#pragma once
// A picture on screen: from a picture name, a sheet frame, or a texture. Its content size is the
// picture's design size in points; tint (setColor) and opacity are applied when drawn.
#include <string>

#include "engine/core/Node.h"
#include "engine/core/SpriteFrame.h"

class Sprite : public Node {
public:
    static RefPtr<Sprite> create() { return RefPtr<Sprite>(new Sprite()); }
    // A standalone picture ("tablero_vacio.png").
    static RefPtr<Sprite> create(const std::string& pictureName);
    // A frame of a loaded sheet ("clavija_verde.png" of "pins.plist").
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    // The sprite holds its frame (and the frame its texture).
    static RefPtr<Sprite> createWithSpriteFrame(const RefPtr<SpriteFrame>& frame);
    // One texture pixel per window pixel.
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture2D>& texture);
    Sprite();

    void setDisplayFrame(const RefPtr<SpriteFrame>& frame);
    SpriteFrame* displayFrame() const { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame_.get() == frame; }
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }

    void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) override;

protected:
    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false;
    bool flipY_ = false;
};
