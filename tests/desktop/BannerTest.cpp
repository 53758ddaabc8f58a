// The achievement banner on the virtual clock: 3 s at the top centre over any scene, queued, closed
// early by a click or a key, reported as shown, and the game never stops for it.
#include <gtest/gtest.h>

#include "engine/core/Actions.h"
#include "engine/core/Overlay.h"
#include "engine/core/Label.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/desktop/AchievementBanner.h"
#include "platform/desktop/DesktopHost.h"
#include "tests/engine/EngineFixture.h"

namespace {

class BannerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AchievementBanner::resetForTests();
        Host::HostBridge::resetForTests();
    }
    // The banner is cleared first and the engine goes last, so the banner is never left with an
    // engine already torn down.
    void TearDown() override {
        AchievementBanner::resetForTests();
        DesktopHost::unregisterAll();
        Host::HostBridge::resetForTests();
        EngineTest::TearDown();
    }
    static AchievementBanner* banner() { return AchievementBanner::getInstance(); }
    // The banner's texts, in order.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (Node* child : banner()->getChildren())
            if (auto* l = dynamic_cast<Label*>(child)) out.push_back(l->getString());
        return out;
    }
    std::vector<std::string> shown;
    // The call-back keeps the bare pointer and runs up to seconds later, so `title` must live that
    // long; the tests pass string literals. `shown` thus lists the banners reported as shown, in
    // the order they were reported.
    void enqueue(const char* title) {
        banner()->enqueue(title, [this, title] { shown.push_back(title); });
    }
};

TEST_F(BannerTest, ABannerShowsForThreeSecondsWhileTheGameGoesOnThenTheNextInLine) {
    RefPtr<Scene> scene = runScene();
    RefPtr<Node> piece = Node::create();
    scene->addChild(piece);
    // 600 points in 10 s is one point a frame at 60 frames a second, so after 179 frames the piece
    // should be at 179.
    piece->runAction(MoveBy::create(10.0f, Point{600, 0}));
    enqueue("Omnisaber");
    enqueue("Marlovan");
    ASSERT_TRUE(banner()->isShowing());
    EXPECT_EQ(texts(), (std::vector<std::string>{"¡Logro desbloqueado!", "Omnisaber"}));
    // The banner on screen is not counted as queued.
    EXPECT_EQ(banner()->queuedCount(), 1u);
    // Three seconds are 180 frames, so 179 is the last count at which the first banner must still
    // be up.
    tick(179);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(director()->isPaused());
    EXPECT_NEAR(piece->getPosition().x, 600 * 179 / 600.0f, 0.5f) << "the game moved on under the banner";
    tick();
    EXPECT_EQ(shown, std::vector<std::string>{"Omnisaber"});
    // The frame that closes one banner also opens the next, which then gets its own full 180
    // frames.
    EXPECT_EQ(banner()->currentTitle(), "Marlovan");
    tick(180);
    EXPECT_EQ(shown, (std::vector<std::string>{"Omnisaber", "Marlovan"}));
    EXPECT_FALSE(banner()->isShowing());
    EXPECT_FALSE(Overlay::contains(banner()));
}

TEST_F(BannerTest, ItSitsAtTheTopCentreAndIsDrawnAfterTheScene) {
    runScene();
    NullRenderer renderer;
    director()->setRenderer(&renderer);
    enqueue("Estrellado");
    tick();
    const Rect box = banner()->boundingBox();
    // The screen is 960 by 640 with y growing upwards: the middle is at 480, and the box's top
    // edge, origin plus height, lies 12 below the top.
    EXPECT_NEAR(box.origin.x + box.size.width / 2, 480, 0.5f);
    EXPECT_NEAR(box.origin.y + box.size.height, 640 - 12, 0.5f);
    EXPECT_GT(box.size.width, 0);
    ASSERT_FALSE(renderer.calls().empty()) << "the banner draws its back";
    director()->setRenderer(nullptr);
}

