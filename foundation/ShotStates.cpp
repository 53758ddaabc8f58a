/*
 * Keeps a process-wide list of named scene builders, looks them up by name, and steps the director
 * by fixed ticks so that a builder can drive its scene. ShotRegistration objects fill the list
 * through add() during static initialisation; all() and find() read it afterwards, and neither
 * runs a builder.
 */
#include "foundation/ShotStates.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "foundation/FrameClock.h"

namespace {
// A function-local static is built on first use, so a registration in another source file can run
// before this file's own statics are set up.
std::vector<ShotState>& registry() {
    static std::vector<ShotState> states;
    return states;
}

bool validName(const std::string& s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}
} // namespace

bool ShotStates::add(const std::string& screen, const std::string& state, ShotBuilder build) {
    if (!validName(screen) || !validName(state) || !build) {
        Log::print("Shot state \"%s-%s\" refused: names are lower-case letters, digits and '-'", screen.c_str(),
                   state.c_str());
        return false;
    }
    for (const auto& s : registry())
        if (s.screen == screen && s.state == state) {
            Log::print("Shot state \"%s-%s\" is registered twice; the second is ignored", screen.c_str(), state.c_str());
            return false;
        }
    registry().push_back(ShotState{screen, state, std::move(build)});
    return true;
}

std::vector<ShotState> ShotStates::all() {
    std::vector<ShotState> v = registry();
    std::sort(v.begin(), v.end(), [](const ShotState& a, const ShotState& b) { return a.fullName() < b.fullName(); });
    return v;
}

// A full name wins at once, even after a state match; a bare state name counts only if one screen
// has it. The pointer goes into the registry vector, so rely on it only until the next add().
const ShotState* ShotStates::find(const std::string& name) {
    const ShotState* byState = nullptr;
    int stateMatches = 0;
    for (const auto& s : registry()) {
        if (s.fullName() == name) return &s;
        if (s.state == name) {
            byState = &s;
            ++stateMatches;
        }
    }
    return stateMatches == 1 ? byState : nullptr;
}

void ShotStates::tick(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->tick(FrameClock::TICK_SECONDS);
}

void ShotStates::tickSeconds(double seconds) { tick(static_cast<int>(FrameClock::framesFor(seconds))); }

ShotRegistration::ShotRegistration(const std::string& screen, const std::string& state, ShotBuilder build) {
    ShotStates::add(screen, state, std::move(build));
}
