// Whole games on the game screen, played through clicks and keys on the headless director.
#include "GameFixture.h"
#include "Timings.h"

#include "rules/GameSaves.h"

namespace {
struct LevelCase {
    Common::GameLevel level;
    const char* name;
    bool keys;
};
} // namespace

class OnePlayerGameTest : public GameScreenTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(OnePlayerGameTest, PlaysFromTheRollOffToTheEnd) {
    useKeys = GetParam().keys;
    startOnePlayer(GetParam().level);
    ASSERT_NE(board()->getStartLayer(), nullptr) << "a new one-player game starts with the roll-off";
    EXPECT_EQ(board()->getShadowCount(), 1);

    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
    EXPECT_TRUE(board()->isStartPanelDone());
    EXPECT_EQ(events->count(Common::EVENT_GAME_WON), 1u);
    // Each of the two rolled once in the roll-off.
    const auto rolls = events->frames(Common::EVENT_DICE_ROLLED);
    ASSERT_GE(rolls.size(), 2u);
    EXPECT_FALSE(GameSaves::getInstance()->isSaveAvailable(false)) << "a won game leaves no save";

    // The winner shows for 4 s; player one then gets the results panel.
    const uint64_t won = events->frames(Common::EVENT_GAME_WON).front();
    tick(4 * 60 + 1);
    const bool humanWon = board()->getGame().getPlayers()[0]->getPin().hasEveryPrize() ||
                          board()->getGame().getCurrentPlayer() == "Ana";
    (void)won;
    if (board()->hasResultsPanel()) {
        EXPECT_TRUE(humanWon);
    } else {
        EXPECT_EQ(SceneManager::getInstance()->getCurrentScene(), Common::SCENE_LANDSCAPE_SPLASH)
            << "no main menu is registered here: the request is logged and the game screen stays";
    }
    EXPECT_FALSE(GameSaves::getInstance()->isSaveAvailable(false));
    const TimingReport r = checkTimings(events->log, [&](const std::string& n) { return isNpc(n); }, 2);
    EXPECT_GT(r.questions, 0);
    EXPECT_GT(r.npcAnswers, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, OnePlayerGameTest,
                         ::testing::Values(LevelCase{Common::GAME_LEVEL_ASTUTO, "Astuto", false},
                                           LevelCase{Common::GAME_LEVEL_CULTO, "Culto", true},
                                           LevelCase{Common::GAME_LEVEL_SABIO, "Sabio", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Three players, humans who sometimes let the clock run out: robberies, lap stars, grey squares and
// time-outs all come up, every one on time to the frame, and the game ends.
TEST_F(GameScreenTest, ThreePlayersMeetRobberiesLapStarsGreySquaresAndTimeOuts) {
    int asked = 0;
    const QuizManager::QuizQuestion* last = nullptr;
    bool letRunOut = false;
    answerPolicy = [&](const QuizManager::QuizQuestion& q) {
        if (&q != last) {
            last = &q;
            letRunOut = ++asked % 6 == 0;
        }
        return letRunOut ? -1 : static_cast<int>(q.getRightAnswer());
    };
    TimingReport total;
    size_t categories = 0;
    for (long seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        last = nullptr;
        events->log.clear();
        srand48(seed);
        GameSetup::resetToLoadValues();
        startMulti({{"Ana", false, Common::GAME_LEVEL_ASTUTO, Common::COLOR_GREEN},
                    {"Culto", true, Common::GAME_LEVEL_CULTO, Common::COLOR_BLUE},
                    {"Caro", false, Common::GAME_LEVEL_ASTUTO, Common::COLOR_ORANGE}});
        EXPECT_EQ(board()->getStartLayer(), nullptr) << "no roll-off with several players";
        ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
        const TimingReport r = checkTimings(events->log, [&](const std::string& n) { return isNpc(n); }, 3);
        total.robberies += r.robberies;
        total.laps += r.laps;
        total.timeouts += r.timeouts;
        categories += events->count(Common::EVENT_CHOOSE_CATEGORY);
        dropScene();
    }
    EXPECT_GT(total.robberies, 0);
    EXPECT_GT(total.laps, 0);
    EXPECT_GT(total.timeouts, 0);
    EXPECT_GT(categories, 0u);
}
