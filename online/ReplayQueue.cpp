/*
 * Buffers a remote player's steps with their arrival times and turns each into a local event.
 * take() moves the oldest into current_, which replayCurrent() then posts, so a caller that skips
 * poll() must take before it replays.
 */
#include "online/ReplayQueue.h"

#include "engine/platform/Log.h"
#include "foundation/EventManager.h"

void ReplayQueue::push(const NetState::EvAnswer& step) {
    Log::print("Online event: answered");
    queue_.push_back({step, Clock::now()});
}

void ReplayQueue::clear() {
    queue_.clear();
    current_ = NetState::EvAnswer();
    wait_ = 0;
}

bool ReplayQueue::take() {
    if (queue_.empty()) return false;
    Log::print("Taking answer event from queue (queue size: %u).", static_cast<unsigned>(queue_.size()));
    NetState::getInstance()->isReplayingTurn(true);
    current_ = queue_.front().step;
    // Read before pop_front(), which destroys the entry holding the arrival time.
    wait_ = std::chrono::duration<double>(Clock::now() - queue_.front().arrived).count();
    queue_.pop_front();
    return true;
}

bool ReplayQueue::poll() {
    if (!take()) return false;
    replayCurrent();
    return true;
}

void ReplayQueue::replayCurrent() const {
    if (current_.dice > 0) {
        unsigned int value = static_cast<unsigned int>(current_.dice);
        std::map<std::string, const void*> payload = {{"remoteValue", &value}};
        EventManager::getInstance()->notify(Common::EVENT_ROLL_REQUEST, payload);
    } else {
        // The payload points at this local copy, so it survives a listener that changes current_
        // but not the return from this function.
        NetState::EvAnswer step = current_;
        std::map<std::string, const void*> payload = {{"answerEvent", &step}};
        EventManager::getInstance()->notify(Common::EVENT_MOVE_DONE, payload);
    }
}
