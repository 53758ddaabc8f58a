#pragma once
// The steps of a remote player received and not yet replayed, oldest first, and the step being replayed.
// poll() takes the oldest step and posts what replays it: a roll of its die, or the continuation of the
// turn (the engine then asks the question the step names). The screens read the remote player's choices
// (answer, lap star, robbed star) from current() while the step is replayed.
#include <chrono>
#include <cstddef>
#include <deque>

#include "online/NetState.h"

class ReplayQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Appends a received step (main loop).
    void push(const NetState::EvAnswer& step);
    size_t size() const { return queue_.size(); }
    bool empty() const { return queue_.empty(); }
    void clear();

    // Takes the oldest step, makes it current, sets the session's replaying flag and posts
    // EVENT_ROLL_REQUEST ("remoteValue", the die) or EVENT_MOVE_DONE ("answerEvent", the step). False,
    // with nothing posted, when the queue is empty.
    bool poll();
    // Takes the oldest step without posting anything (a driver that posts itself).
    bool take();
    // Posts what replays the current step, as poll() does after taking it.
    void replayCurrent() const;

    const NetState::EvAnswer& current() const { return current_; }
    // Seconds from the arrival of the current step to the moment it was taken.
    double currentWait() const { return wait_; }

private:
    struct Entry {
        NetState::EvAnswer step;
        Clock::time_point arrived;
    };
    std::deque<Entry> queue_;
    NetState::EvAnswer current_;
    double wait_ = 0;
};
