#include "foundation/FrameClock.h"

#include <gtest/gtest.h>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace {

TEST(FrameClockTest, DurationsBecomeWholeFrames) {
    const struct {
        double seconds;
        int64_t frames;
    } cases[] = {{4, 240}, {30, 1800}, {0.5, 30}, {2.5, 150}, {3, 180}, {1.0 / 60, 1}, {0, 0}, {-1, 0}, {0.004, 0}, {0.01, 1}};
    for (const auto& c : cases) EXPECT_EQ(FrameClock::framesFor(c.seconds), c.frames) << c.seconds;
    EXPECT_DOUBLE_EQ(FrameClock::secondsOf(240), 4.0);
}

TEST(FrameClockTest, CountdownEndsOnItsLastFrameOnce) {
    FrameCountdown c;
    c.start(4.0);
    int endedAt = 0;
    for (int f = 1; f <= 300; ++f)
        if (c.tick()) {
            EXPECT_EQ(endedAt, 0);
            endedAt = f;
        }
    EXPECT_EQ(endedAt, 240);
    EXPECT_FALSE(c.isRunning());
}

// The engine's timed actions, fed whole ticks, end on the frame the duration names.
TEST(FrameClockTest, EngineWaitsFedWholeTicksEndOnTheirFrame) {
    Log::setQuiet(true);
    for (double seconds : {4.0, 30.0, 0.5, 2.5}) {
        Director* d = Director::getInstance();
        d->reset();
        RefPtr<Scene> s = Scene::create();
        d->runWithScene(s);
        d->tick(FrameClock::TICK_SECONDS);
        int frame = 0, endedAt = -1;
        s->runAction(Sequence::create({DelayTime::create(static_cast<float>(seconds)), CallFunc::create([&] { endedAt = frame; })}));
        for (frame = 1; frame <= 2000 && endedAt < 0; ++frame) d->tick(FrameClock::TICK_SECONDS);
        EXPECT_EQ(endedAt, FrameClock::framesFor(seconds)) << seconds;
    }
    Director::getInstance()->reset();
    Log::setQuiet(false);
}

TEST(FrameClockTest, FixedStepTurnsRealTimeIntoTicksWithoutDrift) {
    const uint64_t perSecond = 1000000007; // an awkward counter frequency
    FixedStep step(perSecond);
    uint64_t now = 12345;
    EXPECT_EQ(step.advance(now), 0); // the first call only starts the clock
    // An hour of uneven frames (7 ms to 23 ms) gives exactly 216000 ticks, never more than the stall cap.
    uint64_t ticks = 0;
    uint64_t hour = 3600 * perSecond;
    uint64_t start = now;
    for (int i = 0; now - start < hour; ++i) {
        uint64_t dt = perSecond / 1000 * (7 + i % 17);
        if (now - start + dt > hour) dt = hour - (now - start);
        now += dt;
        ticks += static_cast<uint64_t>(step.advance(now));
    }
    EXPECT_EQ(ticks, 216000u);
    // A stall is not caught up beyond the cap, and the next tick is due within one frame.
    now += 10 * perSecond;
    EXPECT_EQ(step.advance(now, 4), 4);
    EXPECT_LE(step.untilNextTick(now), perSecond / 60 + 1);
    step.restart(now);
    EXPECT_EQ(step.advance(now + perSecond / 60), 0); // a hair short of a frame
    EXPECT_EQ(step.advance(now + perSecond / 60 + 1), 1);
}

} // namespace
