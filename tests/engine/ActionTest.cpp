/*
 * Checks when actions start, step and end, counted in frames of a simulated clock that runs 60 to
 * the second. The fixture puts one node in a running scene; a test gives actions to it, or to
 * nodes of its own, and moves time on with tick. Call-back steps inside sequences note the frame
 * or raise a counter, which shows the exact frame on which the step before them ended. Several
 * tests stop one frame short of the end, check that nothing has happened yet, and then take the
 * last frame.
 */
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Sprite.h"

namespace {

// A move in pixels, written the way a game derives its own actions.
class PixelMoveTo : public MoveTo {
public:
    PixelMoveTo(float d, const Point& endPixels) : MoveTo(d, endPixels) {}
    void startWithTarget(Node* target) override {
        // Calls the grandparent's version, not MoveTo's, because the start and the distance are
        // worked out here in pixels. endPosition_ was given in pixels too, so the subtraction
        // stays in one unit.
        ActionInterval::startWithTarget(target);
        startPosition_ = target->getPositionInPixels();
        delta_ = endPosition_ - startPosition_;
    }
    void update(float t) override {
        // Places the node from the stored start each time instead of adding to its last position,
        // so rounding does not build up. From (100, 100) to (300, 200), t = 0.5 gives (200, 150).
        if (target_) target_->setPositionInPixels(startPosition_ + delta_ * t);
    }
};

} // namespace

class ActionTiming : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as runScene needs the engine it prepares.
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

TEST_F(ActionTiming, ThirtyOneSecondStepsFireOncePerSecondToTheFrame) {
    std::vector<uint64_t> firedAt;
    std::vector<RefPtr<FiniteTimeAction>> steps;
    for (int i = 0; i < 30; ++i) {
        steps.push_back(DelayTime::create(1));
        steps.push_back(CallFunc::create([&] { firedAt.push_back(director()->getTotalFrames()); }));
    }
    // Read before the sequence starts, so step i is due exactly 60 x (i + 1) frames later: 60 for
    // the first and 1800 for the last.
    uint64_t start = director()->getTotalFrames();
    node->runAction(Sequence::create(steps));
    // One second more than the 30 needed, so a late step is reported with its frame number and not
    // just as missing.
    tick(60 * 31);
    ASSERT_EQ(firedAt.size(), 30u);
    for (size_t i = 0; i < firedAt.size(); ++i) EXPECT_EQ(firedAt[i] - start, 60 * (i + 1)) << "step " << i;
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, AnimationWaitAndFadeEndAfterThreeSeconds) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("frames.plist");
    RefPtr<Sprite> die = Sprite::createWithSpriteFrameName("f1.png");
    scene->addChild(die);
    // Each picture lasts 2/3 s, or 40 frames: f2 shows from frame 40, f3 from frame 80, and the
    // animation ends at 120. The wait and the fade add 30 frames each, which makes 180.
    auto anim = Animation::createWithFrameNames({"f1.png", "f2.png", "f3.png"}, 2.0f / 3);
    int posted = 0;
    die->runAction(Sequence::create({Animate::create(anim), DelayTime::create(0.5f), FadeOut::create(0.5f),
                                     CallFunc::create([&] { ++posted; })}));
    tick(61);
    EXPECT_EQ(die->displayFrame()->getName(), "f2.png");
    // Brings the total to 179 frames, one before the end: the fade is nearly done and the
    // call-back has not run.
    tick(179 - 61);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(die->displayFrame()->getName(), "f3.png");
    EXPECT_GT(die->getOpacity(), 0);
    tick();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(die->getOpacity(), 0);
    // Another second shows that the finished sequence does not post again.
    tick(60);
    EXPECT_EQ(posted, 1);
}

