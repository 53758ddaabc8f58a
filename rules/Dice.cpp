/*
 * Rolls the die by mapping an lrand48 draw onto 1 to 6.
 */
#include "rules/Dice.h"

#include <cstdlib>

void Dice::roll() { value_ = static_cast<unsigned int>(lrand48() % 6 + 1); }
