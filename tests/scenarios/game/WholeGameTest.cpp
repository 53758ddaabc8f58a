// Whole games on the game screen, played through clicks and keys on the headless director.
#include "GameFixture.h"
#include "Timings.h"

#include "rules/GameSaves.h"

namespace {
struct LevelCase {
    Common::GameLevel level;
    const char* name;
    bool keys;
    bool focusKeys = false; // Tab, arrows and Enter only
};
} // namespace

class OnePlayerGameTest : public GameScreenTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(OnePlayerGameTest, PlaysFromTheRollOffToTheEnd) {
    useKeys = GetParam().keys;
    useFocusKeys = GetParam().focusKeys;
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

    // The winner shows for 4 s; player one then gets the results panel, a computer winner none.
    std::string winner;
    for (const Posted& p : events->log)
        if (p.event == Common::EVENT_GAME_WON) winner = p.name;
    tick(4 * 60 + 1);
    EXPECT_EQ(board()->hasResultsPanel(), winner == "Ana") << winner;
    EXPECT_FALSE(GameSaves::getInstance()->isSaveAvailable(false));
    const TimingReport r = checkTimings(events->log, [&](const std::string& n) { return isNpc(n); }, 2);
    EXPECT_GT(r.questions, 0);
    EXPECT_GT(r.npcAnswers, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, OnePlayerGameTest,
                         ::testing::Values(LevelCase{Common::GAME_LEVEL_ASTUTO, "Astuto", false},
                                           LevelCase{Common::GAME_LEVEL_CULTO, "Culto", true},
                                           LevelCase{Common::GAME_LEVEL_SABIO, "Sabio", false},
                                           LevelCase{Common::GAME_LEVEL_CULTO, "CultoByFocusKeys", true, true}),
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

// A HiDPI window (two pixels per point) of another shape: the clicks at the layout's pixel places
// still hit the answers, the categories and the stars, and the game ends the same way.
TEST_F(GameScreenTest, AWholeGameOnAHiDpiWideWindow) {
    Director::getInstance()->setFrameSize(2560, 1440);
    Director::getInstance()->setContentScaleFactor(2);
    ASSERT_TRUE(Common::init(2560, 1440, 2));
    srand48(9);
    startOnePlayer(Common::GAME_LEVEL_CULTO);
    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
    EXPECT_GT(countFor(Common::EVENT_QUESTION_SHOWN, "Ana"), 0u);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_TIMEOUT), 0u) << "every click on an answer landed";
    checkTimings(events->log, [&](const std::string& n) { return isNpc(n); }, 2);
    Common::init(960, 640, 1);
}
