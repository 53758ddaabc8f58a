/*
 * Plays timed actions one after another, side by side or repeated. Sequence, Spawn and Repeat turn
 * their own progress t (0 to 1) back into seconds or rounds and hand each child its own progress;
 * RepeatForever passes raw frame time on instead. The parent starts and stops its children, and
 * keeps track of which have finished. A call-back inside a child may stop the whole composite, so
 * the loops test target_ again after a child has run.
 */
#include "engine/core/CompositeActions.h"

#include <algorithm>

#include "engine/core/Timing.h"

namespace {
float totalOf(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float d = 0;
    for (const auto& a : actions)
        if (a) d += a->getDuration();
    return d;
}
float longestOf(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    float d = 0;
    for (const auto& a : actions)
        if (a) d = std::max(d, a->getDuration());
    return d;
}
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> v) {
    // remove only shifts the kept entries forward; erase then cuts off the leftover tail.
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    return v;
}
} // namespace

// --- Sequence ---------------------------------------------------------------------------------

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(totalOf(actions)), actions_(withoutNulls(std::move(actions))) {
    // The base class is set up before actions_, so totalOf read the list before it was moved from.
    // Both skip nulls, so the total fits the filtered steps. Steps of 1, 0 and 2 seconds give ends
    // 1, 1 and 3.
    double t = 0;
    for (const auto& a : actions_) {
        t += a->getDuration();
        ends_.push_back(t);
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only a step that was started and has not finished is stopped; once all are done, current_
    // equals the size and must not be used as an index.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double now = static_cast<double>(t) * duration_;
    Node* target = target_;
    // One call can finish several steps after a long frame: with ends 1, 1 and 3 and now at 1.5,
    // the first two run to their end and the third gets (1.5 - 1) / 2 = 0.25.
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        const double start = current_ == 0 ? 0.0 : ends_[current_ - 1];
        // A t of 1 finishes every remaining step, whatever rounding left in now.
        const bool reached = t >= 1.0f || now >= ends_[current_] - TIME_EPSILON;
        if (!reached) {
            double d = a->getDuration();
            a->update(d > 0 ? static_cast<float>(std::clamp((now - start) / d, 0.0, 1.0)) : 1.0f);
            return;
        }
        a->update(1.0f);
        // A call-back step may have stopped this sequence; then nothing after it may run.
        if (!target_) return;
        a->stop();
        currentStarted_ = false;
        ++current_;
    }
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions)
    : ActionInterval(longestOf(actions)), actions_(withoutNulls(std::move(actions))) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        double d = a->getDuration();
        bool reached = t >= 1.0f || now >= d - TIME_EPSILON;
        a->update(reached || d <= 0 ? 1.0f : static_cast<float>(now / d));
        // If the update stopped the spawn, stop() has already reached this child, so it is not
        // stopped again.
        if (reached && target_) {
            finished_[i] = true;
            a->stop();
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------------

Repeat::Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times)
    : ActionInterval(action ? action->getDuration() * static_cast<float>(times) : 0), inner_(action), times_(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round done_ equals times_ and inner_ is already stopped.
    if (inner_ && done_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!inner_ || times_ == 0) return;
    Node* target = target_;
    const double now = static_cast<double>(t) * times_;
    while (target_ && done_ < times_) {
        // Progress counts in rounds: 3 times at t = 0.5 gives now = 1.5, so round one ends, done_
        // becomes 1 and the next round gets 0.5.
        const bool reached = t >= 1.0f || now >= done_ + 1 - TIME_EPSILON;
        if (!reached) {
            inner_->update(static_cast<float>(std::clamp(now - done_, 0.0, 1.0)));
            return;
        }
        inner_->update(1.0f);
        if (!target_) return;
        inner_->stop();
        ++done_;
        if (done_ < times_) inner_->startWithTarget(target);
    }
}

// --- RepeatForever ----------------------------------------------------------------------------

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    inner_->step(dt);
    if (!target_ || !inner_->isDone()) return;
    // The overshoot is read before the restart: a 1 second action that has reached 1.25 carries
    // 0.25 into its next round.
    double extra = inner_->getElapsed() - inner_->getDuration();
    Node* target = target_;
    inner_->stop();
    inner_->startWithTarget(target);
    // A zero-length action would spin forever on the carried time; only carry real time.
    if (extra > 0 && inner_->getDuration() > 0) inner_->step(static_cast<float>(extra));
}
