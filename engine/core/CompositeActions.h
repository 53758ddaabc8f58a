/*
 * Sequence, Spawn and Repeat get a fixed length from their children when built and are driven
 * through update(t), so they can be nested in each other. RepeatForever has no end, derives from
 * Action directly and is driven through step(dt).
 */
#pragma once
// Actions made of actions: one after another, side by side, or repeated.
#include <initializer_list>
#include <vector>

#include "engine/core/Action.h"

// Null entries are dropped on construction; each remaining step starts only when the one before it
// has finished.
class Sequence : public ActionInterval {
public:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
        return RefPtr<Sequence>(new Sequence(std::vector<RefPtr<FiniteTimeAction>>(actions)));
    }
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions) {
        return RefPtr<Sequence>(new Sequence(std::move(actions)));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Runs parallel to actions_, counted from the start of the sequence.
    std::vector<double> ends_; // end time of each step
    size_t current_ = 0;
    // True between the start and the stop of actions_[current_]; stop() relies on it.
    bool currentStarted_ = false;
};

// Runs its actions together and lasts as long as the longest; shorter ones are stopped as they
// finish.
class Spawn : public ActionInterval {
public:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
        return RefPtr<Spawn>(new Spawn(std::vector<RefPtr<FiniteTimeAction>>(actions)));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Sized by startWithTarget and empty before it, which is why stop() checks the index.
    std::vector<bool> finished_;
};

// Plays an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    Repeat(const RefPtr<FiniteTimeAction>& action, unsigned times);
    static RefPtr<Repeat> create(const RefPtr<FiniteTimeAction>& action, unsigned times) {
        return RefPtr<Repeat>(new Repeat(action, times));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    // Rounds completed, from 0 to times_; inner_ is running only while this is below times_.
    unsigned done_ = 0;
};

// Restarts a timed action whenever it ends, carrying the extra time over; never done.
class RepeatForever : public Action {
public:
    explicit RepeatForever(const RefPtr<ActionInterval>& action) : inner_(action) {}
    static RefPtr<RepeatForever> create(const RefPtr<ActionInterval>& action) {
        return RefPtr<RepeatForever>(new RepeatForever(action));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    RefPtr<ActionInterval> inner_;
};
