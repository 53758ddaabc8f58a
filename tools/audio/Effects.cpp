/*
 * Renders a sound effect by name. The name selects a recipe function from a table and also seeds
 * its random numbers, so the same name gets the same seed each time. The recipe mixes into a
 * silent buffer of the requested length, and finishEffect then sets the level and fades the ends.
 * Bad lengths and unknown names are logged and leave out untouched.
 */
#include "tools/audio/Effects.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "tools/audio/Dsp.h"

namespace Audio {

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

const std::vector<EffectEntry>& effectRecipes() {
    static const std::vector<EffectEntry> recipes = {
        {"dice", renderDice},           {"star", renderStar},       {"npc_star", renderNpcStar},
        {"game_won", renderGameWon},    {"star_sparkle", renderStarSparkle},
        {"right", renderRight},         {"wrong", renderWrong},     {"ticking", renderTicking},
        {"time_up", renderTimeUp},      {"option", renderOption},   {"splash", renderSplash},
        {"blink", renderBlink},
    };
    return recipes;
}

namespace {

// A fixed seed per recipe name (FNV-1a), so each recipe has its own random numbers.
uint64_t seedOf(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

bool renderEffect(const std::string& recipe, double seconds, Sound& out) {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(seconds >= 0.02 && seconds <= 30.0)) {
        Log::print("effect %s: length %.3f s is outside 0.02..30 s", recipe.c_str(), seconds);
        return false;
    }
    for (const EffectEntry& e : effectRecipes()) {
        if (recipe != e.name) continue;
        out = silence(seconds);
        e.render(out.left, seedOf(recipe));
        // Short sounds get shorter fades so their attack survives.
        const double fadeOutSeconds = std::min(0.03, seconds * 0.2);
        // The fade-out is a fifth of the length up to 30 ms: a 0.05 s sound gets 10 ms, and from
        // 0.15 s on it stays at 30 ms.
        finishEffect(out, EFFECT_LOUDNESS_DB, EFFECT_CEILING_DB, 0.0005, fadeOutSeconds);
        return true;
    }
    Log::print("effect recipe \"%s\" is unknown", recipe.c_str());
    return false;
}

} // namespace Audio
