#pragma once
// Named states of the screens for screenshots: `brivanta-tool shot` renders each one off screen to
// <screen>-<state>-<W>x<H>.png. A state is a name plus a function that builds its scene and drives it
// to that state on the headless director (virtual clock, scripted touches and keys).
//
// Registering a state: in the screen's own .cpp (or a shots .cpp beside it), at namespace scope,
//     static ShotRegistration robbery("game", "robbery", [] { ...; return true; });
// Before the builder runs, the tool has reset the director, set the frame size, run Common::init for
// that size and installed the art; the builder makes its scene the running one (runWithScene) and
// ticks as far as it needs (ShotStates::tick). Returning false marks the state as failed (logged).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"

using ShotBuilder = std::function<bool()>;

struct ShotState {
    std::string screen; // "game", "menus"
    std::string state;  // "robbery", "text-panel"
    ShotBuilder build;
    // "<screen>-<state>"
    std::string fullName() const { return screen + "-" + state; }
};

namespace ShotStates {

// Adds a state; false (logged) when that screen already has a state of that name or a name is empty
// or holds anything but lower-case letters, digits and '-'.
bool add(const std::string& screen, const std::string& state, ShotBuilder build);
// Every state, sorted by full name.
std::vector<ShotState> all();
// The state whose full name ("game-robbery") or state name ("robbery", when only one screen has it)
// matches; null when none does.
const ShotState* find(const std::string& name);
// Runs the director for whole frames of the virtual clock (FrameClock::TICK_SECONDS each).
void tick(int frames = 1);
// Runs the director for a duration, in whole frames.
void tickSeconds(double seconds);
// Makes scene the running one and runs frames frames; the scene, which the director now holds.
template <class T>
T* show(const RefPtr<T>& scene, int frames = 2) {
    Director::getInstance()->runWithScene(RefPtr<Scene>(scene));
    tick(frames);
    return scene.get();
}

} // namespace ShotStates

// A state's registration as a static object (see above).
struct ShotRegistration {
    ShotRegistration(const std::string& screen, const std::string& state, ShotBuilder build);
};
