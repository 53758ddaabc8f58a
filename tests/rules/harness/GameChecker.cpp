/*
 * Recounts a game from outside and compares the result with what the game reports. check() reads
 * the players' pins, adds the coins player one should have earned to coins_, and passes a mismatch
 * to fail(). Expected coins build up from one announcement to the next, so check() must see them
 * all, once and in order. After a failure check() returns at once, which freezes the expected
 * values at that point.
 */
#include "rules/harness/GameChecker.h"

#include <bit>

#include "account/Coins.h"
#include "foundation/Payload.h"
#include "rules/Game.h"

namespace {
using Payload::find;
} // namespace

void GameChecker::fail(const std::string& what) {
    if (problem_.empty()) problem_ = what;
}

void GameChecker::check(Common::Event event, const EventPayload& payload) {
    if (!ok() || !game_) return;
    const auto& players = game_->getPlayers();
    if (players.empty()) return;
    const std::string one = players[0]->getName();
    const std::string at = std::string(" at ") + Common::eventName(event);

    for (const auto& p : players) {
        const PlayerPin& pin = p->getPin();
        if (pin.getPrizeCount() != static_cast<unsigned int>(std::popcount(pin.prizeMask())))
            fail(p->getName() + ": star count disagrees with the star flags" + at);
        if (pin.getPosition() >= Board::SQUARE_COUNT) fail(p->getName() + ": off the board" + at);
        // A name not seen before starts at 0, so its first check passes. Totals are kept by name
        // and survive follow(), so a loaded game may not fall below what was won before the save.
        unsigned int& won = won_[p->getName()];
        if (pin.wonPrizes() < won) fail(p->getName() + ": stars won dropped" + at);
        won = pin.wonPrizes();
    }
    if (game_->getLapRemainder() > 6) fail("lap remainder beyond a die roll" + at);

    switch (event) {
    case Common::EVENT_PRIZE_WON:
        if (Payload::textOr(payload, Payload::NAME) == one) coins_ += 4;
        break;
    case Common::EVENT_ANSWER_RIGHT:
        if (game_->getCurrentPlayer() == one) coins_ += 1;
        break;
    case Common::EVENT_LAP_PRIZE_WON:
        if (Payload::textOr(payload, Payload::NAME) == one) coins_ += 3;
        break;
    case Common::EVENT_PRIZE_ROBBED:
        if (game_->getCurrentPlayer() == one) coins_ += find(payload, Payload::TO_NAME) ? 5 : 2;
        break;
    case Common::EVENT_GAME_WON: {
        const bool isOne = Payload::valueOr(payload, Payload::IS_PLAYER_ONE, false);
        const bool byLap = find(payload, Payload::COLORS) != nullptr;
        // Player one earns 13 for a lap win and 10 for six stars; another player's win still
        // brings 5.
        coins_ += byLap ? (isOne ? 13 : 5) : (isOne ? 10 : 5);
        const std::string name = Payload::textOr(payload, Payload::NAME);
        const Player* winner = nullptr;
        for (const auto& p : players)
            if (p->getName() == name) winner = p.get();
        if (!winner) {
            fail("unknown winner " + name);
            break;
        }
        if (isOne != (name == one)) fail("isPlayerOne is wrong");
        const PlayerPin& pin = winner->getPin();
        if (byLap) {
            // Bit c stands for colour c: a winner lacking just colour 2 must announce 4. The final
            // star is not on the pin yet.
            const unsigned int missing = Common::ALL_COLORS_MASK & ~pin.prizeMask();
            if (pin.getPrizeCount() != 5 || *find(payload, Payload::COLORS) != missing)
                fail(name + " won by a lap without holding five stars");
            if (pin.getPosition() != Board::getStartPosition()) fail(name + " won by a lap off the start square");
        } else if (!pin.hasEveryPrize()) {
            fail(name + " won without six stars");
        }
        const PlayerPin& onePin = players[0]->getPin();
        // The counts describe player one whoever won. An absent count reads as ~0u and so fails
        // the comparison. In player one's lap win the final star is not counted on the pin yet: 5
        // there means 6 announced.
        if (Payload::valueOr(payload, Payload::STOLEN_COUNT, ~0u) != onePin.wonStolenPrizes() ||
            Payload::valueOr(payload, Payload::ANSWER_COUNT, ~0u) != players[0]->getRightAnswers() ||
            Payload::valueOr(payload, Payload::WON_COUNT, ~0u) != onePin.wonPrizes() + (byLap && isOne ? 1 : 0))
            fail("player one's counts in EVENT_GAME_WON are wrong");
        break;
    }
    case Common::EVENT_TURN_STARTED:
        for (const auto& p : players)
            if (p->getPin().hasEveryPrize()) fail(p->getName() + " holds six stars and the game goes on");
        break;
    default: break;
    }
    // The balance may run ahead of coins_ during EVENT_VC_CHANGED, as coins_ grows in the cases
    // above, under the event that earned the coins.
    if (event != Common::EVENT_VC_CHANGED && Common::getUserU64("VirtualCurrency", 0) != coins_)
        fail("coins " + std::to_string(Common::getUserU64("VirtualCurrency", 0)) + ", expected " +
             std::to_string(coins_) + at);
}
