// What the program's loop asks to know whether it may sleep: running actions and due call-backs.
#include "engine/EngineFixture.h"
#include "engine/core/Actions.h"

namespace {

class IdleQueryTest : public EngineTest {};

TEST_F(IdleQueryTest, RunningActionsAndScheduledCallBacksKeepTheLoopAwake) {
    RefPtr<Scene> s = runScene();
    ActionManager* actions = director()->getActionManager();
    Scheduler* scheduler = director()->getScheduler();
    EXPECT_FALSE(actions->hasRunningActions());
    EXPECT_LT(scheduler->secondsUntilNextDue(), 0);

    s->runAction(DelayTime::create(0.5f));
    EXPECT_TRUE(actions->hasRunningActions());
    tick(30);
    EXPECT_FALSE(actions->hasRunningActions()); // done actions leave

    s->schedule("every-second", [](float) {}, 1.0f);
    EXPECT_NEAR(scheduler->secondsUntilNextDue(), 1.0, 1e-6);
    tick(15);
    EXPECT_NEAR(scheduler->secondsUntilNextDue(), 0.75, 1e-3);
    s->schedule("every-frame", [](float) {}, 0);
    EXPECT_EQ(scheduler->secondsUntilNextDue(), 0);

    // A node taken out of the running scene pauses both: the loop may sleep.
    RefPtr<Node> n = Node::create();
    s->addChild(n);
    n->runAction(DelayTime::create(5));
    s->unschedule("every-second");
    s->unschedule("every-frame");
    s->removeChild(n.get(), false);
    EXPECT_FALSE(actions->hasRunningActions());
    EXPECT_LT(scheduler->secondsUntilNextDue(), 0);
}

} // namespace
