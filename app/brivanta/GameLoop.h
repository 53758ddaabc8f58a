#pragma once
// The game's frame loop on the desktop. The director is fed whole 1/60 s ticks (FixedStep), so timed
// behaviour ends on the same frame on every machine. While nothing moves (no running action, no
// scheduled call-back, no scene switch) the loop draws nothing and sleeps until the next event; while
// the program is in the background it only waits for the window to come back.
//
// Window events are turned into the lifecycle's moments: minimised or hidden -> background, restored
// -> foreground, closed -> the end, focus lost -> the game's pause, renderer reset -> textures
// reloaded; F11 switches full screen; the mouse wheel scrolls the topmost text panel, or the pack screen's row.
#include <SDL.h>

#include <cstdint>
#include <functional>

#include "engine/sdl/SdlGamepad.h"
#include "foundation/FrameClock.h"

class SdlApp;

// Where the loop's time and its waits for events come from: SDL's performance counter and event
// wait in the program; a virtual clock in tests, whose wait moves the time on instead of sleeping.
struct LoopClock {
    std::function<uint64_t()> now;
    uint64_t perSecond = 1;
    // Waits up to `ms` for an event: true with *event filled when one came.
    std::function<bool(SDL_Event* event, int ms)> waitEvent;

    static LoopClock real();
};

class GameLoop {
public:
    // The app is borrowed and outlives the loop; the loop owns the gamepads (opened on its first turn).
    explicit GameLoop(SdlApp& app, LoopClock clock = LoopClock::real());

    // Runs until the director ends. With exitAfterFirstFrame it returns once the first frame is on
    // the screen.
    void run(bool exitAfterFirstFrame = false);
    // One pass of the loop: the events that came, then a frame if one is due, or a wait for the
    // next. False once the director has ended (or the first frame is shown, with exitAfterFirstFrame).
    bool turn(bool exitAfterFirstFrame = false);
    // Runs once, right after the first frame is on the screen (the program opens the sound device there);
    // the gamepads start there too.
    void setAfterFirstFrame(std::function<void()> fn) { afterFirstFrame_ = std::move(fn); }
    // Runs after every frame put on the screen, the first included (before setAfterFirstFrame's).
    void setAfterEachFrame(std::function<void()> fn) { afterEachFrame_ = std::move(fn); }
    void handleEvent(const SDL_Event& e);

    // Figures for the report and tests.
    uint64_t framesDrawn() const { return drawn_; }
    uint64_t ticksRun() const { return ticks_; }
    const SdlGamepad& gamepad() const { return gamepad_; }

private:
    bool idle() const;
    void tickOnce(bool draw);
    void toggleFullscreen();

    void firstFrameShown();
    double seconds() const;
    // Turns the pad's held-direction repeats due now into keys; the longest wait allowed before the next.
    int padWaitMs(int wantedMs);
    // Waits up to ms for an event, then handles it and every other pending one.
    void waitAndHandle(int ms);
    void handlePending();
    // True when the first frame was just drawn (and its hook has run, unless the run stops there).
    bool firstFrameJustShown(uint64_t drawnBefore, bool exitAfterFirstFrame);

    SdlApp& app_;
    LoopClock clock_;
    FixedStep step_;
    bool started_ = false;
    bool wasIdle_ = true; // the first frame comes at once, as does the first after idling
    std::function<void()> afterFirstFrame_;
    std::function<void()> afterEachFrame_;
    bool dirty_ = true; // something changed since the last frame was drawn
    uint64_t drawn_ = 0;
    uint64_t ticks_ = 0;
    SdlGamepad gamepad_; // A, B, Start, d-pad and stick as the game's keys
};
