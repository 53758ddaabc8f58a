/*
 * Follows a picture from its name to a texture on a sprite and on to its release. The fixture's
 * provider stands at the source and records renders, prefetches and released copies, so the tests
 * can tell a picture that was rasterised from one that was reused. A texture is in use while a
 * sprite holds it; once let go of it may move to a kept set bounded by a byte budget, from which
 * it returns without a render. Sheets add counted loads and prefetching on top, and scene changes
 * decide when sprites go. The texture cache is shared between tests, so those that change its
 * budget set the default back.
 */
#include "EngineFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/EngineStats.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Renderer.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/Transition.h"

class SpriteTest : public EngineTest {};

TEST_F(SpriteTest, UnknownPictureShowsAMagentaPlaceholderAndLogsOnce) {
    Log::Capture log;
    auto a = Sprite::create("missing.png");
    auto b = Sprite::create("missing.png");
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_TRUE(a->displayFrame()->isPlaceholder());
    // Two sprites asked for the missing name, yet it is reported once.
    EXPECT_EQ(log.count("missing.png"), 1u);
    const Image& img = a->getTexture()->image();
    // Full red, no green and full blue: the first three bytes of the first pixel make magenta.
    EXPECT_EQ(img.pixels[0], 255);
    EXPECT_EQ(img.pixels[1], 0);
    EXPECT_EQ(img.pixels[2], 255);
    EXPECT_EQ(a->getContentSize(), Size(TextureCache::PLACEHOLDER_SIZE, TextureCache::PLACEHOLDER_SIZE));

    // Known size but the render fails: the placeholder keeps the picture's size.
    struct Failing : FakeProvider {
        // Sizes still come from FakeProvider; just the rendering fails, which is what separates
        // this case from an unknown name.
        bool renderPicture(const std::string&, float, Image&) override { return false; }
    } failing;
    setImageProvider(&failing);
    auto c = Sprite::create("blue.png");
    EXPECT_EQ(c->getContentSize(), Size(64, 32));
    EXPECT_TRUE(c->displayFrame()->isPlaceholder());
    // Ends the use of the local provider and sets up the next case, where no provider is there to
    // ask.
    setImageProvider(nullptr);
    auto d = Sprite::create("anything.png");
    EXPECT_TRUE(d->displayFrame()->isPlaceholder());
    EXPECT_TRUE(log.contains("No image provider"));
}

TEST_F(SpriteTest, ContentSizeIsDesignSizeInPointsAndTheScaledSpriteIsPixelExact) {
    const float spriteScale = 1.125f;
    director()->setContentScaleFactor(2);
    TextureCache::getInstance()->setArtScale(spriteScale);
    auto s = Sprite::create("red.png"); // 40 x 20 design units
    // With a content scale of 2, 40 x 20 design units are 20 x 10 points.
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    s->setScale(spriteScale);
    // design size x sprite scale pixels on screen, and exactly as many texture pixels
    EXPECT_FLOAT_EQ(s->boundingBoxInPixels().size.width, 45);
    EXPECT_FLOAT_EQ(s->boundingBoxInPixels().size.height, 22.5f);
    EXPECT_EQ(s->getTexture()->pixelsWide(), 45);
    // 20 x 1.125 is 22.5, and a texture has whole pixels, so the height is rounded up to 23. The
    // width, 40 x 1.125 = 45, needs no rounding.
    EXPECT_EQ(s->getTexture()->pixelsHigh(), 23);
}

TEST_F(SpriteTest, PicturesAreRenderedOncePerNameUntilPurged) {
    int before = provider.renders;
    {
        auto a = Sprite::create("green.png");
        auto b = Sprite::create("green.png");
        EXPECT_EQ(a->getTexture(), b->getTexture());
        EXPECT_EQ(provider.renders, before + 1);
        // Both sprites still hold the texture here, so the purge must pass it over; the same call
        // after the block drops it.
        director()->purgeCachedData();
        EXPECT_TRUE(TextureCache::getInstance()->isCached("green.png")) << "still on screen";
    }
    director()->purgeCachedData();
    EXPECT_FALSE(TextureCache::getInstance()->isCached("green.png"));
}

