#include "screens/game/PinActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "foundation/Layout.h"

void PixelMoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPositionInPixels();
    delta_ = endPosition_ - startPosition_;
}

void PixelMoveTo::update(float t) {
    if (target_) target_->setPositionInPixels(startPosition_ + delta_ * t);
}

void PixelJumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPositionInPixels();
    delta_ = end_ - startPosition_;
}

void PixelJumpTo::update(float t) {
    if (!target_) return;
    float f = std::fmod(static_cast<float>(jumps_) * t, 1.0f);
    if (t >= 1.0f) f = 0; // land exactly
    const float lift = height_ * 4 * f * (1 - f);
    const Point p(startPosition_.x + t * delta_.x, startPosition_.y + t * delta_.y + lift);
    target_->setPositionInPixels(p);
    if (target_->getParent()) target_->getParent()->reorderChild(target_, depthForPixelY(p.y));
}

int PixelJumpTo::depthForPixelY(float pixelY) {
    // Measured from the top of the design area, not of the window, so that on a window narrower than
    // 3:2 (bands above and below) no pin gets a depth below the board's.
    return std::max(1, static_cast<int>(std::trunc(Common::ORIGIN_COORD_Y + Common::SCREEN_HEIGHT - pixelY)));
}
