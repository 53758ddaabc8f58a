/*
 * Checks the node tree through what reaches the renderer and through the nodes' own state. The
 * drawing tests install a recording renderer, build a small scene, run one frame and read back the
 * order, corners, colours and clipping of the calls. The rest look at coordinates, entering and
 * leaving the scene, and who holds a child.
 */
#include "EngineFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/Renderer.h"
#include "engine/core/Sprite.h"

class NodeTest : public EngineTest {};

TEST_F(NodeTest, DrawsChildrenByZThenArrivalWithNegativeZBeforeTheParent) {
    NullRenderer rec;
    director()->setRenderer(&rec);
    auto scene = runScene();
    auto parent = Sprite::create("red.png");
    auto a = Sprite::create("green.png");
    auto b = Sprite::create("blue.png");
    auto c = Sprite::create("green.png");
    auto under = Sprite::create("blue.png");
    for (auto* s : {parent.get(), a.get(), b.get(), c.get(), under.get()}) s->setPosition(100, 100);
    scene->addChild(parent);
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(under, -1);
    tick();
    std::vector<const Texture2D*> order;
    for (const auto& call : rec.calls()) order.push_back(call.texture);
    // The expected order is -1, the parent itself, 0, then the two at 1 in the order they were
    // added.
    std::vector<const Texture2D*> want{under->getTexture(), parent->getTexture(), b->getTexture(), a->getTexture(),
                                       c->getTexture()};
    EXPECT_EQ(order, want);

    // At -2 it falls below the sibling at -1, so it comes before everything else in the frame.
    a->setZOrder(-2); // re-sorting puts it first
    tick();
    ASSERT_FALSE(rec.calls().empty());
    EXPECT_EQ(rec.calls().front().texture, a->getTexture());
    // The recorder lives on this test's stack, so the director must not keep its address.
    director()->setRenderer(nullptr);
}

TEST_F(NodeTest, InvisibleSubtreesAndScissorRects) {
    NullRenderer rec;
    director()->setRenderer(&rec);
    auto scene = runScene();
    auto clip = Node::create();
    clip->setScissorRect(Rect(10, 20, 100, 50));
    scene->addChild(clip);
    auto inside = Sprite::create("red.png");
    inside->setPosition(50, 40);
    clip->addChild(inside);
    auto hidden = Sprite::create("red.png");
    hidden->setVisible(false);
    hidden->addChild(Sprite::create("green.png"));
    scene->addChild(hidden);
    tick();
    // Only the clipped sprite is left: the plain node has nothing to draw, and hiding a sprite
    // hides its visible child as well.
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_TRUE(rec.calls()[0].clipped);
    EXPECT_EQ(rec.calls()[0].clip.x, 10);
    EXPECT_EQ(rec.calls()[0].clip.height, 50);
    director()->setRenderer(nullptr);
}

TEST_F(NodeTest, QuadCoversPositionAnchorAndScaleInPixels) {
    NullRenderer rec;
    director()->setRenderer(&rec);
    director()->setContentScaleFactor(2);
    auto scene = runScene();
    auto s = Sprite::create("red.png"); // 40 x 20 design units = 20 x 10 points
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    // At scale 2 the sprite is 40 x 20 pixels, and 60 x 30 after scaling by 1.5. Its anchor is the
    // centre, so the corners lie 30 and 15 pixels from (200, 100).
    s->setPositionInPixels({200, 100});
    s->setScale(1.5f);
    scene->addChild(s);
    tick();
    ASSERT_EQ(rec.calls().size(), 1u);
    const Quad& q = rec.calls()[0].quad;
    EXPECT_FLOAT_EQ(q.bl.x, 200 - 30);
    EXPECT_FLOAT_EQ(q.bl.y, 100 - 15);
    EXPECT_FLOAT_EQ(q.tr.x, 200 + 30);
    EXPECT_FLOAT_EQ(q.tr.y, 100 + 15);
    // The top edge has v = 0, so texture rows run from the top down while y runs upwards.
    EXPECT_FLOAT_EQ(q.tl.v, 0);
    EXPECT_FLOAT_EQ(q.bl.v, 1);
    director()->setRenderer(nullptr);
}

TEST_F(NodeTest, SpaceConversionAndBoundingBox) {
    auto scene = runScene();
    auto parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    auto child = Sprite::create("red.png"); // 40 x 20 points
    child->setPosition(10, 10);
    parent->addChild(child);

    // The box is in the parent's space: centre (10, 10) less half the size, (20, 10), gives (-10,
    // 0). The parent's scale of 2 does not enter.
    Rect bb = child->boundingBox();
    EXPECT_EQ(bb, Rect(-10, 0, 40, 20));
    // The child's own origin is its lower left corner, at (-10, 0) in the parent; doubled and
    // shifted by (100, 50) it becomes (80, 50).
    Point world = child->convertToWorldSpace({0, 0});
    EXPECT_EQ(world, Point(100 + 2 * -10, 50 + 2 * 0));
    Point back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // This variant measures from the anchor, so the centre of the picture comes back as zero.
    EXPECT_EQ(child->convertToNodeSpaceAR(child->convertToWorldSpace({20, 10})), Point(0, 0));

    auto layer = Layer::create(); // layers ignore their anchor
    layer->setPosition(5, 5);
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Point(5, 5));
}

TEST_F(NodeTest, EnterAndExitRecurseAndRemovalReleases) {
    auto scene = runScene();
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    // Being added to a parent that is outside the running scene does not start a node; it starts
    // along with the parent.
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    scene->removeChild(parent, true);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->getParent(), nullptr);

    auto tagged = Node::create();
    // The arguments after the node are its z order and its tag.
    scene->addChild(tagged, 3, 42);
    EXPECT_EQ(scene->getChildByTag(42), tagged.get());
    EXPECT_EQ(tagged->getZOrder(), 3);
    scene->removeChildByTag(42);
    EXPECT_EQ(scene->getChildByTag(42), nullptr);
    // The scene has given up its reference, which leaves the one held by the local pointer.
    EXPECT_EQ(tagged->referenceCount(), 1);
}

TEST_F(NodeTest, AddingAChildTwiceIsRefusedAndLogged) {
    // The capture has to exist before the refused call, or the message would be missed.
    Log::Capture log;
    auto a = Node::create(), b = Node::create(), c = Node::create();
    a->addChild(c);
    b->addChild(c);
    EXPECT_EQ(c->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("already has a parent"));
}

TEST_F(NodeTest, OpacityFadesChildrenToo) {
    NullRenderer rec;
    director()->setRenderer(&rec);
    auto scene = runScene();
    auto layer = Layer::create();
    auto s = Sprite::create("red.png");
    s->setPosition(100, 100);
    s->setColor({100, 150, 200});
    layer->addChild(s);
    scene->addChild(layer);
    // The opacity is set after the sprite was added and still reaches it. It changes the alpha
    // alone, 255 to 128, and leaves red, green and blue as they were.
    layer->setOpacity(128);
    tick();
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].quad.bl.color, Color4B(100, 150, 200, 128));
    director()->setRenderer(nullptr);
}
