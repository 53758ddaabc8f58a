/*
 * Checks how the director changes scenes: a request is only noted when made and is carried out at
 * the next frame. Tracked scenes write their entering, leaving and destruction to one shared log,
 * and the tests compare that log to prove the order. Tests that follow a scene's lifetime either
 * keep their own reference or drop it, so that the destruction falls at a known moment. Fades are
 * followed frame by frame, with the frame that starts them counted apart from the 30 that make up
 * their half second. The last test covers sizes and the content scale.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Layer.h"
#include "engine/core/Renderer.h"
#include "engine/core/Transition.h"

namespace {

// A scene that records its life cycle and counts its frames while running.
class Tracked : public Scene {
public:
    // The scene keeps a plain pointer to the log and writes to it even from its destructor, so the
    // log has to outlive the scene.
    Tracked(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {
        // Scheduled from the start, but it counts only while the scene runs, so a covered scene
        // keeps its number.
        schedule("frames", [this](float) { ++frames; });
    }
    ~Tracked() override { log_->push_back(name_ + ":destroyed"); }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + ":enter");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(name_ + ":exit");
    }
    int frames = 0;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

} // namespace

class DirectorTest : public EngineTest {
protected:
    RefPtr<Tracked> make(const std::string& name) { return RefPtr<Tracked>(new Tracked(&log, name)); }
    std::vector<std::string> log;
};

TEST_F(DirectorTest, ReplaceIsAppliedAtTheNextFrameAndReleasesTheOldScene) {
    director()->runWithScene(make("a"));
    EXPECT_EQ(director()->getRunningScene(), nullptr) << "nothing happens before the frame";
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter"}));
    log.clear();
    director()->replaceScene(make("b"));
    EXPECT_TRUE(director()->hasPendingSceneSwitch());
    tick();
    // The old scene leaves before the new one enters, and it is released last, once the switch is
    // complete.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:enter", "a:destroyed"}));
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, ACallbackThatReplacesItsSceneFinishesFirst) {
    auto a = make("a");
    director()->runWithScene(a);
    tick();
    bool finished = false;
    a->runAction(CallFunc::create([&] {
        director()->replaceScene(make("b"));
        finished = true; // the scene is still alive here
    }));
    Tracked* raw = a.get();
    // Gives up the test's reference, so the scene now lives only as long as the engine holds it.
    a = nullptr;
    (void)raw;
    tick();
    EXPECT_TRUE(finished);
    EXPECT_EQ(log.back(), "a:destroyed");
    EXPECT_EQ(static_cast<int>(director()->getRunningScene()->getChildrenCount()), 0);
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopUncoversIt) {
    auto a = make("a");
    director()->runWithScene(a);
    tick();
    director()->pushScene(make("b"));
    tick();
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    EXPECT_FALSE(a->isRunning());
    // The test's own reference to a keeps this counter readable while b covers the scene.
    int framesBefore = a->frames;
    tick(10);
    EXPECT_EQ(a->frames, framesBefore) << "the covered scene is paused";
    log.clear();
    director()->popScene();
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"b:exit", "a:enter", "b:destroyed"}));
    EXPECT_EQ(director()->getRunningScene(), a.get());
    Log::Capture capture;
    // Only a is left on the stack now. Popping it is refused with a line in the log, and a stays
    // the running scene.
    director()->popScene();
    tick();
    EXPECT_EQ(director()->getRunningScene(), a.get());
    EXPECT_TRUE(capture.contains("popScene"));
}

TEST_F(DirectorTest, FadeThroughBlackTakesHalfASecondWithInputOff) {
    NullRenderer rec;
    director()->setRenderer(&rec);
    auto a = make("a");
    director()->runWithScene(a);
    tick();
    auto b = make("b");
    struct Toucher : Layer {
        int touches = 0;
        Toucher() { setTouchEnabled(true); }
        // The count is raised before it is compared, so the result is true and the layer claims
        // each touch.
        bool onTouchBegan(Touch*) override { return ++touches > 0; }
    };
    RefPtr<Toucher> t(new Toucher());
    b->addChild(t);
    director()->replaceScene(TransitionFade::create(0.5f, b));
    // The frame that starts the fade; the 30 frames of its 0.5 s are counted from the next one.
    tick();
    auto* fade = dynamic_cast<TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(a->isRunning()) << "the outgoing scene stops";
    EXPECT_TRUE(b->isRunning()) << "the incoming scene starts at once";
    director()->tap({10, 10});
    EXPECT_EQ(t->touches, 0);
    tick(15); // 0.25 s after the frame that started it: fully black
    EXPECT_EQ(fade->overlayOpacity(), 255);
    ASSERT_FALSE(rec.calls().empty());
    // The black cover has to be the last thing drawn, or parts of the scene would show through at
    // the darkest moment.
    EXPECT_EQ(rec.calls().back().quad.bl.color.a, 255);
    // 15 + 14 = 29 frames after the start, so the fade has one frame left.
    tick(14);
    EXPECT_TRUE(director()->getRunningScene()->isTransition());
    tick();
    EXPECT_EQ(director()->getRunningScene(), b.get());
    // b ran through all 30 frames of the fade. The frame in which it entered is not counted.
    EXPECT_EQ(b->frames, 30);
    director()->tap({10, 10});
    EXPECT_EQ(t->touches, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:destroyed"), 0) << "we still hold it";
    a = nullptr;
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:destroyed"), 1);
    // rec is a local variable, so the director must let go of it before the test returns.
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, TheLastRequestOfAFrameWins) {
    director()->runWithScene(make("a"));
    tick();
    log.clear();
    // A double press: two replacements (plain or faded) before the next frame.
    director()->replaceScene(make("b"));
    director()->replaceScene(make("c"));
    tick();
    // b goes first and without entering: the second request throws it away while it is still
    // waiting.
    EXPECT_EQ(log, (std::vector<std::string>{"b:destroyed", "a:exit", "c:enter", "a:destroyed"}));
    log.clear();
    director()->pushScene(TransitionFade::create(0.5f, make("d")));
    director()->pushScene(TransitionFade::create(0.5f, make("e")));
    // One frame to start the fade and 30 to finish it, so e stands on the stack by itself and no
    // longer inside the transition.
    tick(31);
    EXPECT_EQ(std::count(log.begin(), log.end(), "d:enter"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "e:enter"), 1);
    EXPECT_EQ(director()->getSceneStackSize(), 2u) << "one push, not two";
    // end() is not undone by a later request.
    director()->end();
    // Made after end() and before the frame that carries it out, when a later request would
    // normally win.
    director()->replaceScene(make("f"));
    tick();
    EXPECT_TRUE(director()->hasEnded());
}

TEST_F(DirectorTest, ARequestDuringAFadeReplacesItsTarget) {
    director()->runWithScene(make("a"));
    tick();
    auto b = make("b");
    director()->replaceScene(TransitionFade::create(0.5f, b));
    tick(5);
    // Kept only to compare identity: the later check wants the very same fade object, not a second
    // one.
    Scene* fade = director()->getRunningScene();
    ASSERT_TRUE(fade->isTransition());
    auto c = make("c");
    director()->replaceScene(TransitionFade::create(0.5f, c));
    tick();
    EXPECT_EQ(director()->getRunningScene(), fade) << "the same fade goes on";
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(c->isRunning());
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:exit"), 1);
    // 5 + 1 + 24 = 30 frames including the one that started the fade, so 29 of its 30 have passed.
    tick(24);
    EXPECT_TRUE(director()->getRunningScene()->isTransition());
    tick(); // the fade keeps its own 0.5 s: 30 frames after the one that started it
    EXPECT_EQ(director()->getRunningScene(), c.get());
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:enter"), 1) << "entered once";
    // The test held the last reference to b, so b is destroyed here and not when its place in the
    // fade was taken.
    b = nullptr;
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:destroyed"), 1);
}

TEST_F(DirectorTest, EndReleasesEverythingAndStopsTicking) {
    director()->runWithScene(make("a"));
    tick();
    director()->end();
    tick();
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(log.back(), "a:destroyed");
}

TEST_F(DirectorTest, WindowMetrics) {
    director()->setFrameSize(1280, 720);
    director()->setContentScaleFactor(2);
    EXPECT_EQ(director()->getWinSizeInPixels(), Size(1280, 720));
    EXPECT_EQ(director()->getWinSize(), Size(640, 360));
    // Scaled to pixels and turned from y up to y down: x = 10 x 2 = 20, y = 720 - 10 x 2 = 700.
    EXPECT_EQ(director()->convertToUI({10, 10}), Point(20, 700));
    Log::Capture capture;
    // Sizes are divided by this factor, so zero is refused: the old value stays and the log says
    // why.
    director()->setContentScaleFactor(0);
    EXPECT_EQ(director()->getContentScaleFactor(), 2);
    EXPECT_TRUE(capture.contains("content scale"));
}
