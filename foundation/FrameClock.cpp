/*
 * Converts durations and counter readings into whole frames. FixedStep carries the unfinished part
 * of a tick in remainder_ from one advance to the next, and untilNextTick looks ahead from the
 * same state without changing it.
 */
#include "foundation/FrameClock.h"

#include <cmath>

int64_t FrameClock::framesFor(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<int64_t>(std::llround(seconds * FRAMES_PER_SECOND));
}

bool FrameCountdown::tick() {
    if (!running_) return false;
    // A countdown started with 0 frames skips the decrement and ends on its first tick.
    if (left_ > 0) --left_;
    if (left_ > 0) return false;
    running_ = false;
    return true;
}

int FixedStep::advance(uint64_t now, int maxTicks) {
    if (!started_) {
        restart(now);
        return 0;
    }
    uint64_t elapsed = now > last_ ? now - last_ : 0;
    last_ = now;
    // More than a second away is a stall, not time to catch up.
    if (elapsed > perSecond_) elapsed = perSecond_;
    // At 1000 counts a second, 16 counts give 960 and no tick; 17 more make 1980, which is one
    // tick with 980 kept.
    remainder_ += elapsed * FrameClock::FRAMES_PER_SECOND;
    uint64_t ticks = remainder_ / perSecond_;
    remainder_ %= perSecond_;
    if (maxTicks < 0) maxTicks = 0;
    return ticks > static_cast<uint64_t>(maxTicks) ? maxTicks : static_cast<int>(ticks);
}

uint64_t FixedStep::untilNextTick(uint64_t now) const {
    if (!started_) return 0;
    uint64_t elapsed = now > last_ ? now - last_ : 0;
    if (elapsed > perSecond_) return 0;
    uint64_t pending = remainder_ + elapsed * FrameClock::FRAMES_PER_SECOND;
    if (pending >= perSecond_) return 0;
    uint64_t missing = perSecond_ - pending;
    // Rounded up so that the wait is long enough: 1000 missing units give 17 counts, as 16 would
    // yield just 960.
    return (missing + FrameClock::FRAMES_PER_SECOND - 1) / FrameClock::FRAMES_PER_SECOND;
}
