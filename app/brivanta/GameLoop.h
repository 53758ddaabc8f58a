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

class SdlApp;

class GameLoop {
public:
    explicit GameLoop(SdlApp& app);

    // Runs until the director ends. With exitAfterFirstFrame it returns once the first frame is on
    // the screen.
    void run(bool exitAfterFirstFrame = false);
    // Runs once, right after the first frame is on the screen (the program opens the sound device there);
    // the gamepads start there too.
    void setAfterFirstFrame(std::function<void()> fn) { afterFirstFrame_ = std::move(fn); }
    // Runs after every frame put on the screen, the first included (before setAfterFirstFrame's).
    void setAfterEachFrame(std::function<void()> fn) { afterEachFrame_ = std::move(fn); }
    void handleEvent(const SDL_Event& e);

    // Figures for the report and tests.
    uint64_t framesDrawn() const { return drawn_; }
    uint64_t ticksRun() const { return ticks_; }

private:
    bool idle() const;
    void tickOnce(bool draw);
    void toggleFullscreen();

    void firstFrameShown();
    double seconds() const;
    // Turns the pad's held-direction repeats due now into keys; the longest wait allowed before the next.
    int padWaitMs(int wantedMs);

    SdlApp& app_;
    std::function<void()> afterFirstFrame_;
    std::function<void()> afterEachFrame_;
    bool dirty_ = true; // something changed since the last frame was drawn
    uint64_t drawn_ = 0;
    uint64_t ticks_ = 0;
    SdlGamepad gamepad_; // A, B, Start, d-pad and stick as the game's keys
};
