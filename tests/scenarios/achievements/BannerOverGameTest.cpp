// A whole one-player game with the achievements and the desktop's reward service: titles are earned
// as the game goes, each banner shows over the game screen for 3 s while the game runs on, and every
// reward is reported as shown.
#include "scenarios/game/GameFixture.h"

#include <algorithm>

#include "achievements/WinClapManager.h"
#include "engine/core/Overlay.h"
#include "engine/platform/Files.h"
#include "host/HostBridge.h"
#include "platform/desktop/AchievementBanner.h"
#include "platform/desktop/DesktopHost.h"

namespace {

class AchievementsGameTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        Host::HostBridge::resetForTests();
        AchievementBanner::resetForTests();
        WinClapManager::resetForTests();
        DesktopHost::Options options;
        options.analytics = false;
        DesktopHost::registerAll(options);
        WinClapManager::getInstance()->init();
    }
    void TearDown() override {
        WinClapManager::resetForTests();
        AchievementBanner::resetForTests();
        DesktopHost::unregisterAll();
        Host::HostBridge::resetForTests();
        GameScreenTest::TearDown();
    }
    // One frame as the program runs it: the host's results first.
    static void frame() {
        Host::drainFrame();
        tick();
    }
};

TEST_F(AchievementsGameTest, TitlesShowAsBannersOverTheRunningGameAndAreReportedShown) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    AchievementBanner* banner = AchievementBanner::getInstance();
    ASSERT_TRUE(playUntil([&] { return banner->isShowing(); }));
    EXPECT_EQ(banner->currentTitle(), "Tu Primera Vez");
    EXPECT_TRUE(Overlay::contains(banner));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene.get());

    // The game does not wait for the banner: events keep coming while it shows.
    const size_t before = events->log.size();
    for (int f = 0; f < 179; ++f) {
        if (f % 7 == 0) act();
        frame();
    }
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_GT(events->log.size(), before);

    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
    std::string winner;
    for (const Posted& p : events->log)
        if (p.event == Common::EVENT_GAME_WON) winner = p.name;
    for (int f = 0; f < 60 * 30 && (banner->isShowing() || Host::HostBridge::getInstance()->requestsInFlight()); ++f)
        frame();
    EXPECT_FALSE(banner->isShowing());
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u) << "every reward reported as shown";

    const auto& awarded = WinClapManager::getInstance()->awardedThisSession();
    ASSERT_FALSE(awarded.empty());
    EXPECT_EQ(awarded.front(), "Tu Primera Vez");
    // The stand-in answers everything right, so a win keeps every category unbeaten.
    if (winner == "Ana") {
        EXPECT_NE(std::find(awarded.begin(), awarded.end(), "Omnisaber"), awarded.end());
    }
    std::string file;
    ASSERT_TRUE(Files::readFile(Files::writablePath("winclap.bin"), file));
    for (const std::string& t : awarded) EXPECT_NE(file.find(t + "=1\n"), std::string::npos) << t;
}

} // namespace
