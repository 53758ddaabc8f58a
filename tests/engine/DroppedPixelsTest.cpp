/*
 * Checks that a texture can give up its pixels once the renderer has uploaded them, and get them
 * back when the upload is lost. The fixture draws real frames into a memory surface, reads single
 * pixels back and compares their colours. The count of pictures rendered by the provider shows
 * whether a frame needed the art again. The last test works without a renderer and drives the same
 * drop and restore steps directly on a texture, with a restore hook that succeeds, gives a wrong
 * size or fails.
 */
#include <SDL.h>

#include "EngineFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

// The window's way of drawing, in SDL's software renderer on a surface we can read: no target
// surface is handed over, so pictures go through SDL textures and may drop their own pixels.
class DroppedPixelsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        director()->setFrameSize(W, H);
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<SdlRenderer>(sdl);
        director()->setRenderer(renderer.get());
    }
    void TearDown() override {
        director()->setRenderer(nullptr);
        director()->reset(); // the textures go before the renderer that uploaded them
        // Our renderer works through the SDL one, and that one draws into the surface, so they are
        // taken down in this order. The null checks cover a SetUp that stopped halfway.
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        EngineTest::TearDown();
    }
    void frame() {
        director()->drawScene();
        // SDL may hold drawing commands back in a batch; without the flush the surface could still
        // show the frame before.
        SDL_RenderFlush(sdl);
    }
    Color4B pixelAt(int x, int yUp) const {
        // The engine counts y from the bottom and the surface from the top: yUp = 30 is row 160 -
        // 1 - 30 = 129.
        const int y = H - 1 - yUp;
        // The pitch is in bytes, so the row is found with a byte pointer and only then read as
        // 32-bit pixels. In ARGB8888 red sits at bit 16, green at bit 8 and blue at bit 0.
        const uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x];
        return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
    }
    // White ground; red plain and tinted cyan (black), blue plain and half faded.
    RefPtr<Scene> scene() {
        auto s = runScene();
        s->addChild(LayerColor::create({255, 255, 255, 255}), -10);
        auto place = [&](const char* name, float x, float y) {
            auto sprite = Sprite::create(name);
            sprite->setPosition(x, y);
            s->addChild(sprite);
            return sprite;
        };
        red = place("red.png", 40, 30);
        // Tinting multiplies the channels: (255, 0, 0) by (0, 255, 255) leaves 0 in all three,
        // which is black.
        place("red.png", 120, 30)->setColor({0, 255, 255});
        blue = place("blue.png", 60, 100);
        // Over white, red and green come out as 255 x (1 - 128/255) = 127 while blue stays at 255.
        place("blue.png", 160, 100)->setOpacity(128);
        return s;
    }
    void expectColours() {
        struct Case {
            int x, y;
            Color4B want;
        };
        for (Case c : {Case{40, 30, {255, 0, 0, 255}}, Case{120, 30, {0, 0, 0, 255}}, Case{60, 100, {0, 0, 255, 255}},
                       Case{160, 100, {127, 127, 255, 255}}, Case{200, 30, {255, 255, 255, 255}}}) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
            const Color4B got = pixelAt(c.x, c.y);
            // Two steps of tolerance allow for rounding in the blending.
            EXPECT_NEAR(got.r, c.want.r, 2);
            EXPECT_NEAR(got.g, c.want.g, 2);
            EXPECT_NEAR(got.b, c.want.b, 2);
        }
    }

    static constexpr int W = 240, H = 160;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    RefPtr<Sprite> red, blue;
};

TEST_F(DroppedPixelsTest, UploadedPicturesKeepNoSecondCopyAndDrawTheSameTintedOrFaded) {
    ASSERT_TRUE(renderer->dropsPixels());
    auto s = scene();
    frame();
    EXPECT_FALSE(red->getTexture()->hasPixels());
    EXPECT_FALSE(blue->getTexture()->hasPixels());
    EXPECT_EQ(red->getTexture()->pixelsWide(), 40) << "the size stays";
    expectColours();
    // Taken after the first frame, so only rendering caused by the second would change it.
    const int renders = provider.renders;
    frame();
    expectColours();
    EXPECT_EQ(provider.renders, renders) << "drawing again needs no pixels of the core";
}

