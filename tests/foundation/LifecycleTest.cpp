/*
 * Checks how AppLifecycle turns window and application events into effects on the frame loop, the
 * audio hooks and its listeners. The fixture registers one screen, and hooks and listeners write
 * into one calls list, so their order can be compared. Tests launch the screen, tick frames,
 * report an event and then look at the director, the scene's actions or that list. Audio pause and
 * resume entries also note whether the director was animating, which shows on which side of the
 * hook the loop stops or starts.
 */
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "foundation/ShellFixture.h"

namespace {

class LifecycleTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SceneManager::registerScreen(Common::SCENE_GAME, [this] {
            // The fixture keeps its own reference, so tests can run actions on the very scene that
            // is shown.
            scene = Scene::create();
            return scene;
        });
        AppLifecycle::getInstance()->setAudioHooks({
            [this] { calls.push_back(std::string("audio pause, loop ") + (loopRuns() ? "on" : "off")); },
            [this] { calls.push_back(std::string("audio resume, loop ") + (loopRuns() ? "on" : "off")); },
            [this] { calls.push_back("audio shutdown"); },
        });
    }
    void TearDown() override {
        // The builder captures this, so it must be gone before the fixture is.
        SceneManager::unregisterScreen(Common::SCENE_GAME);
        scene = nullptr;
        ShellTest::TearDown();
    }
    static bool loopRuns() { return Director::getInstance()->isAnimating(); }

    struct Listener : AppLifecycle::Listener {
        // Must be set before the listener is added. It points to the fixture's list, which puts
        // listener and hook entries in one order.
        std::vector<std::string>* calls;
        void onFocusLost() override { calls->push_back("focus lost"); }
        void onEnterBackground() override { calls->push_back("background"); }
        void onEnterForeground() override { calls->push_back("foreground"); }
    };

    RefPtr<Scene> scene;
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, LaunchShowsTheFirstScreenOnce) {
    AppLifecycle* app = AppLifecycle::getInstance();
    EXPECT_TRUE(app->launch(Common::SCENE_GAME));
    tick();
    EXPECT_EQ(running(), scene.get());
    EXPECT_FALSE(app->launch(Common::SCENE_GAME));
    EXPECT_EQ(SceneManager::getInstance()->getCurrentScene(), Common::SCENE_GAME);
}

TEST_F(LifecycleTest, BackgroundStopsTheClockSoAThirtySecondWaitDoesNotAdvance) {
    AppLifecycle* app = AppLifecycle::getInstance();
    app->launch(Common::SCENE_GAME);
    tick();
    // frame counts only the ticks made by run, so those made in the background are left out of it.
    int endedAt = -1, frame = 0;
    scene->runAction(Sequence::create({DelayTime::create(30), CallFunc::create([&] { endedAt = frame; })}));
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            tick();
        }
    };
    run(600); // 10 s into the wait
    app->enterBackground();
    app->enterBackground(); // a second report changes nothing
    for (int i = 0; i < 5000; ++i) tick(); // the loop keeps being called while minimised
    EXPECT_EQ(endedAt, -1);
    app->enterForeground();
    // 600 frames before the background and 1199 after it make 1799, one short of the 30 * 60 =
    // 1800 that the wait needs.
    run(1199);
    EXPECT_EQ(endedAt, -1);
    run(1);
    EXPECT_EQ(endedAt, 1800); // 30 s of foreground frames
    // Two background reports give one pause. The pause hook runs before the loop stops, and the
    // resume hook before it starts again.
    EXPECT_EQ(calls, (std::vector<std::string>{"audio pause, loop on", "audio resume, loop off"}));
}

TEST_F(LifecycleTest, ListenersHearFocusAndBackgroundUntilTheyLeave) {
    AppLifecycle* app = AppLifecycle::getInstance();
    app->launch(Common::SCENE_GAME);
    Listener l;
    l.calls = &calls;
    app->addListener(&l);
    app->addListener(&l); // once only
    app->focusLost();
    app->enterBackground();
    app->enterForeground();
    app->removeListener(&l);
    app->focusLost();
    // In both directions the audio hook comes before the listener. Adding the listener twice gives
    // single entries, and the last focusLost finds it gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"focus lost", "audio pause, loop on", "background",
                                               "audio resume, loop off", "foreground"}));
}

TEST_F(LifecycleTest, ClosingTheWindowEndsTheDirectorAndShutdownStopsAudioOnce) {
    AppLifecycle* app = AppLifecycle::getInstance();
    app->launch(Common::SCENE_GAME);
    tick();
    int reloads = 0;
    app->setReloadTexturesHook([&] { ++reloads; });
    app->renderTargetsLost();
    EXPECT_EQ(reloads, 1);
    app->windowClosed();
    // The tick gives the director a frame in which to carry out the end before it is checked.
    tick();
    EXPECT_TRUE(Director::getInstance()->hasEnded());
    app->shutdown();
    app->shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"audio shutdown"}));
}

} // namespace
