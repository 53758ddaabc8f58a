// Whole games on the game screen, played through clicks and keys on the headless director.
#include "GameFixture.h"

#include "rules/GameSaves.h"

namespace {
// One run of the whole-game test: level goes to startOnePlayer(), keys selects keyboard play
// instead of clicks, and name becomes the suffix of the test's name.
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

    // ASSERT stops the test if the game never ends, since the checks below need a finished game.
    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
    if (getenv("SCENARIO_TRACE"))
        for (const Posted& p : events->log) printf("%llu %s %s\n", (unsigned long long)p.frame, Common::eventName(p.event), p.name.c_str());
    EXPECT_TRUE(board()->isStartPanelDone());
    EXPECT_EQ(events->count(Common::EVENT_GAME_WON), 1u);
    // Each of the two rolled once in the roll-off.
    const auto rolls = events->frames(Common::EVENT_DICE_ROLLED);
    // Two is a lower bound: ties or later turns can add rolls, but fewer would mean a player
    // skipped the roll-off.
    ASSERT_GE(rolls.size(), 2u);
    EXPECT_FALSE(GameSaves::getInstance()->isSaveAvailable(false)) << "a won game leaves no save";

    // The winner shows for 4 s; player one then gets the results panel.
    const uint64_t won = events->frames(Common::EVENT_GAME_WON).front();
    // At 60 frames a second this is 241 frames, one past the 4 s.
    tick(4 * 60 + 1);
    // A lap win leaves the pin with five stars, so hasEveryPrize() alone would miss it; the
    // current player's name covers that case.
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
}

// The lambda names the runs, such as PlaysFromTheRollOffToTheEnd/Culto. Culto is the run that
// plays with keys.
INSTANTIATE_TEST_SUITE_P(Levels, OnePlayerGameTest,
                         ::testing::Values(LevelCase{Common::GAME_LEVEL_ASTUTO, "Astuto", false},
                                           LevelCase{Common::GAME_LEVEL_CULTO, "Culto", true},
                                           LevelCase{Common::GAME_LEVEL_SABIO, "Sabio", false}),
                         [](const auto& p) { return std::string(p.param.name); });
