// Whole games through the event bus alone, with a screen stand-in answering every announcement:
// one-player games with the roll-off and games of two to six players, for many seeds, checking the
// invariants after every event; and games saved and resumed at random turn starts and moves, which
// must end exactly as the same game played straight through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "account/Coins.h"
#include "rules/Game.h"
#include "rules/GameDriver.h"
#include "rules/GamePayload.h"
#include "rules/SavedGame.h"
#include "rules/harness/GameChecker.h"
#include "rules/harness/QuestionFixture.h"

namespace {
using Seat = GameDriver::Seat;

struct Table {
    const char* what;
    bool multi;
    std::vector<Seat> seats;
};

std::vector<Table> tables() {
    using Common::GameLevel;
    auto seat = [](const char* n, int c, bool npc, int level = 0) {
        return Seat{n, static_cast<Common::Color>(c), npc, static_cast<GameLevel>(level)};
    };
    return {
        {"one player against Astuto", false, {seat("Ana", 0, false), seat("Astuto", 1, true, 0)}},
        {"one player against Culto", false, {seat("Ana", 2, false), seat("Culto", 3, true, 1)}},
        {"one player against Sabio", false, {seat("Ana", 4, false), seat("Sabio", 5, true, 2)}},
        {"two humans", true, {seat("Ana", 0, false), seat("Beto", 1, false)}},
        {"three mixed", true, {seat("Ana", 0, false), seat("Culto", 1, true, 1), seat("Caro", 2, false)}},
        {"four computers", true,
         {seat("Astuto", 0, true, 0), seat("Culto", 1, true, 1), seat("Sabio", 2, true, 2), seat("Otro", 3, true, 1)}},
        {"five mixed", true,
         {seat("Ana", 0, false), seat("Beto", 1, true, 2), seat("Caro", 2, false), seat("Dani", 3, true, 0),
          seat("Eva", 4, false)}},
        {"six mixed", true,
         {seat("Ana", 5, false), seat("Beto", 4, true, 1), seat("Caro", 3, true, 2), seat("Dani", 2, false),
          seat("Eva", 1, true, 0), seat("Fede", 0, false)}},
    };
}

// What one game left behind, to compare a straight game with a resumed one.
struct Outcome {
    bool won = false;
    std::string winner, problem;
    std::vector<std::string> trace;
    std::vector<uint8_t> finalState;
    unsigned long long coins = 0, started = 0;
    std::string ratio;
    int reloads = 0;
};

std::string describe(Common::Event e, const EventPayload& p) {
    std::string line = Common::eventName(e);
    if (const char* name = Payload::find(p, Payload::NAME)) line += std::string(" ") + name;
    for (Payload::Key<unsigned int> key :
         {Payload::NUMBER, Payload::COUNT, Payload::FROM_SQUARE, Payload::COLORS, Payload::MISSING_COLORS}) {
        const unsigned int* value = Payload::find(p, key);
        if (value && e != Common::EVENT_PRIZE_ROBBED) line += std::string(" ") + key.name + "=" + std::to_string(*value);
    }
    if (const auto* color = Payload::find(p, Payload::COLOR)) line += " color=" + std::to_string(*color);
    if (const auto* question = Payload::find(p, Payload::QUESTION)) {
        line += " q=" + std::to_string(question->getColor()) + "/" + std::to_string(question->getQuestionPrio()) +
                "/" + std::to_string(question->getQuestionId());
    }
    return line;
}

// Plays one game to its end. With reloadChance > 0 the game is saved at random turn starts and moves
// and resumed from the slot into a fresh Game and a freshly loaded question bank.
Outcome play(const Table& setup, long seed, double reloadChance) {
    srand48(seed);
    Outcome out;
    std::mt19937 saveRng(static_cast<uint32_t>(seed) * 7919u);
    GameDriver driver(static_cast<uint32_t>(seed));
    auto game = std::make_unique<Game>();
    game->isMultiPlayer(setup.multi);
    GameChecker checker(game.get());
    bool loading = false, reloadPending = false;

    driver.observer = [&](Common::Event e, const EventPayload& p) {
        checker.check(e, p);
        // Loading re-announces the players, their stars and the turn; what follows is new play.
        if (loading && (e == Common::EVENT_PLAYER_ADDED || e == Common::EVENT_PRIZE_RESTORED ||
                        e == Common::EVENT_TURN_STARTED))
            return;
        out.trace.push_back(describe(e, p));
        if (loading) return;
        const bool savePoint = (e == Common::EVENT_TURN_STARTED && game->didGameStart()) || e == Common::EVENT_PIN_MOVED;
        if (savePoint && reloadChance > 0 && std::uniform_real_distribution<double>(0, 1)(saveRng) < reloadChance) {
            SavedGame::Header header;
            header.packs = SavedGame::packsInUse();
            header.firstPanel = 0;
            header.secondPanel = 1;
            for (const auto& player : game->getPlayers()) header.tokenPlayed.push_back(player->hasPlayed());
            reloadPending = SavedGame::save(setup.multi, header, *game);
        }
    };

    driver.startGame(setup.seats);
    for (size_t steps = 0; steps < 200000 && !driver.isWon(); ++steps) {
        if (reloadPending) {
            reloadPending = false;
            ++out.reloads;
            driver.reset();
            game = std::make_unique<Game>();
            checker.follow(game.get());
            QuizManager::resetForTests();
            bool flip = false;
            loading = true;
            const bool resumed = SavedGame::resume(setup.multi, *game, flip);
            loading = false;
            if (!resumed) {
                out.problem = "resume failed";
                break;
            }
        }
        if (!driver.step()) break;
    }
    out.won = driver.isWon();
    out.winner = driver.winner();
    if (out.problem.empty()) out.problem = checker.problem();
    Common::ByteBuffer state;
    game->dump(&state);
    out.finalState = state.data;
    out.coins = Common::getUserU64("VirtualCurrency", 0);
    out.started = Common::getUserU64("StartedGames", 0);
    out.ratio = Settings::getInstance()->getString("AnswerRatio", "");
    return out;
}

void freshGame(const std::vector<Fixture::Database>& dbs) {
    Fixture::freshState(dbs);
    SavedGame::loadRecordedPacks(SavedGame::packsInUse());
}
} // namespace

