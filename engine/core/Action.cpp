/*
 * Turns frame time into update(t) for timed actions, and gives instant ones a single update(1) per
 * step.
 */
#include "engine/core/Action.h"

#include <algorithm>

#include "engine/core/Timing.h"

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // Tested before the division, which a zero duration must not reach. At 0.5 s of 2 s, t is
    // 0.25.
    if (isDone()) {
        update(1.0f);
        return;
    }
    update(static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0)));
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_ - TIME_EPSILON; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}
