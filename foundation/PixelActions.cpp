/*
 * Animates nodes in window pixels: starting captures the node's position and the distance to the
 * end point, and updates interpolate from those.
 */
#include "foundation/PixelActions.h"

#include "engine/core/Node.h"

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
    // JumpBy was constructed with an empty delta; the real one depends on the start position.
    delta_ = endPixels_ - startPosition_;
}

void PixelJumpTo::update(float t) {
    if (target_) target_->setPositionInPixels({startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t + liftAt(t)});
}
