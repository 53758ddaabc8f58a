#pragma once
// Gamepads through SDL's game-controller API, turned into the engine's keys so that every screen's
// keyboard play works on the sofa: A is Enter (rolls, presses the focused item, with the same
// enabled, visible and paused checks as the key), B is Back, Start is P (the pause menu), the d-pad
// and the left stick are the arrows (the stick with a dead zone; a held direction repeats like a
// held key). Pads may come and go at any time; players take turns, so every pad drives the same focus.
#include <SDL.h>

#include <functional>
#include <map>

#include "engine/core/KeyEvent.h"

class SdlGamepad {
public:
    // Where the keys go: down = true for a press. The default sends them to the director.
    using KeySink = std::function<void(const KeyEvent& key, bool down)>;

    SdlGamepad();
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Starts SDL's game-controller subsystem and opens the pads already attached. False (logged) if
    // the subsystem does not start: the game then plays on without pads. Call after SDL_Init.
    bool init();
    void setKeySink(KeySink sink) { sink_ = std::move(sink); }

    // Takes the game-controller events (pads added and removed, buttons, axes); true when the event
    // was one of them. `nowSeconds` is the caller's clock, the one update() gets.
    bool handleEvent(const SDL_Event& e, double nowSeconds);
    // Repeats the held direction when its time has come; call every loop turn.
    void update(double nowSeconds);
    // Seconds until the next repeat is due, or a negative number when no direction is held: the
    // frame loop does not sleep past it.
    double secondsUntilRepeat(double nowSeconds) const;

    int connectedCount() const { return static_cast<int>(pads_.size()); }

    // Stick positions (of 32767) at which a direction starts and ends: the gap keeps a stick held
    // near the edge from chattering.
    static constexpr int STICK_PRESS = 16000;
    static constexpr int STICK_RELEASE = 10000;
    static constexpr double REPEAT_DELAY = 0.40;
    static constexpr double REPEAT_INTERVAL = 0.12;
    // The engine key for a pad button, Key::UNKNOWN for buttons the game does not use.
    static int keyForButton(int button);

private:
    enum Source { DPAD, STICK };
    void press(Source source, int key, double now);
    void release(Source source, int key);
    void releaseAll();
    void stickMoved(SDL_JoystickID pad, int axis, int value, double now);
    void send(int key, bool down, bool repeat = false);

    KeySink sink_;
    bool started_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_; // owned
    std::map<SDL_JoystickID, std::pair<int, int>> sticks_; // last left stick x, y per pad
    int stickKey_ = Key::UNKNOWN;                         // the direction the stick holds
    // The one held direction that repeats (the latest pressed).
    int heldKey_ = Key::UNKNOWN;
    Source heldSource_ = DPAD;
    double nextRepeat_ = 0;
};
