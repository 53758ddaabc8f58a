/*
 * Checks the table of screens and how the manager goes from one to the next. Tests register
 * builders by id, call showScene and tick frames, then compare the director's running scene with
 * the address that the builder noted in built. The manager's current id changes at the call,
 * whereas the running scene follows with the ticks. Registered builders outlast a single test, so
 * the fixture clears them before and after. The one-player settings are checked on their own at
 * the end.
 */
#include <map>

#include "engine/core/Transition.h"
#include "foundation/Layout.h"
#include "foundation/ShellFixture.h"

namespace {

class SceneManagerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Starts each test without any builder, so a screen can be shown only if the test provides
        // it.
        for (int id = 0; id <= 13; ++id) SceneManager::unregisterScreen(static_cast<Common::SceneId>(id));
    }
    void TearDown() override {
        // Builders made by provide capture this, so none may outlive the fixture.
        for (int id = 0; id <= 13; ++id) SceneManager::unregisterScreen(static_cast<Common::SceneId>(id));
        ShellTest::TearDown();
    }
    // Registers a screen that records the scenes it builds.
    void provide(Common::SceneId id) {
        SceneManager::registerScreen(id, [this, id] {
            RefPtr<Scene> s = Scene::create();
            // Only the address is kept, not a reference. Once the screen has been replaced it may
            // point to a freed scene, so use it for comparing and not for access.
            built[id] = s.get();
            return s;
        });
    }
    // Holds the latest scene built for each id; a missing key means that the builder has not run
    // since the entry was last erased.
    std::map<int, Scene*> built;
};

TEST_F(SceneManagerTest, TableHasEveryScreenIdAndNothingElse) {
    // The ids have a gap at 5. The loop runs from -1 to 14, so it meets the gap and both sides
    // outside the table.
    const std::map<int, const char*> table{
        {0, "SCENE_LANDSCAPE_SPLASH"}, {1, "SCENE_SPLASH"}, {2, "SCENE_GAME"},  {3, "SCENE_MAIN_MENU"},
        {4, "SCENE_PLAYER_NAME"},      {6, "SCENE_OPTIONS"}, {7, "SCENE_PACKS"}, {8, "SCENE_NUMBER_PLAYERS"},
        {9, "SCENE_PROMO"},            {10, "SCENE_MODE_MENU"}, {11, "SCENE_ONLINE_MENU"}, {12, "SCENE_LOGIN"}};
    for (int id = -1; id <= 14; ++id) {
        SCOPED_TRACE(id);
        auto it = table.find(id);
        EXPECT_EQ(SceneManager::isTableId(id), it != table.end());
        if (it != table.end()) {
            EXPECT_STREQ(SceneManager::sceneName(id), it->second);
            EXPECT_TRUE(SceneManager::registerScreen(static_cast<Common::SceneId>(id), [] { return Scene::create(); }));
        } else {
            EXPECT_FALSE(SceneManager::registerScreen(static_cast<Common::SceneId>(id), [] { return Scene::create(); }));
        }
    }
}

TEST_F(SceneManagerTest, IdsWithoutAScreenLogOneLineAndLeaveTheRunningScreen) {
    provide(Common::SCENE_GAME);
    SceneManager* sm = SceneManager::getInstance();
    sm->showScene(Common::SCENE_GAME, false);
    tick();
    Scene* game = running();
    ASSERT_EQ(game, built[Common::SCENE_GAME]);

    // 5, 13, 99 and -1 are not in the table. The other two are, but SetUp removed their builders
    // and only the game was provided.
    for (int id : {5, 13, 99, -1, static_cast<int>(Common::SCENE_OPTIONS), static_cast<int>(Common::SCENE_MAIN_MENU)}) {
        SCOPED_TRACE(id);
        Log::Capture log;
        sm->showScene(static_cast<Common::SceneId>(id), true);
        // 40 frames outlast the 30 of a half-second fade, so a transition started by mistake would
        // have finished and shown another scene.
        tick(40);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(running(), game);
        EXPECT_EQ(sm->getCurrentScene(), Common::SCENE_GAME);
    }
    // A screen that cannot be built is ignored the same way.
    SceneManager::registerScreen(Common::SCENE_OPTIONS, [] { return RefPtr<Scene>(); });
    Log::Capture log;
    sm->showScene(Common::SCENE_OPTIONS, false);
    tick();
    // Here a builder exists but returns an empty reference, so the failure shows only once it has
    // been called.
    EXPECT_TRUE(log.contains("SCENE_OPTIONS could not be built"));
    EXPECT_EQ(running(), game);
}