TEST(WholeGame, EveryGameRunsToAWinnerWithTheInvariantsHolding) {
    for (const Table& setup : tables()) {
        for (long seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(testing::Message() << setup.what << ", seed " << seed);
            freshGame({{"Questions", 6}, {"QuestionsFull", 2}});
            const Outcome out = play(setup, seed, 0.0);
            ASSERT_TRUE(out.won);
            ASSERT_EQ(out.problem, "");
            EXPECT_EQ(out.started, setup.multi ? 0u : 1u);
        }
    }
}

TEST(WholeGame, ResumedGamesEndExactlyAsStraightOnes) {
    // Enough questions that no colour is used up within a game, so the same draws name the same questions.
    const std::vector<Fixture::Database> dbs = {{"Questions", 40}, {"QuestionsFull", 10}, {"QuestionsCine", 5}};
    int reloads = 0;
    for (const Table& setup : tables()) {
        for (long seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << setup.what << ", seed " << seed);
            freshGame(dbs);
            Common::Pack(7).isSelected(true); // the recorded pack list is not empty
            SavedGame::loadRecordedPacks(SavedGame::packsInUse());
            const Outcome straight = play(setup, seed, 0.0);
            freshGame(dbs);
            Common::Pack(7).isSelected(true);
            SavedGame::loadRecordedPacks(SavedGame::packsInUse());
            const Outcome resumed = play(setup, seed, 0.3);
            ASSERT_TRUE(straight.won);
            ASSERT_EQ(resumed.problem, "");
            EXPECT_EQ(resumed.trace, straight.trace);
            EXPECT_EQ(resumed.winner, straight.winner);
            EXPECT_EQ(resumed.finalState, straight.finalState);
            EXPECT_EQ(resumed.coins, straight.coins);
            EXPECT_EQ(resumed.started, straight.started);
            EXPECT_EQ(resumed.ratio, straight.ratio);
            reloads += resumed.reloads;
        }
    }
    EXPECT_GT(reloads, 100);
}