TEST_F(SpriteTest, SheetLoadsAreCountedAndFramesFreedTogether) {
    auto* frames = SpriteFrameCache::getInstance();
    Log::Capture log;
    EXPECT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    // Loading again adds to the sheet's count, so it takes two removals below to unload it.
    EXPECT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    auto s = Sprite::createWithSpriteFrameName("f2.png");
    EXPECT_FALSE(s->displayFrame()->isPlaceholder());
    frames->removeSpriteFramesFromFile("frames.plist");
    EXPECT_TRUE(frames->isSheetLoaded("frames.plist")) << "the second screen still uses it";
    frames->removeSpriteFramesFromFile("frames.plist");
    EXPECT_FALSE(frames->isSheetLoaded("frames.plist"));
    EXPECT_FALSE(TextureCache::getInstance()->isCached("f2.png"));
    EXPECT_NE(s->getTexture(), nullptr) << "a live sprite keeps its picture";
    EXPECT_FALSE(log.contains("in no loaded sheet"));

    EXPECT_FALSE(frames->addSpriteFramesWithFile("nope.plist"));
    EXPECT_TRUE(log.contains("nope.plist"));
    auto t = Sprite::createWithSpriteFrameName("f3.png");
    EXPECT_FALSE(t->displayFrame()->isPlaceholder()) << "a frame of an unloaded sheet still renders";
    EXPECT_TRUE(log.contains("in no loaded sheet"));
}

TEST_F(SpriteTest, SheetFramesArePrefetchedTogetherAndTheProviderCopyReleasedOnUse) {
    TextureCache::getInstance()->setArtScale(1.5f);
    auto* frames = SpriteFrameCache::getInstance();
    auto early = Sprite::createWithSpriteFrameName("f1.png"); // already a texture: not asked for again
    // Making f1 may already have told the provider to let a copy go; clearing the list leaves just
    // what happens after the sheet is loaded.
    provider.released.clear();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    EXPECT_EQ(provider.prefetched, (std::vector<std::string>{"f2.png", "f3.png"}));
    EXPECT_FLOAT_EQ(provider.prefetchScale, 1.5f) << "prefetched at the scale textures are made at";
    auto s = Sprite::createWithSpriteFrameName("f2.png");
    // Once f2 has become a texture, the provider's prefetched copy serves no purpose and is let go
    // of.
    EXPECT_EQ(provider.released, (std::vector<std::string>{"f2.png"}));
    frames->removeSpriteFramesFromFile("frames.plist");
    // f2 is listed once: it was released when its sprite was made and must not be released again
    // with the sheet.
    EXPECT_EQ(provider.released, (std::vector<std::string>{"f2.png", "f3.png"}))
        << "the frame rasterised ahead and never shown goes with the sheet; those on screen had no copy left";

    // A provider that held f3 ready hands it over to the kept ones: the sheet's next load needs no render.
    auto* cache = TextureCache::getInstance();
    cache->removeAllTextures();
    provider.prefetched.clear();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    // From here the provider has finished pictures for the three frames, so unloading the sheet
    // can move unused ones to the kept set.
    provider.ready = {"f1.png", "f2.png", "f3.png"};
    auto shown = Sprite::createWithSpriteFrameName("f1.png");
    frames->removeSpriteFramesFromFile("frames.plist");
    EXPECT_TRUE(cache->isKept("f2.png"));
    EXPECT_TRUE(cache->isKept("f3.png"));
    // f2 and f3 were taken over and left the provider's ready list; f1 had a texture of its own
    // and its ready copy was not taken.
    EXPECT_EQ(provider.ready, (std::vector<std::string>{"f1.png"})) << "the one shown was rendered as usual";
    const int renders = provider.renders;
    provider.prefetched.clear();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    // Nothing is left to prefetch: f1 is on a sprite, and f2 and f3 are kept.
    EXPECT_TRUE(provider.prefetched.empty());
    Sprite::createWithSpriteFrameName("f3.png");
    EXPECT_EQ(provider.renders, renders);
    frames->removeSpriteFramesFromFile("frames.plist");
}

TEST_F(SpriteTest, PicturesNothingShowsAreBoundByTheKeepBudgetOnceAnotherIsRendered) {
    auto* cache = TextureCache::getInstance();
    // The budget is 1056 bytes, so red's 3200 cannot fit while green's 400 leaves room to spare.
    cache->setKeepBudget(800 + 256); // red (40x20: 3200 bytes) does not fit, green (10x10: 400) does
    {
        auto red = Sprite::create("red.png");
        auto green = Sprite::create("green.png");
    }
    EXPECT_TRUE(cache->isCached("red.png")) << "nothing was rendered since: left as they were";
    const int before = provider.renders;
    // Rendering a new picture is what makes the cache sort out those nothing shows: red is dropped
    // and green is kept.
    auto shown = Sprite::create("f1.png");
    EXPECT_EQ(provider.renders, before + 1);
    EXPECT_FALSE(cache->isCached("red.png"));
    EXPECT_FALSE(cache->isKept("red.png")) << "over the budget: gone";
    EXPECT_TRUE(cache->isKept("green.png"));
    EXPECT_TRUE(cache->isCached("f1.png"));
    auto again = Sprite::create("f2.png");
    EXPECT_TRUE(cache->isCached("f1.png")) << "a picture on a sprite stays in use";
    // f1 and f2 are 8 x 8 at four bytes a pixel, 256 each. Green is kept, not in use, so its 400
    // bytes are not in this sum.
    EXPECT_EQ(cache->cachedBytes(), 2u * 256);
    cache->setKeepBudget(TextureCache::DEFAULT_KEEP_BUDGET);
}

