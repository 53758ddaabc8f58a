/*
 * Timed changes to a node, computed from a stored start state rather than added up step by step.
 * Starting an action reads what it needs from the node, and update then writes the value for
 * fraction t, so skipped updates cause no drift. The frame and percentage actions cast their
 * target and change nothing on a node of another type.
 */
#include "engine/core/IntervalActions.h"

#include <cmath>

#include "engine/core/Animation.h"
#include "engine/core/Node.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"
#include "engine/platform/Log.h"

namespace {
uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    // The difference is taken in float so that falling values work: 200 to 100 at 0.5 gives 150.
    return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}
} // namespace

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPosition();
    delta_ = endPosition_ - startPosition_;
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(startPosition_ + delta_ * t);
}

void MoveBy::startWithTarget(Node* target) {
    // Must come before the base call, which derives delta_ from the end position.
    endPosition_ = target->getPosition() + byDelta_;
    MoveTo::startWithTarget(target);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPosition();
}

float JumpBy::liftAt(float t) const {
    // With 2 jumps, t = 0.25 gives f = 0.5, the top of the first hop, where the lift equals
    // height_.
    float f = std::fmod(t * jumps_, 1.0f);
    if (t >= 1.0f) f = 0;
    return height_ * 4 * f * (1 - f);
}

void JumpBy::update(float t) {
    if (target_) target_->setPosition(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t + liftAt(t));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(from_, to_, t));
}

void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    // Replaces the opacity the base call has just read, so it has to follow it.
    from_ = 0;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_) target_->setColor({lerp8(from_.r, to_.r, t), lerp8(from_.g, to_.g, t), lerp8(from_.b, to_.b, t)});
}

Animate::Animate(const RefPtr<Animation>& animation)
    : ActionInterval(animation ? animation->getDuration() : 0), animation_(animation) {}

Animate::~Animate() = default;

RefPtr<Animate> Animate::create(float duration, const RefPtr<Animation>& animation) {
    RefPtr<Animate> a(new Animate(animation));
    a->duration_ = duration > 0 ? duration : 0;
    return a;
}

Animation* Animate::getAnimation() const { return animation_.get(); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index matches -1, so a repeated run sets its first frame again.
    shown_ = -1;
    if (!dynamic_cast<Sprite*>(target)) Log::print("Animate: the target is not a sprite; no frames shown");
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->getFrames().empty()) return;
    const auto& frames = animation_->getFrames();
    int n = static_cast<int>(frames.size());
    // Frames share the time equally: of 4 frames, t = 0.5 shows index 2, and t = 1 would give 4,
    // so it is held at 3.
    int idx = std::min(n - 1, static_cast<int>(t * n));
    if (idx != shown_) {
        shown_ = idx;
        sprite->setDisplayFrame(frames[static_cast<size_t>(idx)]);
    }
}

void ProgressFromTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // Replaces the constructor's 0 with the bar's current percentage.
    if (auto* bar = dynamic_cast<ProgressBar*>(target)) from_ = bar->getPercentage();
}
