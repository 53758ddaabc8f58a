#pragma once
// Checks the rules' invariants after every announcement of a game: star counts match the star flags,
// stars ever won never drop, coins follow the coin table, and the winner holds six stars or won by a
// lap with five. Records the first broken invariant.
#include <map>
#include <string>

#include "foundation/Common.h"
#include "foundation/EventManager.h"

class Game;

class GameChecker {
public:
    explicit GameChecker(const Game* game) : game_(game) {}
    // After a saved game was loaded into a fresh Game.
    void follow(const Game* game) { game_ = game; }
    void check(Common::Event event, const EventPayload& payload);

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    unsigned long long expectedCoins() const { return coins_; }

private:
    void fail(const std::string& what);

    const Game* game_;
    std::map<std::string, unsigned int> won_;
    unsigned long long coins_ = 0;
    std::string problem_;
};