TEST_F(SpriteTest, PicturesLetGoOfAreKeptWithinTheBudgetAndComeBackWithoutARender) {
    auto* cache = TextureCache::getInstance();
    auto* frames = SpriteFrameCache::getInstance();
    // f1..f3 are 8x8: 256 bytes each. A budget of two keeps the two let go of last.
    cache->setKeepBudget(2 * 256);
    ASSERT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    Texture2D* first = nullptr;
    {
        auto a = Sprite::createWithSpriteFrameName("f1.png");
        auto b = Sprite::createWithSpriteFrameName("f2.png");
        auto c = Sprite::createWithSpriteFrameName("f3.png");
        first = c->getTexture();
        // With the sheet gone first, the sprites are the last to hold these textures, and the end
        // of the block lets go of them.
        frames->removeSpriteFramesFromFile("frames.plist"); // while the sprites still show them
    }
    EXPECT_FALSE(cache->isCached("f3.png"));
    EXPECT_FALSE(cache->isKept("f1.png")) << "the oldest went over the budget";
    EXPECT_TRUE(cache->isKept("f2.png"));
    EXPECT_TRUE(cache->isKept("f3.png"));
    // Three pictures of 256 bytes compete for 512, so one has to go.
    EXPECT_EQ(cache->keptBytes(), 2u * 256);

    const int before = provider.renders;
    auto again = Sprite::createWithSpriteFrameName("f3.png");
    EXPECT_EQ(provider.renders, before) << "a kept picture is not rasterised again";
    // The very same texture object comes back, not a new one made from the same pixels.
    EXPECT_EQ(again->getTexture(), first);
    EXPECT_FALSE(cache->isKept("f3.png"));
    // f3 is in use again and no longer counts against the budget, which leaves f2's 256 bytes.
    EXPECT_EQ(cache->keptBytes(), 256u);
    auto other = Sprite::createWithSpriteFrameName("f1.png");
    // f1 was the one dropped, so showing it costs a render.
    EXPECT_EQ(provider.renders, before + 1);

    // Shrinking the budget, a scale change and a full purge drop what is kept.
    cache->setKeepBudget(0);
    EXPECT_FALSE(cache->isKept("f2.png"));
    // Room is made again, so that f3 staying out of the kept set below is due to its sprite and
    // not to a budget of 0.
    cache->setKeepBudget(1024);
    director()->purgeCachedData();
    EXPECT_FALSE(cache->isKept("f3.png")) << "still on a sprite: stays in use";
    // Lets go of the last sprite showing f3; the next purge can then move it to the kept set.
    again = nullptr;
    director()->purgeCachedData();
    EXPECT_TRUE(cache->isKept("f3.png"));
    cache->setArtScale(2.0f);
    EXPECT_EQ(cache->keptBytes(), 0u) << "pictures of another scale are of no use";
    cache->setArtScale(1.0f);
    cache->removeAllTextures();
    cache->setKeepBudget(TextureCache::DEFAULT_KEEP_BUDGET);
}

TEST_F(SpriteTest, SteadyFramesCreateNoTextures) {
    auto scene = runScene();
    for (int i = 0; i < 5; ++i) {
        auto s = Sprite::create("red.png");
        s->setPosition(50.0f * i, 50);
        scene->addChild(s);
    }
    tick();
    // Read after the first frame, so whatever creating and first drawing the sprites needed is
    // already counted.
    uint64_t made = EngineStats::get().texturesCreated;
    tick(30);
    EXPECT_EQ(EngineStats::get().texturesCreated, made);
}