TEST_F(ActionTiming, TimedActionsReachTheirEndStateExactly) {
    struct Case {
        const char* name;
        std::function<RefPtr<Action>()> make;
        std::function<void(Node*)> check;
    };
    // The checks count from (10, 10), where each node is placed below. MoveBy by (5, -5) therefore
    // ends at (15, 5), and the jump by (30, 0) ends at (40, 10), back at its starting height.
    std::vector<Case> cases{
        {"MoveTo", [] { return MoveTo::create(0.5f, {100, 50}); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Point(100, 50)); }},
        {"MoveBy", [] { return MoveBy::create(0.5f, {5, -5}); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Point(15, 5)); }},
        {"JumpBy lands", [] { return JumpBy::create(0.5f, {30, 0}, 24, 1); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Point(40, 10)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.75f, 1.1f); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 1.1f); }},
        {"TintTo", [] { return TintTo::create(1, 100, 100, 100); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(100, 100, 100)); }},
        {"FadeIn", [] { return FadeIn::create(1); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"Hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Spawn", [] { return Spawn::create({MoveTo::create(1, {0, 0}), ScaleTo::create(0.2f, 2)}); },
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Point(0, 0));
             // The scaling ends after 0.2 s while the move goes on for a full second, so the scale
             // must hold until the longer part is done.
             EXPECT_FLOAT_EQ(n->getScale(), 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> n = Node::create();
        n->setPosition(10, 10);
        scene->addChild(n);
        n->runAction(c.make());
        // The longest action takes 60 frames; the one extra leaves room for it to be removed,
        // which the last check needs.
        tick(61);
        c.check(n.get());
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTiming, JumpPeaksHalfwayAtItsHeight) {
    node->setPosition(0, 0);
    node->runAction(JumpBy::create(0.5f, {30, 0}, 24, 1));
    // 15 frames are 0.25 s, half of the jump: the height is at its full 24 and the way along is
    // half of 30.
    tick(15);
    EXPECT_NEAR(node->getPosition().y, 24, 1e-3);
    EXPECT_NEAR(node->getPosition().x, 15, 1e-3);
}

TEST_F(ActionTiming, StoppingFromACallbackStepEndsTheSequenceAtOnce) {
    int after = 0;
    // A large frame covers both steps; the second must not run once the first stopped everything.
    node->runAction(Sequence::create({CallFunc::create([&] { node->stopAllActions(); }),
                                      CallFunc::create([&] { ++after; })}));
    // A separate action on the same node: stopAllActions in the first sequence must end this one
    // as well, though its 0.1 s fit easily into the one-second frame.
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++after; })}));
    director()->tick(1.0f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, CallbackThatRemovesItsNodeIsSafe) {
    RefPtr<Node> victim = Node::create();
    scene->addChild(victim);
    Node* raw = victim.get();
    // Removing the node inside its own call-back therefore drops the scene's reference while the
    // action is still being stepped.
    victim = nullptr; // the scene is now its only owner
    int ran = 0;
    raw->runAction(Sequence::create({CallFuncN::create([&](Node* n) {
                                         n->removeFromParentAndCleanup(true);
                                         ++ran;
                                     }),
                                     CallFunc::create([&] { ++ran; })}));
    tick(2);
    // Only the first step counts: the removal cleaned up the node's actions, so the second never
    // runs.
    EXPECT_EQ(ran, 1);
    // The child that remains is the fixture's own node.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionTiming, DerivedPixelMoveWorksAtAnyContentScale) {
    director()->setContentScaleFactor(2);
    node->setPositionInPixels({100, 100});
    node->runAction(RefPtr<Action>(new PixelMoveTo(0.5f, {300, 200})));
    tick(15);
    // Halfway from 100 to 300 in pixels. The last check reads the same place in points, (300, 200)
    // / 2 = (150, 100).
    EXPECT_NEAR(node->getPositionInPixels().x, 200, 1e-3);
    tick(15);
    EXPECT_EQ(node->getPositionInPixels(), Point(300, 200));
    EXPECT_EQ(node->getPosition(), Point(150, 100));
}

TEST_F(ActionTiming, RepeatForeverKeepsItsRhythm) {
    int beats = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++beats; })})));
    // 300 frames are 5 s, which hold ten rounds of 0.5 s. Time lost at each restart would leave
    // the count short.
    tick(300);
    EXPECT_EQ(beats, 10);
}

TEST_F(ActionTiming, ActionsAndSchedulesPauseWithTheirNodeAndResumeWhereTheyWere) {
    int fired = 0, ticks = 0;
    node->runAction(Sequence::create({DelayTime::create(1), CallFunc::create([&] { ++fired; })}));
    node->schedule("tick", [&](float) { ++ticks; }, 0.5f);
    tick(30);
    EXPECT_EQ(ticks, 1);
    // The delay has used 30 of its 60 frames by now, and the schedule has just fired. Both must
    // keep that state for the 120 frames spent outside the scene.
    scene->removeChild(node, false); // paused, not cleaned up
    tick(120);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ticks, 1);
    scene->addChild(node);
    // 30 + 29 = 59 frames of running time, so the delay is still one frame short. The next frame
    // completes it and also the schedule's second half second.
    tick(29);
    EXPECT_EQ(fired, 0);
    tick(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ticks, 2);
    node->pauseSchedulerAndActions();
    tick(60);
    EXPECT_EQ(ticks, 2);
    node->resumeSchedulerAndActions();
    tick(30);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ActionTiming, RemovalWithCleanupDropsActionsForGood) {
    int fired = 0;
    node->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++fired; })}));
    node->schedule("s", [&](float) { ++fired; });
    // The fixture still holds the node, so it outlives the removal and can be added again, but
    // without its old action and schedule.
    scene->removeChild(node, true);
    scene->addChild(node);
    tick(60);
    EXPECT_EQ(fired, 0);
}

TEST_F(ActionTiming, AnActionTakesItsFullTimeWhateverStartedIt) {
    // A one-second action started at some moment ends one second (60 frames) after that moment,
    // whether a touch, an action's call-back step or a scheduled call-back started it.
    struct Case {
        const char* name;
        std::function<void(std::function<void()>)> startVia;
    };
    // Each entry calls go from a different point in the frame, where a new action could wrongly
    // gain or lose the time of the frame already under way.
    std::vector<Case> cases{
        {"between frames", [](std::function<void()> go) { go(); }},
        {"a call-back step", [this](std::function<void()> go) { node->runAction(CallFunc::create(go)); }},
        {"a scheduled call-back", [this](std::function<void()> go) { node->scheduleOnce("go", [go](float) { go(); }, 0.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t startedAt = 0, endedAt = 0;
        c.startVia([&] {
            startedAt = director()->getTotalFrames();
            node->runAction(Sequence::create({DelayTime::create(1), CallFunc::create([&] { endedAt = director()->getTotalFrames(); })}));
        });
        // 60 frames for the action and a few to spare, since two of the starters run only once a
        // frame comes.
        tick(70);
        // Zero means that the action never ended; stopping here keeps the subtraction below from
        // wrapping round.
        ASSERT_NE(endedAt, 0u);
        EXPECT_EQ(endedAt - startedAt, 60u);
    }
}
