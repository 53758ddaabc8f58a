/*
 * Checks what reaches the pixels and the SDL window. The screenshot tests build a scene, render a
 * frame into an off-screen target and read single pixels back, choosing points whose colour
 * follows from position, tint, opacity or clipping. The remaining tests need no such target: one
 * feeds argument lists to the window option parser, the other opens a window under SDL's dummy
 * driver and hands it made-up events, watching what reaches a layer and the lifecycle hooks.
 */
#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "EngineFixture.h"
#include "engine/core/EngineStats.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"
#include "engine/sdl/OffscreenTarget.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlTextRasterizer.h"

class ScreenshotTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The director's frame and the target have the same size, so a layout position can be used
        // directly as a pixel position in pixelAt(). Both count y upwards: (40, 150) reads the
        // clipped blue picture, while counting down from the top would land on the red one at (40,
        // 50).
        director()->setFrameSize(320, 200);
        ASSERT_TRUE(target.create(320, 200));
    }
    OffscreenTarget target;
};

TEST_F(ScreenshotTest, RendersASceneOffScreenWhereItDrew) {
    auto scene = runScene();
    // The low z order puts the white layer behind the pictures, which gives the blending checks
    // below a known background.
    scene->addChild(LayerColor::create({255, 255, 255, 255}), -10);
    auto red = Sprite::create("red.png"); // 40 x 20
    red->setPosition(50, 50);
    scene->addChild(red);
    auto tinted = Sprite::create("red.png");
    tinted->setPosition(150, 50);
    tinted->setColor({0, 255, 255}); // red times cyan is black
    scene->addChild(tinted);
    auto faded = Sprite::create("blue.png");
    faded->setPosition(250, 50);
    faded->setOpacity(128);
    scene->addChild(faded);
    auto clip = Node::create();
    // The rectangle spans x 0 to 60 and y 100 to 200. The picture spans x 28 to 92, so the pixel
    // at x = 40 is drawn and the one at x = 80 is cut.
    clip->setScissorRect(Rect(0, 100, 60, 100));
    auto clipped = Sprite::create("blue.png"); // 64 x 32 centred on x = 60: only its left half shows
    clipped->setPosition(60, 150);
    clip->addChild(clipped);
    scene->addChild(clip);
    auto bar = ProgressBar::create(Sprite::create("red.png"));
    bar->setPosition(200, 150);
    // The 40 wide picture centred on x = 200 spans 180 to 220. At 50 percent it is filled up to
    // 200, so 185 is red and 215 shows the background.
    bar->setPercentage(50);
    scene->addChild(bar);

    target.renderFrame();
    auto rgb = [&](int x, int y) {
        Color4B c = target.pixelAt(x, y);
        return Color3B(c.r, c.g, c.b);
    };
    EXPECT_EQ(rgb(50, 50), Color3B(255, 0, 0));
    EXPECT_EQ(rgb(5, 5), Color3B(255, 255, 255)) << "background";
    EXPECT_EQ(rgb(150, 50), Color3B(0, 0, 0)) << "tint multiplies";
    Color4B half = target.pixelAt(250, 50);
    // Blue at opacity 128 lets 255 - 128 = 127 of the white's red through, while blue is 255 in
    // both and stays full.
    EXPECT_NEAR(half.r, 127, 3);
    EXPECT_NEAR(half.b, 255, 3);
    EXPECT_EQ(rgb(40, 150), Color3B(0, 0, 255));
    EXPECT_EQ(rgb(80, 150), Color3B(255, 255, 255)) << "cut by the scissor rectangle";
    EXPECT_EQ(rgb(185, 150), Color3B(255, 0, 0)) << "the filled half of the bar";
    EXPECT_EQ(rgb(215, 150), Color3B(255, 255, 255)) << "the empty half";

    std::filesystem::path dir = std::filesystem::temp_directory_path() / "brivanta-shot-test";
    std::filesystem::create_directories(dir);
    std::string png = (dir / "frame.png").string();
    ASSERT_TRUE(target.savePng(png));
    FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG file starts with a non-ASCII byte followed by the letters PNG, so the letters begin at
    // index 1.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    std::filesystem::remove_all(dir);
}

// A picture fading out is drawn from its one untinted copy, scaled as it is drawn: every step of the
// opacity shows the pixels a copy converted at that opacity would (premultiplied "over" white), and
// the fade converts nothing new after its first frame.
TEST_F(ScreenshotTest, AFadeIsDrawnFromOneCopyOfThePicture) {
    auto scene = runScene();
    scene->addChild(LayerColor::create({255, 255, 255, 255}), -10);
    auto faded = Sprite::create("blue.png"); // opaque blue
    faded->setPosition(100, 100);
    scene->addChild(faded);
    target.renderFrame();
    // Taken after a first frame at full opacity, so the picture's own upload is already counted
    // and the loop must add nothing.
    const uint64_t before = EngineStats::get().textureUploads;
    for (int opacity : {254, 200, 128, 60, 1}) {
        faded->setOpacity(static_cast<uint8_t>(opacity));
        target.renderFrame();
        const Color4B got = target.pixelAt(100, 100);
        // At opacity 200, a is 200 and inv is 55, so the expected pixel is (55, 55, 255). The
        // tolerance of 1 leaves room for rounding in the blend.
        const int a = 255 * opacity / 255, inv = 255 - a;
        // Blue at that opacity over white: red and green are the white left, blue stays full.
        EXPECT_NEAR(got.r, inv, 1) << "opacity " << opacity;
        EXPECT_NEAR(got.g, inv, 1) << "opacity " << opacity;
        EXPECT_EQ(got.b, 255) << "opacity " << opacity;
    }
    EXPECT_EQ(EngineStats::get().textureUploads, before) << "no conversion per opacity step";
}

