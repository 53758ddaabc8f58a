/*
 * Turns game-controller events into engine key events. handleEvent opens and closes pads and sorts
 * the input: directions from the d-pad and the left stick go through press and release, which keep
 * one held key shared by all pads, while other mapped buttons go straight to send. update repeats
 * the held key, so it must get the same clock as handleEvent. Keys leave through send to sink_, by
 * default the director.
 */
#include "engine/sdl/SdlGamepad.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"

// The director is looked up when a key arrives, not when the gamepad object is built.
SdlGamepad::SdlGamepad() {
    sink_ = [](const KeyEvent& key, bool down) {
        if (down)
            Director::getInstance()->keyDown(key);
        else
            Director::getInstance()->keyUp(key);
    };
}

// The pads are closed while the subsystem still runs, and the subsystem is quit only if init
// started it.
SdlGamepad::~SdlGamepad() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepad::init() {
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::print("Gamepads are not available: %s", SDL_GetError());
        return false;
    }
    started_ = true;
    // Pads already attached arrive as SDL_CONTROLLERDEVICEADDED events too; opening twice is harmless
    // (the map keeps one handle per pad), so nothing is opened here.
    return true;
}

int SdlGamepad::keyForButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Key::ENTER;
    case SDL_CONTROLLER_BUTTON_B: return Key::BACK;
    case SDL_CONTROLLER_BUTTON_START: return 'p';
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::RIGHT;
    default: return Key::UNKNOWN;
    }
}

namespace {
bool isDirection(int key) { return key == Key::UP || key == Key::DOWN || key == Key::LEFT || key == Key::RIGHT; }
} // namespace

// True means the event belongs to this class, even when it is ignored, such as a button without a
// key or a pad that is not open; false leaves it to the caller.
bool SdlGamepad::handleEvent(const SDL_Event& e, double now) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
        if (!pad) {
            Log::print("A gamepad could not be opened: %s", SDL_GetError());
            return true;
        }
        // An added event carries a device index, while removal, button and axis events carry the
        // instance id. The maps are keyed by instance id so that those later events find their
        // pad.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id)) {
            SDL_GameControllerClose(pad); // already open: keep one reference
        } else {
            pads_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            Log::print("Gamepad connected: %s", name ? name : "(unnamed)");
        }
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it != pads_.end()) {
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
            sticks_.erase(e.cdevice.which);
            Log::print("Gamepad disconnected");
            // A pad pulled out mid-press leaves nothing held.
            if (pads_.empty() || heldSource_ == STICK) releaseAll();
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        if (!pads_.count(e.cbutton.which)) return true;
        int key = keyForButton(e.cbutton.button);
        if (key == Key::UNKNOWN) return true;
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // Directions are tracked so they can repeat and replace one another; the other keys pass
        // down and up as they come, without repeats.
        if (isDirection(key)) {
            if (down)
                press(DPAD, key, now);
            else
                release(DPAD, key);
        } else {
            send(key, down);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (pads_.count(e.caxis.which)) stickMoved(e.caxis.which, e.caxis.axis, e.caxis.value, now);
        return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE: return true;
    default: return false;
    }
}

// With y at 0, x = 17000 presses RIGHT, 12000 keeps it because it is still at least 10000, and
// 9000 releases it.
void SdlGamepad::stickMoved(SDL_JoystickID pad, int axis, int value, double now) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    // An event reports a single axis, so the other one is remembered from its last event.
    auto& xy = sticks_[pad];
    (axis == SDL_CONTROLLER_AXIS_LEFTX ? xy.first : xy.second) = value;
    const int x = xy.first, y = xy.second; // y grows downwards
    // The direction the stick holds: the dominant axis past the press threshold, or, while a
    // direction is held, the same one until its axis falls back under the release threshold.
    int key = Key::UNKNOWN;
    // The deflection towards direction k, positive when the stick leans that way: x = -17000 is
    // 17000 along LEFT.
    auto along = [&](int k) { return k == Key::LEFT ? -x : k == Key::RIGHT ? x : k == Key::UP ? -y : y; };
    if (stickKey_ != Key::UNKNOWN && along(stickKey_) >= STICK_RELEASE)
        key = stickKey_;
    else if (std::abs(x) >= std::abs(y) && std::abs(x) >= STICK_PRESS)
        key = x < 0 ? Key::LEFT : Key::RIGHT;
    else if (std::abs(y) > std::abs(x) && std::abs(y) >= STICK_PRESS)
        key = y < 0 ? Key::UP : Key::DOWN;
    // Movement within the same direction sends nothing, so the repeat timer is not restarted by
    // jitter.
    if (key == stickKey_) return;
    // release clears stickKey_, so the new direction is stored after it.
    if (stickKey_ != Key::UNKNOWN) release(STICK, stickKey_);
    stickKey_ = key;
    if (key != Key::UNKNOWN) press(STICK, key, now);
}

// The old direction gets its key-up before the new one's key-down, so no two arrows are down at
// once. Pressing the same key from the other source hands it over: after d-pad LEFT and then stick
// LEFT, letting go of the d-pad sends nothing.
void SdlGamepad::press(Source source, int key, double now) {
    if (heldKey_ != Key::UNKNOWN && heldKey_ != key) send(heldKey_, false);
    heldKey_ = key;
    heldSource_ = source;
    nextRepeat_ = now + REPEAT_DELAY;
    send(key, true);
}

void SdlGamepad::release(Source source, int key) {
    if (source == STICK && stickKey_ == key) stickKey_ = Key::UNKNOWN;
    // A direction that was replaced already got its key-up in press, so its late release is
    // ignored.
    if (heldKey_ != key || heldSource_ != source) return;
    heldKey_ = Key::UNKNOWN;
    send(key, false);
}

void SdlGamepad::releaseAll() {
    stickKey_ = Key::UNKNOWN;
    if (heldKey_ == Key::UNKNOWN) return;
    int key = heldKey_;
    heldKey_ = Key::UNKNOWN;
    send(key, false);
}

void SdlGamepad::update(double now) {
    if (heldKey_ == Key::UNKNOWN) return;
    // After a stall, one repeat, not a burst.
    if (now >= nextRepeat_) {
        send(heldKey_, true, true);
        // Pressed at 10.0, the key repeats at 10.40 and then 10.52. If the first update comes at
        // 11.0, it sends one repeat, finds 10.52 past and sets 11.12.
        nextRepeat_ += REPEAT_INTERVAL;
        if (nextRepeat_ <= now) nextRepeat_ = now + REPEAT_INTERVAL;
    }
}

double SdlGamepad::secondsUntilRepeat(double now) const {
    if (heldKey_ == Key::UNKNOWN) return -1;
    // An overdue repeat gives 0, because a negative number means that nothing is held.
    return nextRepeat_ > now ? nextRepeat_ - now : 0;
}

void SdlGamepad::send(int key, bool down, bool repeat) {
    if (sink_) sink_(KeyEvent{key, KEYMOD_NONE, repeat}, down);
}
