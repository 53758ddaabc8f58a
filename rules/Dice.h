#pragma once
// The six-sided die, drawn from lrand48 so that one seed replays a whole game.

class Dice {
public:
    Dice() = default;

    void roll();
    unsigned int getValue() const { return value_; }
    // Installs a value rolled elsewhere (an online opponent's roll).
    void setValue(unsigned int value) { value_ = value; }

    // Rolls counted in the starting roll-off of the current game.
    unsigned int getRolls() const { return rolls_; }
    void incRolls() { ++rolls_; }

private:
    unsigned int value_ = 0;
    unsigned int rolls_ = 0;
};
