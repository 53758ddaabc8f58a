#pragma once
// The game's clock runs in whole frames of 1/60 s. The program's loop turns real time into whole
// ticks (FixedStep) and feeds the director exactly TICK_SECONDS per tick, so every timed behaviour
// ends on the same frame on every machine: a 4 s wait on frame 240, the 30 s answer clock on frame
// 1800. Code that counts time itself counts frames (FrameCountdown) rather than adding 1/60 s.
#include <cstdint>

namespace FrameClock {

constexpr int FRAMES_PER_SECOND = 60;
// The dt of one tick, as the director is fed it.
constexpr float TICK_SECONDS = 1.0f / FRAMES_PER_SECOND;

// Whole frames of a duration, to the nearest frame: framesFor(4.0) == 240, framesFor(0.5) == 30.
// Negative or NaN durations are 0 frames.
int64_t framesFor(double seconds);
// Seconds of a whole number of frames.
inline double secondsOf(int64_t frames) { return static_cast<double>(frames) / FRAMES_PER_SECOND; }

} // namespace FrameClock

// Counts a duration down in frames: after start(4.0), the 240th tick() returns true (once).
class FrameCountdown {
public:
    void start(double seconds) { left_ = FrameClock::framesFor(seconds); running_ = true; }
    void stop() { running_ = false; left_ = 0; }
    // One frame passed; true on the frame the countdown ends.
    bool tick();
    bool isRunning() const { return running_; }
    int64_t framesLeft() const { return left_; }

private:
    int64_t left_ = 0;
    bool running_ = false;
};

// Turns a real clock (any integer counter, e.g. SDL's performance counter) into whole ticks. The
// remainder is kept in counter units, so nothing drifts however long the program runs.
class FixedStep {
public:
    explicit FixedStep(uint64_t countsPerSecond) : perSecond_(countsPerSecond ? countsPerSecond : 1) {}
    // Starts counting from now (after a pause or the background, so the time away is not caught up).
    void restart(uint64_t now) { last_ = now; remainder_ = 0; started_ = true; }
    // Ticks due at `now`; at most maxTicks (a stall is not caught up; the rest is dropped).
    int advance(uint64_t now, int maxTicks = 15);
    // Counter units until the next tick is due.
    uint64_t untilNextTick(uint64_t now) const;

private:
    uint64_t perSecond_;
    uint64_t last_ = 0;
    uint64_t remainder_ = 0; // counts * FRAMES_PER_SECOND not yet turned into ticks
    bool started_ = false;
};
