// The second splash's picture is drawn in the background while the first splash runs, so it is ready
// when shown; a player who skips the first splash never has it drawn at all.
#include "MenuFixture.h"
#include "engine/art/ArtCatalogue.h"

namespace {

// Passes every call on to the installed pictures and notes, per picture, the frames it was asked for.
class PictureLog : public ImageProvider {
public:
    // Owns neither argument: both the wrapped provider and the scenario must outlive the calls
    // made through this log.
    PictureLog(ImageProvider* inner, Scenario& s) : inner_(inner), s_(s) {}
    bool renderPicture(const std::string& name, float scale, Image& out) override {
        rendered[name].push_back(frame());
        return inner_->renderPicture(name, scale, out);
    }
    bool designSize(const std::string& name, float& w, float& h) const override { return inner_->designSize(name, w, h); }
    bool sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const override {
        return inner_->sheetFrames(sheet, frames);
    }
    void prefetch(const std::vector<std::string>& names, float scale) override { inner_->prefetch(names, scale); }
    void prefetchInBackground(const std::vector<std::string>& names, float scale) override {
        for (const auto& n : names) inBackground[n].push_back(frame());
        inner_->prefetchInBackground(names, scale);
    }
    void release(const std::vector<std::string>& names) override { inner_->release(names); }

    // Frame numbers by picture name, in the order of the calls. A name without an entry was not
    // asked for, so a test for absence uses count(), as operator[] would add an empty entry.
    std::map<std::string, std::vector<uint64_t>> rendered, inBackground;

private:
    uint64_t frame() const { return s_.director()->getTotalFrames(); }
    ImageProvider* inner_;
    Scenario& s_;
};

class SplashArt : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        watch();
    }
    void TearDown() override {
        // The log must be uninstalled while the scenario still lives, because it reads the frame
        // number from it and stop() destroys it.
        setImageProvider(inner);
        MenuTest::TearDown();
    }
    void watch() {
        inner = imageProvider();
        ASSERT_NE(inner, nullptr);
        pictures = std::make_unique<PictureLog>(inner, *s);
        setImageProvider(pictures.get());
    }
    // A fresh launch.
    void restart() {
        // Same order as in TearDown; watch() then has to wrap the provider found after start(),
        // with a log that begins empty.
        setImageProvider(inner);
        stop();
        start();
        watch();
    }
    ImageProvider* inner = nullptr;
    std::unique_ptr<PictureLog> pictures;
};

TEST_F(SplashArt, TheSecondSplashsPictureIsDrawnAheadOnlyWhenTheFirstRunsItsCourse) {
    auto* art = dynamic_cast<ArtCatalogue*>(inner);
    ASSERT_NE(art, nullptr);
    open(Common::SCENE_LANDSCAPE_SPLASH);
    const uint64_t built = s->director()->getTotalFrames();
    // operator[] makes the empty entry on purpose: references into a map survive later insertions,
    // so this one fills when the request comes.
    const auto& asked = pictures->inBackground[SplashScene::PICTURE];
    ASSERT_TRUE(s->runUntil([&] { return !asked.empty(); }, 3));
    EXPECT_GE(asked[0], built + 80) << "not while the first splash starts";
    EXPECT_LE(asked[0], built + 100);
    // Waits for the drawing to finish, so the cache check does not depend on the worker's speed.
    art->waitForBackground();
    EXPECT_TRUE(art->isCached(SplashScene::PICTURE, TextureCache::getInstance()->getArtScale()));

    ASSERT_TRUE(s->runUntil([this] { return current() == Common::SCENE_SPLASH; }, 3));
    // A request at frame 90, say, requires the second splash to come after frame 150.
    EXPECT_LT(asked[0] + 60, s->director()->getTotalFrames()) << "a second or more before it is needed";
    EXPECT_EQ(asked.size(), 1u);
    settle();
    EXPECT_EQ(current(), Common::SCENE_SPLASH);
    EXPECT_FALSE(fading());
}

TEST_F(SplashArt, ASkipLeavesTheSecondSplashsPictureUndrawn) {
    // The first frame, one well before the request, and one inside the window of 80 to 100 frames
    // allowed above, where a skip only just comes in time.
    for (int frames : {1, 60, 85}) {
        restart();
        open(Common::SCENE_LANDSCAPE_SPLASH);
        s->runFrames(frames);
        s->press(Key::SPACE);
        // Long enough for a request left pending by the skip to show up in the log.
        s->runFor(4);
        ASSERT_TRUE(mainMenu()) << frames;
        EXPECT_EQ(pictures->inBackground.count(SplashScene::PICTURE), 0u) << frames;
        EXPECT_EQ(pictures->rendered.count(SplashScene::PICTURE), 0u) << frames;
    }
}

} // namespace