TEST_F(SpriteTest, ProgressBarFillsFromTheLeftAsItsActionRuns) {
    NullRenderer rec;
    director()->setRenderer(&rec);
    auto scene = runScene();
    auto bar = ProgressBar::create(Sprite::create("red.png")); // 40 x 20
    bar->setScale(2);
    bar->setPositionInPixels({200, 100}); // 80 x 40 around it: x from 160 to 240
    bar->setColor({10, 20, 30});
    scene->addChild(bar);
    bar->runAction(ProgressFromTo::create(30, 0, 100));
    for (int seconds : {15, 30}) {
        // 900 frames are 15 seconds, so the two passes look at the bar at 15 and 30 seconds of a
        // 30 second action.
        tick(60 * 15);
        // The recorder holds the last frame's draws, not those of all 900: one bar gives one quad.
        ASSERT_EQ(rec.calls().size(), 1u);
        const Quad& q = rec.calls()[0].quad;
        SCOPED_TRACE(seconds);
        EXPECT_NEAR(bar->getPercentage(), seconds * 100.0f / 30, 0.01);
        EXPECT_FLOAT_EQ(q.bl.x, 160);
        // The left edge stays at 160 and the right one moves: 160 + 80 x 0.5 = 200 at 15 seconds,
        // 240 at 30. The texture coordinate follows with 0.5 and 1.
        EXPECT_NEAR(q.br.x, 160 + 80 * seconds / 30.0f, 0.01);
        EXPECT_NEAR(q.br.u, seconds / 30.0f, 1e-4) << "the left part of the picture, not a squeezed whole";
        EXPECT_EQ(q.bl.color, Color4B(10, 20, 30, 255));
    }
    // The recorder is a local, so the director must let go of it before the test returns.
    director()->setRenderer(nullptr);
}

TEST_F(SpriteTest, AScreenThatLeavesLetsGoOfWhatOnlyItShowed) {
    auto* cache = TextureCache::getInstance();
    cache->setKeepBudget(TextureCache::DEFAULT_KEEP_BUDGET);
    auto screen = [](std::initializer_list<const char*> pictures) {
        RefPtr<Scene> s = Scene::create();
        for (const char* p : pictures) s->addChild(Sprite::create(p));
        return s;
    };
    // A kept picture answers no to isCached(), as blue.png does once its screen is popped, so this
    // tells pictures on a live screen from those set aside.
    auto inUse = [&](const char* name) { return cache->isCached(name) && !cache->isKept(name); };
    director()->runWithScene(screen({"red.png", "green.png"}));
    tick();
    // Pushed over it: the screen below stays, with its pictures.
    director()->pushScene(screen({"blue.png"}));
    tick();
    EXPECT_TRUE(inUse("red.png"));
    EXPECT_TRUE(inUse("blue.png"));
    director()->popScene();
    tick();
    EXPECT_FALSE(cache->isCached("blue.png")) << "the popped screen's picture";
    EXPECT_TRUE(cache->isKept("blue.png")) << "kept aside for a quick way back";
    EXPECT_TRUE(inUse("red.png"));
    // Replaced at once: what the next screen shows too stays in use.
    director()->replaceScene(screen({"green.png"}));
    tick();
    EXPECT_FALSE(cache->isCached("red.png"));
    EXPECT_TRUE(inUse("green.png"));
    // Through a fade: the outgoing screen's pictures go when the fade ends.
    director()->replaceScene(TransitionFade::create(0.5f, screen({"red.png"})));
    tick();
    EXPECT_TRUE(inUse("green.png")) << "still fading out";
    // The fade lasts 30 frames, so 40 more carry it past its end, when the outgoing screen is
    // destroyed.
    tick(40);
    EXPECT_FALSE(cache->isCached("green.png"));
    EXPECT_TRUE(cache->isKept("green.png"));
    EXPECT_TRUE(inUse("red.png"));
    const int renders = provider.renders;
    director()->replaceScene(screen({"green.png", "blue.png"}));
    tick();
    EXPECT_EQ(provider.renders, renders) << "what was let go of comes back without a render";
}

TEST_F(SpriteTest, KeptFramesAreNotPrefetchedAgainAndTheBudgetFollowsTheScale) {
    auto* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    {
        auto shown = Sprite::createWithSpriteFrameName("f2.png");
        // f2 is the one frame with a texture when the sheet goes; f1 and f3 were never shown, so
        // they must be prefetched again below.
        frames->removeSpriteFramesFromFile("frames.plist");
    }
    ASSERT_TRUE(TextureCache::getInstance()->isKept("f2.png"));
    provider.prefetched.clear();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("frames.plist"));
    EXPECT_EQ(provider.prefetched, (std::vector<std::string>{"f1.png", "f3.png"})) << "f2 comes back from the kept ones";
    frames->removeSpriteFramesFromFile("frames.plist");

    EXPECT_EQ(TextureCache::keepBudgetFor(1), TextureCache::DEFAULT_KEEP_BUDGET);
    // A larger art scale means larger pictures: here the budget is KEPT_SCREENS times 2160 x 1440
    // pixels at four bytes each. At the smaller scales checked, it does not fall below the
    // default.
    EXPECT_EQ(TextureCache::keepBudgetFor(2.25f), static_cast<size_t>(TextureCache::KEPT_SCREENS * 2160 * 1440 * 4));
    EXPECT_GE(TextureCache::keepBudgetFor(1.125f), TextureCache::DEFAULT_KEEP_BUDGET);
}