TEST_F(DroppedPixelsTest, LostUploadsAreMadeAgainFromTheArt) {
    auto s = scene();
    frame();
    const int renders = provider.renders;
    renderer->dropUploads(); // what a lost device asks
    // Blackens the surface, so that colours left from the first frame cannot pass for a new
    // drawing.
    SDL_FillRect(surface, nullptr, 0);
    frame();
    // Four sprites share two pictures, so two renderings are enough.
    EXPECT_EQ(provider.renders, renders + 2) << "each picture rasterised once more";
    expectColours();
    EXPECT_FALSE(red->getTexture()->hasPixels()) << "and dropped again once uploaded";
}

TEST_F(DroppedPixelsTest, TexturesThatCannotBeMadeAgainKeepTheirPixels) {
    auto s = runScene();
    // A solid texture is made from numbers and has no restore hook here, so its pixels are the
    // only source for a second upload.
    auto solid = Sprite::createWithTexture(Texture2D::solid(20, 20, 0, 255, 0, 255));
    solid->setPosition(30, 30);
    s->addChild(solid);
    frame();
    EXPECT_TRUE(solid->getTexture()->hasPixels());
    renderer->dropUploads();
    frame();
    const Color4B got = pixelAt(30, 30);
    EXPECT_EQ(got.g, 255);
}

TEST(Texture2DRestore, PixelsComeBackOnlyAtTheirOwnSize) {
    Log::Capture quiet;
    struct Case {
        const char* what;
        int restoredWidth;
        bool ok;
    };
    for (Case c : {Case{"same size", 4, true}, Case{"another size", 5, false}, Case{"hook fails", 0, false}}) {
        SCOPED_TRACE(c.what);
        auto tex = Texture2D::solid(4, 2, 255, 0, 0, 255);
        const std::vector<uint8_t> before = tex->image().pixels;
        int calls = 0;
        // Stands in for rendering the art again. A width of 0 makes it report failure, and 5 gives
        // a picture that does not fit the 4 x 2 texture.
        tex->setRestore([&](Image& out) {
            ++calls;
            if (c.restoredWidth == 0) return false;
            out.width = c.restoredWidth;
            out.height = 2;
            out.pixels.assign(static_cast<size_t>(out.width) * 2 * 4, 0);
            // Four bytes to a pixel: setting the first and the last gives opaque red, the same as
            // the solid texture above. At width 4 that is 4 x 2 x 4 = 32 bytes.
            for (size_t i = 0; i < out.pixels.size(); i += 4) out.pixels[i] = out.pixels[i + 3] = 255;
            return true;
        });
        tex->dropPixels();
        EXPECT_FALSE(tex->hasPixels());
        // The size must outlast the pixels, as a restored picture is measured against it.
        EXPECT_EQ(tex->pixelsWide(), 4);
        EXPECT_EQ(tex->restorePixels(), c.ok);
        EXPECT_EQ(tex->hasPixels(), c.ok);
        if (c.ok) {
            EXPECT_EQ(tex->image().pixels, before);
        }
        // A second request: after a success the pixels are there and the hook stays at one call,
        // while after a failure it is tried again and reaches two.
        EXPECT_TRUE(tex->restorePixels() == c.ok);
        EXPECT_EQ(calls, c.ok ? 1 : 2) << "pixels that are there are not made again";
    }
    auto plain = Texture2D::solid(2, 2, 0, 0, 255, 255);
    // No hook was set, so this call leaves the texture as it is.
    plain->dropPixels();
    EXPECT_TRUE(plain->hasPixels()) << "without a way back, the pixels stay";
}

} // namespace
