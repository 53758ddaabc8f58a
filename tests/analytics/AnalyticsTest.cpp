// The interstitial wait on the virtual clock, with a scripted host: none ready, ready then closed,
// shown and never closed, the background, and the desktop host's answers; events and the first run.
#include <gtest/gtest.h>

#include "analytics/Analytics.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "foundation/Layout.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/desktop/DesktopHost.h"
#include "tests/engine/EngineFixture.h"

namespace {

// A host whose interstitial becomes ready and is closed at given frames (-1: never).
struct ScriptedHost {
    // Set by framesUntilDone before every tick; the answers about ready and closed are worked out
    // from it when asked.
    int frame = 0;
    int readyAt = -1, closedAt = -1;
    int shows = 0;
    std::vector<std::string> events;

    // The registered functions keep a pointer to this object, so it must not be moved, and the
    // bridge must be reset before it is used again once the object is gone.
    void install() {
        auto* b = Host::HostBridge::getInstance();
        const char* cls = Host::ANALYTICS_CLASS;
        b->registerMethod(cls, "cacheInterstitial", Host::SIG_VOID, [](const Host::Args&) { return Host::Value{}; });
        b->registerMethod(cls, "hasCachedInterstitial", Host::SIG_BOOL,
                          [this](const Host::Args&) { return Host::Value{readyAt >= 0 && frame >= readyAt}; });
        b->registerMethod(cls, "showInterstitial", Host::SIG_VOID, [this](const Host::Args&) {
            ++shows;
            return Host::Value{};
        });
        b->registerMethod(cls, "hasDismissedInterstitial", Host::SIG_BOOL,
                          [this](const Host::Args&) { return Host::Value{closedAt >= 0 && frame >= closedAt}; });
        b->registerMethod(cls, "trackEvent", Host::SIG_SS_VOID, [this](const Host::Args& a) {
            // Both texts are joined with a bar, so an event without a second text ends in one, as
            // in "Menu - Shop|".
            events.push_back(std::get<std::string>(a[0]) + "|" + std::get<std::string>(a[1]));
            return Host::Value{};
        });
    }
};

class AnalyticsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Host::HostBridge::resetForTests();
        Analytics::resetForTests();
    }
    void TearDown() override {
        // Taken down in the reverse of the set-up order: the analytics object first, then the
        // bridge it calls, then the engine.
        Analytics::resetForTests();
        Host::HostBridge::resetForTests();
        EngineTest::TearDown();
    }
    // Ticks until the call-back ran; the frame it ran on (1-based), or -1 within the limit.
    int framesUntilDone(ScriptedHost* host, int limit = 5000) {
        // Cleared here, after start, so a call-back that ran inside the request itself would be
        // lost and show up as -1.
        done = false;
        for (int f = 1; f <= limit; ++f) {
            // The number is set before the tick, so that the host answers for the frame now being
            // run.
            if (host) host->frame = f;
            tick();
            if (done) return f;
        }
        return -1;
    }
    void start(float wait) {
        Analytics::getInstance()->showInterstitial([this] { done = true; }, wait);
    }
    bool done = false;
};

TEST_F(AnalyticsTest, TheWaitEndsOnTheFrameItsTimeIsUpOrWhenTheHostReportsTheInterstitialClosed) {
    struct Case {
        const char* what;
        bool host;
        int readyAt, closedAt;
        float wait;
        // Counted at 60 frames a second: a 4 s wait is 240 frames. Once shown at frame 60, the
        // interstitial replaces that wait with the host's report, at frame 1200, or with a cap of
        // 60 s, at 60 + 3600 = 3660. The limit of 5000 ticks lies above all of them.
        int expectedFrame;
        int expectedShows;
    } cases[] = {
        {"no host at all: the full wait", false, -1, -1, 4.0f, 240, 0},
        {"a host with nothing ready", true, -1, -1, 4.0f, 240, 0},
        {"ready after 1 s, closed after 20 s", true, 60, 1200, 4.0f, 1200, 1},
        {"shown and never reported closed: the cap", true, 60, -1, 4.0f, 60 + 3600, 1},
        {"a zero wait ends at the first frame", true, -1, -1, 0.0f, 1, 0},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        host.readyAt = c.readyAt;
        host.closedAt = c.closedAt;
        // Removes the functions of the previous case, whose host object has already been
        // destroyed.
        Host::HostBridge::resetForTests();
        if (c.host) host.install();
        start(c.wait);
        EXPECT_EQ(framesUntilDone(&host), c.expectedFrame) << c.what;
        EXPECT_EQ(host.shows, c.expectedShows) << c.what;
        EXPECT_FALSE(Analytics::getInstance()->isPending()) << c.what;
    }
}

