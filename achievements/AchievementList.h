#pragma once
// The fourteen achievements: their titles (stored and shown as written), what earns each (Spanish,
// for the "Logros" panel) and the titles a won game can earn, in the order it tries them.
#include <string>
#include <vector>

#include "foundation/Common.h"

namespace Achievements {

struct Achievement {
    const char* title;
    const char* earnedBy; // what the player does to earn it, in Spanish
};

constexpr int ACHIEVEMENT_COUNT = 14;
// In the order the panel lists them.
extern const Achievement LIST[ACHIEVEMENT_COUNT];

inline constexpr const char* FIRST_TIME = "Tu Primera Vez";
inline constexpr const char* STAR = "Estrellado";
inline constexpr const char* TIME_OUT = "Se Te Escapo La Tortuga";
inline constexpr const char* ALL_CATEGORIES = "Omnisaber";
inline constexpr const char* PODIUM = "Subiendo Al Podio";
// The title of a won game with the category of the given colour unbeaten (green … orange).
const char* categoryTitle(Common::Color color);
// The title of a won game against a computer of the given level (0, 1, 2); null for another value.
const char* levelTitle(int level);

bool isKnownTitle(const std::string& title);

} // namespace Achievements
