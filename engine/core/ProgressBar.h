#pragma once
// A bar that shows the left part of a picture, filling left to right as the percentage (0-100)
// grows. Run ProgressFromTo / ProgressTo on it to animate.
#include "engine/core/Sprite.h"

class ProgressBar : public Node {
public:
    // The bar holds the sprite (it draws its picture; the sprite is not a child).
    static RefPtr<ProgressBar> create(const RefPtr<Sprite>& sprite);
    explicit ProgressBar(const RefPtr<Sprite>& sprite);

    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(const RefPtr<Sprite>& sprite);
    void setColor(const Color3B& c) override;

    void draw(RenderContext& ctx, const Affine& toPixels, uint8_t displayedOpacity) override;

private:
    RefPtr<Sprite> sprite_;
    float percent_ = 0;
};
