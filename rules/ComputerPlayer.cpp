/*
 * Makes a computer player's choices without keeping state of its own: lookups by level, draws from
 * lrand48, and a lowest-bit search over colour masks.
 */
#include "rules/ComputerPlayer.h"

#include <cstdlib>
#include <initializer_list>

namespace ComputerPlayer {

float levelProbability(Common::GameLevel level) {
    switch (level) {
    case Common::GAME_LEVEL_CULTO: return 0.5f;
    case Common::GAME_LEVEL_SABIO: return 0.75f;
    default: return 0.35f;
    }
}

const char* levelName(Common::GameLevel level) {
    switch (level) {
    case Common::GAME_LEVEL_CULTO: return "Culto";
    case Common::GAME_LEVEL_SABIO: return "Sabio";
    default: return "Astuto";
    }
}

bool isRight(float probability) {
    const float u = static_cast<float>(lrand48()) * (1.0f / 2147483648.0f);
    return probability > u;
}

unsigned int answerIndex(unsigned int rightAnswer, unsigned int answerCount, bool right) {
    if (right || answerCount == 0) return rightAnswer;
    // With four answers, a right answer at 3 wraps to 0.
    return (rightAnswer + 1) % answerCount;
}

Common::Color chooseCategory() { return static_cast<Common::Color>(lrand48() % 6); }

Common::Color selectColor(unsigned int colors, unsigned int preferred) {
    // The sets are searched in order, so preferred wins even over a lower colour in colors: colors
    // 0b0011 with preferred 0b0010 gives colour 1, not 0.
    for (unsigned int set : {preferred, colors})
        for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
            if (set & (1u << c)) return static_cast<Common::Color>(c);
    return Common::COLOR_GREY;
}

} // namespace ComputerPlayer
