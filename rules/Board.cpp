/*
 * Builds the fixed ring from two constant tables, square colours in ring order and star squares
 * indexed by colour, and answers lookups from them.
 */
#include "rules/Board.h"

namespace {
using Common::Color;
constexpr Color G = Common::COLOR_GREEN, Y = Common::COLOR_YELLOW, B = Common::COLOR_BLUE,
                P = Common::COLOR_PINK, R = Common::COLOR_BROWN, O = Common::COLOR_ORANGE,
                X = Common::COLOR_GREY;

constexpr Color COLORS[Board::SQUARE_COUNT] = {
    B, Y, G, X, B, P, R, X, Y, G, O, X, G, Y,  // 0-13
    B, P, R, O, X, G, B, Y, O, R, P, B, Y, G,  // 14-27
    X, P, R, O, G, Y, B, P, R, O, X, O, R, P,  // 28-41
};
// Each entry must be a square of its own category's colour (19 is G, 8 is Y, 0 is B): Game::answer
// awards the star of the question's colour, which normally comes from the square.
constexpr unsigned int PRIZE_SQUARES[Common::CATEGORY_COUNT] = {19, 8, 0, 24, 36, 31}; // by colour
} // namespace

Board::Board() {
    for (unsigned int i = 0; i < SQUARE_COUNT; ++i) squares_[i] = Square{COLORS[i], false, i == getStartPosition()};
    for (unsigned int square : PRIZE_SQUARES) squares_[square].prize = true;
}

// Squares outside the ring are folded back onto it: callers pass 0-41, and a bad index must not read
// past the table.
Common::Color Board::getColor(unsigned int square) const { return squares_[square % SQUARE_COUNT].color; }
bool Board::isPrize(unsigned int square) const { return squares_[square % SQUARE_COUNT].prize; }
bool Board::isStart(unsigned int square) const { return squares_[square % SQUARE_COUNT].start; }

unsigned int Board::prizeSquare(Common::Color color) {
    // Anything that is not a category yields the start square instead of indexing the table.
    return Common::isCategory(color) ? PRIZE_SQUARES[color] : getStartPosition();
}
