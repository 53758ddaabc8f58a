// The game's pixel-unit moves land on pixel coordinates whatever the content scale factor.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "foundation/PixelActions.h"

// Runs each test once for every content scale listed at the bottom. Expected pixel values stay the
// same while positions in points change: (300, 200) in pixels is (150, 100) in points at scale 2.
class PixelActionsTest : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Director* d = Director::getInstance();
        d->reset();
        d->setFrameSize(960, 640);
        d->setContentScaleFactor(GetParam());
        scene = Scene::create();
        d->runWithScene(scene);
        // Spends a frame on bringing up the scene, so the frames counted in the tests belong to
        // the actions.
        tick(1);
        node = Node::create();
        scene->addChild(node);
        node->setPositionInPixels({100, 100});
    }
    void TearDown() override {
        Director::getInstance()->setContentScaleFactor(1);
        Director::getInstance()->reset();
        Log::setQuiet(false);
    }
    static void tick(int frames) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->tick(1.0f / 60);
    }
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

TEST_P(PixelActionsTest, MoveToEndsOnItsPixelTarget) {
    node->runAction(PixelMoveTo::create(0.5f, {300, 200}));
    // 15 of the move's 30 frames, so half-way from (100, 100) to (300, 200).
    tick(15);
    EXPECT_NEAR(node->getPositionInPixels().x, 200, 1e-3);
    EXPECT_NEAR(node->getPositionInPixels().y, 150, 1e-3);
    tick(15);
    // The landing must be exact, while the half-way checks allow for float rounding.
    EXPECT_EQ(node->getPositionInPixels(), Point(300, 200));
    EXPECT_EQ(node->getPosition(), Point(300, 200) / GetParam());
}

TEST_P(PixelActionsTest, JumpToHopsInPixelsAndLandsOnItsTarget) {
    // Two hops of height 40 share 60 frames, so each takes 30 and peaks at its 15th.
    node->runAction(PixelJumpTo::create(1.0f, {300, 200}, 40, 2));
    tick(15); // a quarter: the top of the first hop
    EXPECT_NEAR(node->getPositionInPixels().x, 150, 1e-3);
    // The straight path has risen by a quarter of 100, and the hop adds its full height: 165.
    EXPECT_NEAR(node->getPositionInPixels().y, 100 + 25 + 40, 1e-3);
    tick(15); // half-way: between the hops, on the straight path
    EXPECT_NEAR(node->getPositionInPixels().y, 150, 1e-3);
    tick(30);
    EXPECT_EQ(node->getPositionInPixels(), Point(300, 200));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ContentScales, PixelActionsTest, ::testing::Values(1.0f, 2.0f));