TEST_F(SceneManagerTest, FirstScreenStartsAtOnceAndLaterFadesTakeHalfASecond) {
    provide(Common::SCENE_LANDSCAPE_SPLASH);
    provide(Common::SCENE_SPLASH);
    provide(Common::SCENE_MODE_MENU);
    SceneManager* sm = SceneManager::getInstance();
    EXPECT_FALSE(sm->isSceneRunning());
    // A fade is requested, but there is no earlier scene to fade from.
    sm->showScene(Common::SCENE_LANDSCAPE_SPLASH, true);
    EXPECT_TRUE(sm->isSceneRunning());
    tick();
    EXPECT_EQ(running(), built[Common::SCENE_LANDSCAPE_SPLASH]); // no transition for the first one

    sm->showScene(Common::SCENE_SPLASH, true);
    // The id is already the new one, before a single frame of the fade has run.
    EXPECT_EQ(sm->getCurrentScene(), Common::SCENE_SPLASH);
    tick();
    ASSERT_TRUE(running()->isTransition());
    // The fade lasts 0.5 s, which is 30 frames. The tick above put the transition on stage, 29
    // more leave it running and the next one ends it.
    tick(FrameClock::framesFor(SceneManager::FADE_SECONDS) - 1);
    EXPECT_TRUE(running()->isTransition());
    tick();
    EXPECT_EQ(running(), built[Common::SCENE_SPLASH]);

    sm->showScene(Common::SCENE_MODE_MENU, false);
    tick();
    EXPECT_EQ(running(), built[Common::SCENE_MODE_MENU]);
    EXPECT_EQ(sm->getCurrentScene(), Common::SCENE_MODE_MENU);
}

