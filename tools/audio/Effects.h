#pragma once
// The game's sound effects, each a recipe rendered by our own synthesis into a mono sound of a given
// length (the effect's slot: the recipe fits its sound into it and ends on silence).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio/Sound.h"

namespace Audio {

using EffectRecipe = void (*)(std::vector<float>& buf, uint64_t seed);

struct EffectEntry {
    const char* name;
    EffectRecipe render;
};

// Every recipe by name ("dice", "star", ...).
const std::vector<EffectEntry>& effectRecipes();

// Renders the named recipe into `seconds` of sound, brought to the common loudness with peaks at
// -1 dBFS and faded ends. False (logged) for an unknown recipe or a length outside 0.02..30 s.
bool renderEffect(const std::string& recipe, double seconds, Sound& out);

// Loudness every effect is brought to (see loudnessDb) and the peak ceiling, in dBFS.
constexpr double EFFECT_LOUDNESS_DB = -15.0;
constexpr double EFFECT_CEILING_DB = -1.0;

double midiHz(double note);

// The recipes, grouped by where they play.
void renderDice(std::vector<float>& buf, uint64_t seed);
void renderStar(std::vector<float>& buf, uint64_t seed);
void renderNpcStar(std::vector<float>& buf, uint64_t seed);
void renderGameWon(std::vector<float>& buf, uint64_t seed);
void renderStarSparkle(std::vector<float>& buf, uint64_t seed);
void renderRight(std::vector<float>& buf, uint64_t seed);
void renderWrong(std::vector<float>& buf, uint64_t seed);
void renderTicking(std::vector<float>& buf, uint64_t seed);
void renderTimeUp(std::vector<float>& buf, uint64_t seed);
void renderOption(std::vector<float>& buf, uint64_t seed);
void renderSplash(std::vector<float>& buf, uint64_t seed);
void renderBlink(std::vector<float>& buf, uint64_t seed);

} // namespace Audio