TEST_F(BannerTest, AClickOrAKeyClosesItEarlyAndOnlyAClickOnTheBannerIsKept) {
    RefPtr<Scene> scene = runScene();
    struct Catcher : TouchDelegate {
        int began = 0;
        bool onTouchBegan(Touch*) override {
            ++began;
            return true;
        }
    } catcher;
    // Stands in for the game: it counts the touches that get past the banner.
    director()->getTouchDispatcher()->addTargetedDelegate(&catcher, 0, true);
    enqueue("Tu Primera Vez");
    enqueue("Estrellado");
    enqueue("Omnisaber");
    tick(30);
    director()->tap({480, 600}); // on the banner
    EXPECT_EQ(shown, std::vector<std::string>{"Tu Primera Vez"});
    // The click closed the banner but went no further, while the next one, well below it, does
    // both.
    EXPECT_EQ(catcher.began, 0);
    director()->tap({480, 100}); // elsewhere: closes it and reaches the game
    EXPECT_EQ(shown, (std::vector<std::string>{"Tu Primera Vez", "Estrellado"}));
    EXPECT_EQ(catcher.began, 1);
    KeyEvent space;
    space.key = Key::SPACE;
    director()->keyDown(space);
    // The key closes the third banner just as a click would, and with the queue empty nothing
    // takes its place.
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_FALSE(banner()->isShowing());
    director()->keyDown(space); // no banner: the key is the game's again
    EXPECT_EQ(shown.size(), 3u);
    // The catcher is a local, so the dispatcher must let go of it before the test ends.
    director()->getTouchDispatcher()->removeDelegate(&catcher);
}

TEST_F(BannerTest, ItOutlivesASceneSwitch) {
    runScene();
    enqueue("Subiendo Al Podio");
    tick(60);
    director()->replaceScene(Scene::create());
    // 60 + 119 = 179 frames: the new scene neither restarts nor stops the count, and the next
    // frame closes the banner.
    tick(119);
    EXPECT_TRUE(banner()->isShowing());
    tick();
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(BannerTest, AfterAnEngineResetTheNextBannerStillShowsAndTheLostOneCountsAsShown) {
    runScene();
    enqueue("Ocretti");
    director()->reset(); // drops the overlay, the touch handlers and the call-backs
    // The reset also calls for the frame size to be set again before a new scene runs.
    director()->setFrameSize(960, 640);
    runScene();
    enqueue("Bandurel");
    // No frame has passed since the reset, so it is enqueue itself that finds the first banner
    // gone and reports it; otherwise whoever waits for that report would never hear.
    EXPECT_EQ(shown, std::vector<std::string>{"Ocretti"});
    EXPECT_TRUE(Overlay::contains(banner()));
    // The new banner gets its whole three seconds, whatever the lost one had used up.
    tick(180);
    EXPECT_EQ(shown, (std::vector<std::string>{"Ocretti", "Bandurel"}));
}

TEST_F(BannerTest, TheDesktopRewardServiceShowsTheBannerAndReportsItShownAfterThreeSeconds) {
    runScene();
    DesktopHost::Options options;
    // Keeps the test from writing an analytics file.
    options.analytics = false;
    DesktopHost::registerAll(options);
    ASSERT_EQ(Host::rewardClass(), DesktopHost::REWARD_CLASS);
    int answered = 0;
    // The comparison adds 1 only for an ANSWER, so a request that ended in some other way would
    // leave the count at 0.
    Host::HostBridge::getInstance()->request(Host::rewardClass(), Host::REWARD_METHOD, Host::SIG_S_VOID,
                                             {std::string("Omnisaber")}, {},
                                             [&](const Host::HostResult& r) { answered += r.kind == Host::HostResult::ANSWER; });
    EXPECT_EQ(banner()->currentTitle(), "Omnisaber");
    // Each frame drains first and ticks after, so the report made when the banner closes in the
    // 180th tick waits for the drain that follows the loop.
    for (int f = 0; f < 180; ++f) {
        Host::drainFrame();
        tick();
    }
    EXPECT_EQ(answered, 0) << "reported at the frame after it closed";
    Host::drainFrame();
    EXPECT_EQ(answered, 1);
    // The answer also has to clear the request from the bridge, not merely call back.
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u);
}

} // namespace
