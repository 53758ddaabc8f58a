#pragma once
// The fixed ring of 42 squares. Square 41 is followed by square 0; square 11 is the start.
#include "foundation/Common.h"

class Board {
public:
    static constexpr unsigned int SQUARE_COUNT = 42;

    Board();

    Common::Color getColor(unsigned int square) const;
    bool isPrize(unsigned int square) const;
    bool isStart(unsigned int square) const;

    static unsigned int getStartPosition() { return 11; }

    // The star square of a category (blue 0, yellow 8, green 19, pink 24, orange 31, brown 36).
    static unsigned int prizeSquare(Common::Color color);

private:
    struct Square {
        Common::Color color;
        bool prize;
        bool start;
    };
    Square squares_[SQUARE_COUNT];
};
