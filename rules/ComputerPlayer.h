#pragma once
// How a computer opponent plays: its chance of a right answer, the answer it gives, and its category
// and star choices. The screens stage these decisions; every draw comes from lrand48 so one seed
// replays a whole game.
#include "foundation/Common.h"

namespace ComputerPlayer {

// Right-answer probability of a level (0.35, 0.5, 0.75); unknown levels count as the weakest.
float levelProbability(Common::GameLevel level);
// The level's display name, also the computer player's name ("Astuto", "Culto", "Sabio").
const char* levelName(Common::GameLevel level);

// One draw: true when the probability is greater than u in [0, 1) taken from lrand48.
bool isRight(float probability);
// The right answer when right, otherwise the one after it (modulo the answer count).
unsigned int answerIndex(unsigned int rightAnswer, unsigned int answerCount, bool right);

// Any of the six categories, for a grey square.
Common::Color chooseCategory();
// The lowest colour of `preferred`, else the lowest of `colors`; COLOR_GREY when both are empty.
Common::Color selectColor(unsigned int colors, unsigned int preferred);
// Lap star: the lowest colour it lacks.
inline Common::Color chooseLapPrize(unsigned int colors) { return selectColor(colors, 0); }
// Robbery: the lowest colour it lacks, else the lowest colour offered.
inline Common::Color chooseRobbery(unsigned int colors, unsigned int missingColors) {
    return selectColor(colors, missingColors);
}

} // namespace ComputerPlayer