TEST_F(ScreenshotTest, TrueTypeTextIsDrawnAndAligned) {
    SdlTextRasterizer text;
    ASSERT_TRUE(text.ok());
    setTextRasterizer(&text);
    auto scene = runScene();
    // The box is 300 wide and centred on x = 160, so it spans 10 to 310, the range scanned below.
    // The text is short enough to leave the part left of x = 100 empty when aligned right.
    auto label = Label::create("¡Atención! ñandú", "DINBlack.ttf", 16, Size(300, 0), TextAlignment::Right);
    label->setPosition(160, 100);
    label->setColor({255, 255, 0});
    scene->addChild(label);
    ASSERT_NE(label->getTexture(), nullptr);
    target.renderFrame();
    // Yellow ink in the right half of the box, none at its far left.
    int inkLeft = 0, inkRight = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 10; x < 310; ++x) {
            Color4B c = target.pixelAt(x, y);
            // Strong red and green with little blue is yellow ink; black background and faint edge
            // pixels are not counted.
            if (c.r > 128 && c.g > 128 && c.b < 64) (x < 100 ? inkLeft : inkRight)++;
        }
    EXPECT_EQ(inkLeft, 0);
    EXPECT_GT(inkRight, 50);
    // The rasterizer is a local of this test, so the pointer handed out above is taken back before
    // it goes.
    setTextRasterizer(nullptr);
}

TEST(WindowOptions, ParsesSizesAndRefusesNonsense) {
    // The sizes and the fullscreen flag are compared just for accepted lines; a refused one must
    // leave an error message instead.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int w, h;
        bool fullscreen;
    };
    // Beyond the plain forms, the table fixes that a capital X separates sizes too, that --assets
    // and its value are passed over, and that a well-formed but tiny size or trailing text is
    // refused.
    std::vector<Case> cases{
        {{}, true, 1280, 720, false},
        {{"--windowed", "1024x768"}, true, 1024, 768, false},
        {{"--fullscreen"}, true, 1280, 720, true},
        {{"--assets", "x", "--windowed", "800X600"}, true, 800, 600, false},
        {{"--windowed"}, false, 0, 0, false},
        {{"--windowed", "big"}, false, 0, 0, false},
        {{"--windowed", "10x10"}, false, 0, 0, false},
        {{"--windowed", "1280x720junk"}, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        WindowOptions o;
        std::string err;
        bool ok = parseWindowOptions(c.args, o, err);
        // back() on an empty vector is undefined, hence the check before naming the failing case.
        EXPECT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args.back());
        if (!ok) {
            EXPECT_FALSE(err.empty());
            continue;
        }
        EXPECT_EQ(o.width, c.w);
        EXPECT_EQ(o.height, c.h);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
    }
}

TEST(SdlWindow, OpensWithTheDummyDriverAndMapsInput) {
    if (!SDL_getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    Log::setQuiet(true);
    Director::getInstance()->reset();
    {
        // The inner block ends the app's life before the director is reset for the tests that
        // follow.
        SdlApp app;
        WindowOptions o;
        o.width = 640;
        o.height = 400;
        o.software = true;
        ASSERT_TRUE(app.init(o));
        EXPECT_EQ(Director::getInstance()->getWinSizeInPixels(), Size(640, 400));
        struct Counter : Layer {
            Point at;
            int backs = 0;
            Counter() {
                setTouchEnabled(true);
                setKeypadEnabled(true);
            }
            bool onTouchBegan(Touch* t) override {
                at = t->getLocationInPixels();
                return true;
            }
            void onKeyBack() override { ++backs; }
        };
        auto scene = Scene::create();
        RefPtr<Counter> c(new Counter());
        scene->addChild(c);
        Director::getInstance()->runWithScene(scene);
        // One tick before the events, so that the scene is running when input arrives.
        Director::getInstance()->tick(0);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 100;
        e.button.y = 50;
        app.handleEvent(e);
        // The window is 400 high, so a click at y = 50 from the top is 400 - 50 = 350 from the
        // bottom.
        EXPECT_EQ(c->at, Point(100, 350)) << "window y down becomes layout y up";
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = SDLK_ESCAPE;
        app.handleEvent(k);
        EXPECT_EQ(c->backs, 1);
        int background = 0, foreground = 0;
        Director::getInstance()->setLifecycleHooks([&] { ++background; }, [&] { ++foreground; });
        SDL_Event w{};
        w.type = SDL_WINDOWEVENT;
        w.window.event = SDL_WINDOWEVENT_MINIMIZED;
        app.handleEvent(w);
        w.window.event = SDL_WINDOWEVENT_RESTORED;
        app.handleEvent(w);
        EXPECT_EQ(background, 1);
        EXPECT_EQ(foreground, 1);
        // The hooks capture the two counters by reference, so they are removed before those go out
        // of scope.
        Director::getInstance()->setLifecycleHooks(nullptr, nullptr);
    }
    Director::getInstance()->reset();
    Log::setQuiet(false);
}
