#pragma once
// The program's own input path with a virtual pad: a window on SDL's dummy video driver (SdlApp),
// the game's frame loop (GameLoop) on a virtual clock whose waits move the time on instead of
// sleeping, and one SDL virtual joystick with every standard button and axis. The pad's events
// travel as in the program: SDL's queue -> GameLoop::handleEvent -> SdlGamepad -> the director's keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/brivanta/GameLoop.h"
#include "engine/core/Director.h"
#include "engine/sdl/SdlApp.h"
#include "gamepad/VirtualPad.h"

class PadDriver {
public:
    // Virtual counts per second: 1000 per 1/60 s frame, so frame boundaries are whole numbers.
    static constexpr uint64_t PER_SECOND = 60000;
    static constexpr uint64_t PER_FRAME = PER_SECOND / 60;

    PadDriver() {
        // SDL drops pad input while none of the program's windows has the keyboard focus, and a
        // window on the dummy driver never gets it; the program's window has it while it is played.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        WindowOptions window;
        window.width = 960;
        window.height = 640;
        ready_ = app_.init(window);
        EXPECT_TRUE(ready_) << "the window on the dummy video driver";
        LoopClock clock;
        clock.now = [this] { return now_; };
        clock.perSecond = PER_SECOND;
        clock.waitEvent = [this](SDL_Event* e, int ms) {
            if (SDL_PollEvent(e)) return true;
            now_ += static_cast<uint64_t>(ms) * PER_SECOND / 1000;
            return false;
        };
        loop_ = std::make_unique<GameLoop>(app_, clock);

        joystick_ = VirtualPad::attach(index_);
        // The pad's arrival is an event like any other: the loop's first turns open it.
        for (int i = 0; i < 10 && loop_->gamepad().connectedCount() == 0; ++i) turn();
        EXPECT_EQ(loop_->gamepad().connectedCount(), 1);
    }
    ~PadDriver() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        loop_.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    PadDriver(const PadDriver&) = delete;
    PadDriver& operator=(const PadDriver&) = delete;

    bool ready() const { return ready_ && joystick_; }
    uint64_t now() const { return now_; }
    double seconds() const { return static_cast<double>(now_) / PER_SECOND; }
    // Time passing between two of the loop's turns (the player's hand moving).
    void wait(uint64_t counts) { now_ += counts; }
    static uint64_t frames() { return Director::getInstance()->getTotalFrames(); }

    // The pad's state changes, and SDL queues the event at once (as a device reports it), for the
    // loop's next look at the queue.
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
        SDL_JoystickUpdate();
    }
    // A press and a release, each followed by one turn of the loop.
    void push(SDL_GameControllerButton b) {
        button(b, true);
        turn();
        button(b, false);
        turn();
    }

    void turn() { ASSERT_TRUE(loop_->turn()) << "the director ended"; }
    // Turns until `done` holds (checked after every turn) or the virtual time is up; true when done.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const uint64_t end = now_ + static_cast<uint64_t>(seconds * PER_SECOND);
        while (now_ < end) {
            turn();
            if (done()) return true;
        }
        return done();
    }
    void runFor(double secondsToRun) {
        runUntil([] { return false; }, secondsToRun);
    }
    // Turns until the director has ticked once more.
    void nextFrame() {
        const uint64_t at = frames();
        runUntil([at] { return frames() > at; }, 1);
    }

    GameLoop& loop() { return *loop_; }

private:
    SdlApp app_;
    std::unique_ptr<GameLoop> loop_;
    uint64_t now_ = 1000 * PER_SECOND;
    bool ready_ = false;
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};
