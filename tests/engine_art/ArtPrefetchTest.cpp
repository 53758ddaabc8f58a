#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "engine/art/ArtCatalogue.h"
#include "engine/platform/Log.h"

namespace {

std::vector<uint8_t> want(ArtCatalogue& art, const std::string& name, float scale) {
    Image img;
    art.renderPicture(name, scale, img);
    return img.pixels;
}

// The game screen's real art (text, gradients, blurs, templates) drawn on the pool by several callers
// at once, against the same names drawn one by one on this thread by a second catalogue.
TEST(ArtPrefetch, SeveralCallersFillTheCacheWithTheSerialImages) {
    const char* assets = std::getenv("BRIVANTA_ASSETS");
    ASSERT_NE(assets, nullptr) << "set BRIVANTA_ASSETS to the built package";
    const std::string catalogue = std::string(assets) + "/art/catalogue.json";
    const float scale = 1.125f;
    Log::Capture capture;
    ArtCatalogue serial, pooled;
    serial.load(catalogue);
    pooled.load(catalogue);

    auto screens = serial.screens();
    ASSERT_TRUE(screens.count("game"));
    std::vector<std::string> names;
    for (const auto& n : screens["game"])
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    ASSERT_GT(names.size(), 100u);
    names.insert(names.begin() + long(names.size() / 2), "no_existe.png");

    std::map<std::string, Image> want;
    for (const auto& n : names) {
        Image img;
        if (serial.renderPicture(n, scale, img)) want[n] = std::move(img);
    }
    ASSERT_EQ(want.size(), names.size() - 1) << "only the made-up name may fail";

    capture.clear();
    pooled.setPoolSize(4);
    std::atomic<int> refused{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&, t] {
            std::vector<std::string> mine = names; // each caller starts at another third of the list
            std::rotate(mine.begin(), mine.begin() + long(t * mine.size() / 3), mine.end());
            if (!pooled.prefetchPictures(mine, scale)) ++refused;
        });
    }
    callers.emplace_back([&] {
        // The core's call: sheet names for their frames, through the provider interface.
        ImageProvider& provider = pooled;
        provider.prefetch({"pins.plist", "dado3.plist", "no_existe.png"}, scale);
    });
    for (auto& c : callers) c.join();

    EXPECT_EQ(refused.load(), 3);
    EXPECT_EQ(capture.count("no_existe.png"), 1u) << ::testing::PrintToString(capture.lines());
    EXPECT_EQ(capture.lines().size(), 1u) << ::testing::PrintToString(capture.lines());
    ASSERT_EQ(pooled.cachedImageCount(), want.size());
    for (const auto& [name, image] : want) {
        Image got;
        ASSERT_TRUE(pooled.renderPicture(name, scale, got)) << name;
        EXPECT_EQ(got.width, image.width) << name;
        EXPECT_EQ(got.height, image.height) << name;
        EXPECT_TRUE(got.pixels == image.pixels) << name << " differs from its one-thread render";
    }
    EXPECT_EQ(pooled.cachedImageCount(), want.size()); // every look-up above was a cache hit
}

// A background request returns before its pictures are drawn; they then come from the cache, the
// same as drawn on the caller's thread; a picture asked for while its request runs is drawn once; and
// a catalogue destroyed with requests still queued drops them without waiting for them.
TEST(ArtPrefetch, BackgroundRequestsReturnAtOnceAndFillTheCache) {
    const char* assets = std::getenv("BRIVANTA_ASSETS");
    ASSERT_NE(assets, nullptr) << "set BRIVANTA_ASSETS to the built package";
    const std::string catalogue = std::string(assets) + "/art/catalogue.json";
    const float scale = 1.125f;
    const std::vector<std::string> cards = {"pregunta_azul.png", "pregunta_verde_computador.png", "toca_la_pantalla.png"};
    ArtCatalogue serial, background;
    serial.load(catalogue);
    background.load(catalogue);
    background.setPoolSize(2);

    ImageProvider& provider = background;
    provider.prefetchInBackground(cards, scale);
    // Asked for at once: waits for (or does) the one render, never two.
    Image first;
    ASSERT_TRUE(background.renderPicture(cards[0], scale, first));
    background.waitForBackground();
    EXPECT_EQ(background.cachedImageCount(), cards.size());
    for (const auto& name : cards) {
        Image want, got;
        ASSERT_TRUE(serial.renderPicture(name, scale, want)) << name;
        ASSERT_TRUE(background.renderPicture(name, scale, got)) << name;
        EXPECT_TRUE(got.pixels == want.pixels) << name << " differs from its one-thread render";
    }
    EXPECT_TRUE(first.pixels == want(serial, cards[0], scale)) << "the picture asked for during its prefetch";
    EXPECT_EQ(background.cachedImageCount(), cards.size()) << "every look-up was a cache hit";

    {
        ArtCatalogue leaving;
        leaving.load(catalogue);
        auto names = serial.screens()["game"];
        for (int i = 0; i < 20; ++i) leaving.prefetchInBackground(names, scale + 0.01f * static_cast<float>(i));
    } // must not wait for the twenty requests, nor crash
}

} // namespace
