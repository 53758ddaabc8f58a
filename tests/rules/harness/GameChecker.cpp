#include "rules/harness/GameChecker.h"

#include <bit>

#include "account/Coins.h"
#include "rules/Game.h"

namespace {
template <typename T>
const T* get(const std::map<std::string, const void*>& p, const char* key) {
    auto it = p.find(key);
    return it == p.end() ? nullptr : static_cast<const T*>(it->second);
}
std::string text(const std::map<std::string, const void*>& p, const char* key) {
    const char* s = get<char>(p, key);
    return s ? s : "";
}
} // namespace

void GameChecker::fail(const std::string& what) {
    if (problem_.empty()) problem_ = what;
}

void GameChecker::check(Common::Event event, const std::map<std::string, const void*>& payload) {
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
        unsigned int& won = won_[p->getName()];
        if (pin.wonPrizes() < won) fail(p->getName() + ": stars won dropped" + at);
        won = pin.wonPrizes();
    }
    if (game_->getLapRemainder() > 6) fail("lap remainder beyond a die roll" + at);

    switch (event) {
    case Common::EVENT_PRIZE_WON:
        if (text(payload, "name") == one) coins_ += 4;
        break;
    case Common::EVENT_ANSWER_RIGHT:
        if (game_->getCurrentPlayer() == one) coins_ += 1;
        break;
    case Common::EVENT_LAP_PRIZE_WON:
        if (text(payload, "name") == one) coins_ += 3;
        break;
    case Common::EVENT_PRIZE_ROBBED:
        if (game_->getCurrentPlayer() == one) coins_ += get<char>(payload, "to") ? 5 : 2;
        break;
    case Common::EVENT_GAME_WON: {
        const bool isOne = *get<bool>(payload, "isPlayerOne");
        const bool byLap = get<unsigned int>(payload, "colors") != nullptr;
        coins_ += byLap ? (isOne ? 13 : 5) : (isOne ? 10 : 5);
        const std::string name = text(payload, "name");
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
            const unsigned int missing = Common::ALL_COLORS_MASK & ~pin.prizeMask();
            if (pin.getPrizeCount() != 5 || *get<unsigned int>(payload, "colors") != missing)
                fail(name + " won by a lap without holding five stars");
            if (pin.getPosition() != Board::getStartPosition()) fail(name + " won by a lap off the start square");
        } else if (!pin.hasEveryPrize()) {
            fail(name + " won without six stars");
        }
        const PlayerPin& onePin = players[0]->getPin();
        if (*get<unsigned int>(payload, "stolenCount") != onePin.wonStolenPrizes() ||
            *get<unsigned int>(payload, "answerCount") != players[0]->getRightAnswers() ||
            *get<unsigned int>(payload, "wonCount") != onePin.wonPrizes() + (byLap && isOne ? 1 : 0))
            fail("player one's counts in EVENT_GAME_WON are wrong");
        break;
    }
    case Common::EVENT_TURN_STARTED:
        for (const auto& p : players)
            if (p->getPin().hasEveryPrize()) fail(p->getName() + " holds six stars and the game goes on");
        break;
    default: break;
    }
    if (event != Common::EVENT_VC_CHANGED && Common::getUserU64("VirtualCurrency", 0) != coins_)
        fail("coins " + std::to_string(Common::getUserU64("VirtualCurrency", 0)) + ", expected " +
             std::to_string(coins_) + at);
}
