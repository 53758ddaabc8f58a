#pragma once
// The wait before each retry of a request that keeps failing: 1 second, doubling up to 60 seconds, so a
// server that is down is not flooded. A success starts the series again.
#include <algorithm>

class RetryBackoff {
public:
    static constexpr float FIRST_SECONDS = 1.0f;
    static constexpr float MAX_SECONDS = 60.0f;

    // The wait before the next retry; each call doubles the one after it.
    float nextDelay() {
        const float d = delay_;
        delay_ = std::min(delay_ * 2.0f, MAX_SECONDS);
        return d;
    }
    void reset() { delay_ = FIRST_SECONDS; }
    float peek() const { return delay_; }

private:
    float delay_ = FIRST_SECONDS;
};