TEST_F(SceneManagerTest, MainMenuHookRunsBeforeEveryEntryAndKnowsTheFirstOneAfterTheSplash) {
    provide(Common::SCENE_SPLASH);
    provide(Common::SCENE_MAIN_MENU);
    provide(Common::SCENE_OPTIONS);
    SceneManager* sm = SceneManager::getInstance();
    std::vector<bool> calls;
    sm->setMainMenuHook([&](bool first) {
        calls.push_back(first);
        // Runs at both entries, so the menu must be missing from built each time.
        EXPECT_EQ(built.count(Common::SCENE_MAIN_MENU), 0u); // before the menu is built
    });
    sm->showScene(Common::SCENE_SPLASH, false);
    sm->showScene(Common::SCENE_MAIN_MENU, true);
    // Forgets the first menu; otherwise the hook's check would fail at the second entry even if
    // the order were right.
    built.erase(Common::SCENE_MAIN_MENU);
    sm->showScene(Common::SCENE_OPTIONS, true);
    sm->showScene(Common::SCENE_MAIN_MENU, true);
    // The first entry came straight from the splash, the second from the options.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// The first entry after either splash counts (a skip cuts from the first splash straight to the
// menu); a main menu shown first of all, or reached from another screen, does not.
TEST_F(SceneManagerTest, MainMenuHookSeesTheFirstEntryFromEitherSplash) {
    struct Case {
        std::vector<Common::SceneId> before;
        bool first;
    };
    const Case cases[] = {
        {{Common::SCENE_LANDSCAPE_SPLASH}, true},
        {{Common::SCENE_LANDSCAPE_SPLASH, Common::SCENE_SPLASH}, true},
        {{}, false},
        {{Common::SCENE_LANDSCAPE_SPLASH, Common::SCENE_OPTIONS}, false},
    };
    for (const Case& c : cases) {
        // What the hook is told depends on the screens shown before, so each case needs a fresh
        // manager. The director is reset as well, and its frame size is set again before the
        // manager is fetched.
        SceneManager::resetForTests();
        Director::getInstance()->reset();
        Director::getInstance()->setFrameSize(960, 640);
        for (Common::SceneId id : {Common::SCENE_LANDSCAPE_SPLASH, Common::SCENE_SPLASH, Common::SCENE_MAIN_MENU,
                                   Common::SCENE_OPTIONS})
            provide(id);
        SceneManager* sm = SceneManager::getInstance();
        std::vector<bool> calls;
        sm->setMainMenuHook([&](bool first) { calls.push_back(first); });
        // No ticks are needed in between, because the manager goes by its own current id, which
        // changes at each call.
        for (Common::SceneId id : c.before) sm->showScene(id, false);
        sm->showScene(Common::SCENE_MAIN_MENU, false);
        EXPECT_EQ(calls, std::vector<bool>{c.first}) << "after " << c.before.size() << " screens";
    }
}

TEST_F(SceneManagerTest, SetUpComputesTheLayoutForTheWindowAndSixtyFramesASecond) {
    Director::getInstance()->setFrameSize(1920, 1280);
    // Called for its effect alone: setting up the manager computes the layout, so the frame size
    // has to be set first. 1920 by 1280 is twice the 960 by 640 used above, hence a scale of 2.
    SceneManager::getInstance();
    EXPECT_FLOAT_EQ(Common::SPRITE_SCALE, 2.0f);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), static_cast<double>(FrameClock::TICK_SECONDS));
}

TEST_F(SceneManagerTest, PauseStopsTheFrameLoopAndQuitEndsTheDirector) {
    provide(Common::SCENE_GAME);
    SceneManager* sm = SceneManager::getInstance();
    sm->showScene(Common::SCENE_GAME, false);
    tick();
    uint64_t frames = Director::getInstance()->getTotalFrames();
    sm->pause();
    tick(10);
    // Ten ticks while paused add no frame. After resume one tick adds exactly one, so the missed
    // ones are not made up.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
    sm->resume();
    tick();
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 1);
    sm->quit();
    tick();
    EXPECT_TRUE(Director::getInstance()->hasEnded());
}

TEST_F(SceneManagerTest, OnePlayerSetupMatchesThePlayerSetupScreen) {
    // Both flags start as true, so the checks below can see them being cleared.
    GameSetup::isMultiPlayer = GameSetup::isGameLoaded = true;
    GameSetup::setOnePlayerGame("JUGADOR 1", Common::GAME_LEVEL_CULTO, Common::COLOR_ORANGE);
    EXPECT_FALSE(GameSetup::isMultiPlayer);
    EXPECT_FALSE(GameSetup::isGameLoaded);
    // The human player takes place 0 and the computer player place 1, named after its level.
    EXPECT_EQ(GameSetup::playerSettingsCount, 2);
    EXPECT_EQ(GameSetup::playerSettings[0].name, "JUGADOR 1");
    EXPECT_FALSE(GameSetup::playerSettings[0].npc);
    EXPECT_EQ(GameSetup::playerSettings[1].name, "Culto");
    EXPECT_TRUE(GameSetup::playerSettings[1].npc);
    EXPECT_EQ(GameSetup::playerSettings[1].npcLevel, Common::GAME_LEVEL_CULTO);
    EXPECT_EQ(GameSetup::playerSettings[1].color, Common::COLOR_GREEN); // the colour after orange
}

} // namespace