TEST_F(AnalyticsTest, TheWaitRunsWhateverSceneIsOnScreenAndStandsStillInTheBackground) {
    runScene();
    start(4.0f);
    tick(60);
    director()->replaceScene(Scene::create()); // the owner's scene may go; the wait goes on
    director()->stopAnimation();               // the background: no frames at all
    // Far more ticks than the 180 still to wait, so any counting in the background would end the
    // wait here.
    tick(10000);
    EXPECT_TRUE(Analytics::getInstance()->isPending());
    director()->startAnimation();
    // 60 of the 240 frames passed before the pause, which leaves exactly 180.
    EXPECT_EQ(framesUntilDone(nullptr), 180);
}

TEST_F(AnalyticsTest, ASecondRequestReleasesTheFirstOwnerAtOnce) {
    int first = 0;
    Analytics::getInstance()->showInterstitial([&] { ++first; }, 4.0f);
    start(4.0f);
    // No tick has run yet, so the first call-back came from within the second request. The second
    // wait then takes its full 240 frames, and the first owner is not called again.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(framesUntilDone(nullptr), 240);
    EXPECT_EQ(first, 1);
}

TEST_F(AnalyticsTest, OnTheDesktopNoInterstitialIsEverReadyAndTheWaitEndsAtTheFirstFrame) {
    Files::resetForTests();
    Settings::resetForTests();
    DesktopHost::Options options;
    options.analytics = false;
    DesktopHost::registerAll(options);
    start(4.0f);
    // The same 4 s wait takes 240 frames with a scripted host that has nothing ready; the desktop
    // host's answers cut it to a single frame.
    EXPECT_EQ(framesUntilDone(nullptr), 1);
    EXPECT_FALSE(Analytics::getInstance()->wasShown());
    DesktopHost::unregisterAll();
}

TEST_F(AnalyticsTest, EventsAndTheFirstRunReachTheHostAndMoreAppsCallsNobodyBack) {
    Files::resetForTests();
    Settings::resetForTests();
    ScriptedHost host;
    host.install();
    int opened = 0;
    Host::HostBridge::getInstance()->registerMethod(Host::ANALYTICS_CLASS, "showMoreApps", Host::SIG_VOID,
                                                    [&](const Host::Args&) {
                                                        ++opened;
                                                        return Host::Value{};
                                                    });
    // Installed before Common::init, because the first run is reported from there and a sender set
    // later would miss it.
    Analytics::installFirstRunSender();
    Common::init(960, 640, 1); // the scene manager's start
    Common::init(960, 640, 1); // a second launch: no second first run
    Analytics::getInstance()->trackEvent(Analytics::EVENT_MENU_SHOP);
    Analytics::getInstance()->showMoreApps();
    // Five seconds of frames, longer than the 4 s wait used elsewhere, give a stray call or event
    // time to appear.
    tick(300);
    EXPECT_EQ(host.events, (std::vector<std::string>{"App First Run|", "Menu - Shop|"}));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(Analytics::getInstance()->isPending());
    // The sender is kept outside the fixture's objects, so it is emptied here to keep it from
    // acting in later tests.
    Common::setFirstRunSender({});
    Settings::resetForTests();
}

} // namespace
