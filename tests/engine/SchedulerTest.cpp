/*
 * Drives callbacks by ticking the director frame by frame and counting how often they ran. A frame
 * lasts a sixtieth of a second, so an interval of 0.5 s comes due every 30 frames. Callbacks
 * belong to a node and run once that node has been entered, through a scene or by a direct
 * onEnter(). The last test separates pausing, where frames still count but callbacks wait, from
 * stopping the loop, where neither moves.
 */
#include "EngineFixture.h"
#include "engine/core/Actions.h"

class SchedulerTest : public EngineTest {};

TEST_F(SchedulerTest, IntervalCallbacksFireOnTimeAndReportTheirInterval) {
    auto scene = runScene();
    auto n = Node::create();
    scene->addChild(n);
    std::vector<uint64_t> at;
    float got = 0;
    uint64_t start = director()->getTotalFrames();
    n->schedule("poll", [&](float dt) {
        at.push_back(director()->getTotalFrames() - start);
        got = dt;
    }, 0.5f);
    tick(91);
    EXPECT_EQ(at, (std::vector<uint64_t>{30, 60, 90}));
    EXPECT_NEAR(got, 0.5f, 1e-4);
}

TEST_F(SchedulerTest, EveryFrameUpdateAndMemberFunctions) {
    struct Poller : Node {
        int polls = 0, updates = 0;
        void poll(float) { ++polls; }
        void update(float) override { ++updates; }
    };
    auto scene = runScene();
    RefPtr<Poller> p(new Poller());
    scene->addChild(p);
    p->schedule(&Poller::poll, 1.0f);
    p->scheduleUpdate();
    EXPECT_TRUE(p->isScheduled(&Poller::poll));
    tick(120);
    // 120 frames are two seconds: two polls at 1 s, but an update per frame.
    EXPECT_EQ(p->polls, 2);
    EXPECT_EQ(p->updates, 120);
    p->unschedule(&Poller::poll);
    tick(60);
    EXPECT_EQ(p->polls, 2);
}

TEST_F(SchedulerTest, NodeMarkedRunningOutsideAnySceneStillGetsCallbacks) {
    RefPtr<Node> service = Node::create();
    int calls = 0;
    service->schedule("later", [&](float) { ++calls; }, 1.0f);
    tick(120);
    EXPECT_EQ(calls, 0) << "not running yet";
    service->onEnter();
    tick(120);
    // Two calls, not four: the 120 frames before onEnter() add nothing to the interval.
    EXPECT_EQ(calls, 2);
    service->onExit();
}

TEST_F(SchedulerTest, UnscheduleAndScheduleDuringCallbacks) {
    auto scene = runScene();
    auto n = Node::create();
    scene->addChild(n);
    int a = 0, b = 0;
    n->schedule("a", [&](float) {
        ++a;
        // The callback removes itself while it is running, and adds another in the same pass.
        n->unschedule("a");
        n->schedule("b", [&](float) { ++b; });
    });
    tick();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "a call-back added during the update waits for the next frame";
    tick(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

TEST_F(SchedulerTest, ScheduleOnceFiresOnce) {
    auto scene = runScene();
    int n = 0;
    scene->scheduleOnce("once", [&](float) { ++n; }, 0.25f);
    // 0.25 s is 15 frames, so 14 stops one short; the next 60 would fit four more firings if it
    // repeated.
    tick(14);
    EXPECT_EQ(n, 0);
    tick(60);
    EXPECT_EQ(n, 1);
}

TEST_F(SchedulerTest, DirectorPauseStopsTimeButKeepsDrawing) {
    auto scene = runScene();
    int calls = 0;
    scene->schedule("c", [&](float) { ++calls; });
    director()->pause();
    uint64_t frames = director()->getTotalFrames();
    tick(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(director()->getTotalFrames(), frames + 10);
    director()->resume();
    tick(2);
    EXPECT_EQ(calls, 2);
    director()->stopAnimation();
    tick(5);
    EXPECT_EQ(calls, 2);
    // Ten paused frames and two resumed ones make 12; the five after stopAnimation() add none.
    EXPECT_EQ(director()->getTotalFrames(), frames + 12) << "a stopped loop does not tick at all";
    director()->startAnimation();
}
