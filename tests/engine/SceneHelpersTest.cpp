// create<T>(), resources held for a scene's life, and scene builders by number.
#include "EngineFixture.h"
#include "engine/core/Create.h"
#include "engine/core/SceneFactory.h"
#include "engine/core/Sprite.h"

namespace {
// init() returns what the constructor was told and counts its runs through a pointer owned by the
// test, so the count can still be read after a failed object is gone.
class Built : public Scene {
public:
    // inits may be null, as when the factory test builds one; init() then skips the count.
    explicit Built(bool ok, int* inits = nullptr) : ok_(ok), inits_(inits) {}
    bool init() {
        if (inits_) ++*inits_;
        return ok_;
    }

private:
    bool ok_;
    int* inits_;
};
} // namespace

class SceneHelpersTest : public EngineTest {
protected:
    void TearDown() override {
        // The factory outlives the test body while builders capture its locals by reference, such
        // as `built`, so they are dropped before the next test.
        SceneFactory::getInstance()->clear();
        EngineTest::TearDown();
    }
};

TEST_F(SceneHelpersTest, CreateRunsInitAndGivesNullWhenItFails) {
    int inits = 0;
    RefPtr<Built> good = create<Built>(true, &inits);
    ASSERT_TRUE(good);
    EXPECT_EQ(inits, 1);
    // The returned pointer is the sole owner; a count of 2 here would mean a leaked reference.
    EXPECT_EQ(good->referenceCount(), 1);
    Log::Capture capture;
    EXPECT_FALSE(create<Built>(false, &inits));
    // The second run shows that init() was called and refused, not skipped.
    EXPECT_EQ(inits, 2);
    EXPECT_TRUE(capture.contains("could not be initialised"));
    RefPtr<Node> plain = create<Node>(); // no init: constructed only
    EXPECT_TRUE(plain);
}

TEST_F(SceneHelpersTest, ASceneHoldsItsSheetsUntilItIsDestroyedAndSharesThemWithTheNext) {
    auto* frames = SpriteFrameCache::getInstance();
    RefPtr<Scene> a = Scene::create();
    ASSERT_TRUE(a->holdSpriteSheet("frames.plist"));
    a->addChild(Sprite::createWithSpriteFrameName("f1.png"));
    int released = 0;
    a->holdUntilDestroyed([&] { ++released; });
    director()->runWithScene(a);
    tick();
    EXPECT_TRUE(frames->isSheetLoaded("frames.plist"));

    RefPtr<Scene> b = Scene::create();
    // b takes its hold while a still has one, so the sheet is held throughout the switch.
    b->holdSpriteSheet("frames.plist");
    director()->replaceScene(b);
    // Without this the test's own reference would keep a alive past the switch and `released`
    // would stay 0.
    a = nullptr;
    tick();
    EXPECT_EQ(released, 1) << "a was destroyed by the switch";
    EXPECT_TRUE(frames->isSheetLoaded("frames.plist")) << "b still holds it";

    director()->replaceScene(Scene::create());
    b = nullptr;
    tick();
    EXPECT_FALSE(frames->isSheetLoaded("frames.plist"));

    Log::Capture capture;
    RefPtr<Scene> c = Scene::create();
    EXPECT_FALSE(c->holdSpriteSheet("nope.plist"));
    c = nullptr; // an unknown sheet is not released either
    EXPECT_FALSE(frames->isSheetLoaded("nope.plist"));
}

TEST_F(SceneHelpersTest, BuildersByNumber) {
    auto* factory = SceneFactory::getInstance();
    int built = 0;
    factory->registerScene(3, [&] {
        ++built;
        return Scene::create();
    });
    // create<Built>(false) gives null, so this builder is registered yet yields no scene, unlike
    // number 9 below, which has no builder.
    factory->registerScene(4, [] { return RefPtr<Scene>(create<Built>(false)); });
    RefPtr<Scene> s = factory->build(3);
    EXPECT_TRUE(s);
    EXPECT_TRUE(factory->build(3));
    EXPECT_EQ(built, 2) << "a new scene each time";
    Log::Capture capture;
    EXPECT_FALSE(factory->build(4));
    EXPECT_TRUE(capture.contains("could not be built"));
    EXPECT_FALSE(factory->build(9));
    EXPECT_TRUE(capture.contains("No scene is registered for scene 9"));
    factory->unregisterScene(3);
    EXPECT_FALSE(factory->hasScene(3));
}
