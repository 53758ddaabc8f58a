/*
 * Gives engine tests a clean shared director and pictures painted from a table in memory, so no
 * art has to be loaded. SetUp resets the director and plugs in the provider before the test body
 * runs; TearDown undoes this, since both are global state that the next test would inherit. Tests
 * move time forward by hand through tick, and read the provider's public counters and lists to see
 * what the engine asked for.
 */
#pragma once
// A fresh headless engine per test: 960 x 640 pixels, content scale 1, a virtual clock at 60 Hz and
// a picture provider that knows a few solid-colour pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/core/Director.h"
#include "engine/core/ImageProvider.h"
#include "engine/core/Scene.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextRasterizer.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"

class FakeProvider : public ImageProvider {
public:
    struct Pic {
        float w, h;
        uint8_t r, g, b;
    };
    // Sizes are in design units; the pixel size comes from multiplying by the scale passed to
    // renderPicture.
    std::map<std::string, Pic> pictures{
        {"red.png", {40, 20, 255, 0, 0}}, {"green.png", {10, 10, 0, 255, 0}}, {"blue.png", {64, 32, 0, 0, 255}},
        {"f1.png", {8, 8, 10, 10, 10}},   {"f2.png", {8, 8, 20, 20, 20}},     {"f3.png", {8, 8, 30, 30, 30}}};
    std::map<std::string, std::vector<std::string>> sheets{{"frames.plist", {"f1.png", "f2.png", "f3.png"}}};
    int renders = 0;
    std::vector<std::string> prefetched;
    std::vector<std::string> released;
    float prefetchScale = 0;

    // Names pile up over repeated calls, while the scale kept is that of the latest call.
    void prefetch(const std::vector<std::string>& names, float scale) override {
        prefetched.insert(prefetched.end(), names.begin(), names.end());
        prefetchScale = scale;
    }
    std::vector<std::string> ready; // rasterised ahead: takeIfReady hands them over once
    bool takeIfReady(const std::string& name, float scale, Image& out) override {
        auto it = std::find(ready.begin(), ready.end(), name);
        if (it == ready.end()) return false;
        // The name is removed before rendering, so a second request for it returns false unless
        // the test lists it again.
        ready.erase(it);
        return renderPicture(name, scale, out);
    }
    void release(const std::vector<std::string>& names) override {
        released.insert(released.end(), names.begin(), names.end());
    }

    bool renderPicture(const std::string& name, float scale, Image& out) override {
        auto it = pictures.find(name);
        if (it == pictures.end()) return false;
        ++renders;
        // Adding 0.5 before the cast rounds to the nearest pixel: a width of 10 at scale 0.25
        // gives 2.5, then 3.
        out.width = static_cast<int>(it->second.w * scale + 0.5f);
        out.height = static_cast<int>(it->second.h * scale + 0.5f);
        out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
        for (size_t i = 0; i < out.pixels.size(); i += 4) {
            out.pixels[i] = it->second.r;
            out.pixels[i + 1] = it->second.g;
            out.pixels[i + 2] = it->second.b;
            out.pixels[i + 3] = 255;
        }
        return true;
    }
    bool designSize(const std::string& name, float& w, float& h) const override {
        auto it = pictures.find(name);
        if (it == pictures.end()) return false;
        w = it->second.w;
        h = it->second.h;
        return true;
    }
    bool sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const override {
        auto it = sheets.find(sheet);
        if (it == sheets.end()) return false;
        frames = it->second;
        return true;
    }
};

class EngineTest : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 60;

    void SetUp() override {
        Log::setQuiet(true);
        // The director outlives each test, so the reset has to come before the settings below or
        // it could undo them.
        director()->reset();
        director()->setFrameSize(960, 640);
        director()->setContentScaleFactor(1);
        director()->setRenderer(nullptr);
        setImageProvider(&provider);
        setTextRasterizer(nullptr);
        TextureCache::getInstance()->setArtScale(1);
    }
    void TearDown() override {
        director()->reset();
        // The engine holds a bare pointer to a member of this fixture, which must be dropped
        // before the fixture is destroyed.
        setImageProvider(nullptr);
        Log::setQuiet(false);
    }

    static Director* director() { return Director::getInstance(); }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->tick(DT);
    }
    // A running scene, entered at once.
    RefPtr<Scene> runScene() {
        RefPtr<Scene> s = Scene::create();
        director()->runWithScene(s);
        // One frame passes before the scene is returned, so a test's own ticks count from after
        // it.
        tick();
        return s;
    }

    FakeProvider provider;
};
