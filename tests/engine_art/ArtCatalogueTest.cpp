/*
 * Checks how the art catalogue turns named entries of a JSON file into pixels, and how it caches,
 * hands over and refuses them. Most tests share one fixture catalogue, loaded afresh for each, and
 * judge a rendered image by its size and a few sampled pixels. Template filling is tested directly
 * on strings. The last group writes small catalogues with structural faults to a temporary folder
 * and checks which ones make loading fail and which only add a problem to the report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/art/ArtCatalogue.h"
#include "engine/art/SvgTemplate.h"
#include "engine/platform/Log.h"

#include "ArtFixtures.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
    int r, g, b, a;
};
// Reads one pixel from tightly packed rows, four bytes to a pixel, without a bounds check, so x
// and y must lie inside the image. In a 40 wide picture, (22, 10) starts at byte (10 * 40 + 22) *
// 4 = 1688.
Rgba at(const Image& img, int x, int y) {
    const uint8_t* p = &img.pixels[(size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
void expectNear(Rgba got, Rgba want, int tolerance = 2) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

class ArtCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Holds back load messages for the length of SetUp only; the tests that count log lines
        // open their own capture.
        Log::Capture quiet;
        ASSERT_TRUE(art.load(fixture("catalogue.json")));
    }
    ArtCatalogue art;
};

// The two sprite scales the windows use most: 640 x 480 (0.75) and 1280 x 720 (1.125).
TEST_F(ArtCatalogueTest, RendersExactPixelSizesAndColoursAtTwoScales) {
    struct Case {
        float scale;
        int w, h;
    };
    // The design size is 40 x 20. At 1.125 the height is 22.5, which has to come out as 23 rows.
    for (Case c : {Case{0.75f, 30, 15}, Case{1.125f, 45, 23}, Case{2.0f, 80, 40}}) {
        SCOPED_TRACE(c.scale);
        Image img;
        ASSERT_TRUE(art.renderPicture("mitad_roja.png", c.scale, img));
        ASSERT_EQ(img.width, c.w);
        ASSERT_EQ(img.height, c.h);
        ASSERT_EQ(img.pixels.size(), size_t(c.w * c.h * 4));
        expectNear(at(img, 2, 2), {255, 0, 0, 255});
        expectNear(at(img, c.w - 2, c.h - 2), {0, 0, 0, 0});
    }
}

TEST_F(ArtCatalogueTest, ViewBoxIsStretchedToTheDesignBox) {
    // A square viewBox in a 2:1 box: the right half must be green to the very edge, not letterboxed.
    Image img;
    ASSERT_TRUE(art.renderPicture("estirado.png", 1.0f, img));
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 20);
    expectNear(at(img, 2, 10), {0, 0, 0, 0});
    expectNear(at(img, 18, 10), {0, 0, 0, 0});
    expectNear(at(img, 22, 10), {0, 255, 0, 255});
    // Letterboxed, the square would fill only x 10 to 30 and leave this corner transparent.
    expectNear(at(img, 39, 0), {0, 255, 0, 255});
}

TEST_F(ArtCatalogueTest, PixelsArePremultipliedRgbaTopRowFirst) {
    Image img;
    ASSERT_TRUE(art.renderPicture("velo.png", 1.0f, img));
    // Premultiplied means red is scaled by alpha as well: 255 at half opacity gives 128, where
    // straight alpha would hold 255.
    expectNear(at(img, 5, 1), {128, 0, 0, 128}); // half-transparent red, top half
    expectNear(at(img, 5, 8), {0, 0, 255, 255});  // opaque blue, bottom half
}

TEST_F(ArtCatalogueTest, DesignSizesAndSheetsFromIncludedFiles) {
    float w = 0, h = 0;
    ASSERT_TRUE(art.designSize("clavija_b.png", w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 30);
    EXPECT_FALSE(art.designSize("nada.png", w, h));

    std::vector<std::string> frames;
    ASSERT_TRUE(art.sheetFrames("pins.plist", frames));
    EXPECT_EQ(frames, (std::vector<std::string>{"clavija_a.png", "clavija_b.png"}));
    EXPECT_FALSE(art.sheetFrames("nada.plist", frames));

    Image img;
    ASSERT_TRUE(art.renderPicture("clavija_b.png", 1.0f, img));
    expectNear(at(img, 10, 15), {0, 255, 0, 255}); // the included template with this entry's tone
    // The same catalogue holds entries with a missing SVG or parameter, yet none counts as a load
    // problem: those faults show up only when the picture is drawn.
    EXPECT_TRUE(art.problems().empty());

    auto screens = art.screens();
    ASSERT_EQ(screens.count("tablero"), 1u);
    EXPECT_EQ(screens["tablero"], (std::vector<std::string>{"mitad_roja.png", "clavija_a.png", "clavija_b.png"}));
}

TEST_F(ArtCatalogueTest, TemplateWithMarkupInItsParameterStillRenders) {
    Image img;
    ASSERT_TRUE(art.renderPicture("etiqueta.png", 1.0f, img)); // the label holds & < > "
    EXPECT_EQ(img.width, 64);
    expectNear(at(img, 1, 1), {0, 0, 255, 255});
}

TEST(SvgTemplate, SubstitutesEscapedValuesAndReportsMissingKeys) {
    std::string out, missing;
    // Spaces inside the braces are ignored, a key may be used more than once, and values are
    // escaped alike in attributes and text, so a double quote is replaced in both places.
    ASSERT_TRUE(SvgTemplate::fill("<t a=\"{{a}}\">{{ b }}</t>{{a}}", {{"a", "x\"y"}, {"b", "P&R <3> 'q'"}}, out, missing));
    EXPECT_EQ(out, "<t a=\"x&quot;y\">P&amp;R &lt;3&gt; &apos;q&apos;</t>x&quot;y");

    EXPECT_FALSE(SvgTemplate::fill("<t>{{a}}{{c}}</t>", {{"a", "1"}}, out, missing));
    EXPECT_EQ(missing, "c");

    ASSERT_TRUE(SvgTemplate::fill("<t>{{a</t>", {}, out, missing)); // unclosed braces stay as text
    EXPECT_EQ(out, "<t>{{a</t>");
}

TEST_F(ArtCatalogueTest, FaultyPicturesFailWithOneLogLineEach) {
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"nada.png", "not in the catalogue"},
        {"sin_param.png", "\"tone\""},
        {"roto.png", "broken.svg"},
        {"falta.png", "not_there.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture capture;
        Image img;
        EXPECT_FALSE(art.renderPicture(c.name, 1.0f, img));
        // Another scale of a failed name must not log again: three attempts at two scales leave
        // one line.
        EXPECT_FALSE(art.renderPicture(c.name, 1.5f, img));
        EXPECT_FALSE(art.renderPicture(c.name, 1.0f, img));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(c.name), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find(c.logged), std::string::npos) << capture.lines()[0];
    }
}

TEST_F(ArtCatalogueTest, BadScalesFailWithoutCrashing) {
    Log::Capture capture;
    Image img;
    // None of these refusals is held against the name, since velo.png still renders below.
    for (float s : {0.0f, -1.0f, std::nanf(""), 1e9f}) EXPECT_FALSE(art.renderPicture("velo.png", s, img)) << s;
    EXPECT_TRUE(art.renderPicture("velo.png", 0.01f, img)); // tiny but positive: one pixel
    EXPECT_EQ(img.width, 1);
}

TEST_F(ArtCatalogueTest, CachesPerScaleAndReleasesOneSheet) {
    Image img;
    ASSERT_TRUE(art.renderPicture("mitad_roja.png", 0.75f, img));
    ASSERT_TRUE(art.renderPicture("mitad_roja.png", 1.125f, img));
    EXPECT_EQ(img.width, 45); // not the cached 0.75 image
    ASSERT_TRUE(art.preloadSheet("pins.plist", 1.0f));
    ASSERT_TRUE(art.preloadSheet("pins.plist", 2.0f));
    // Each scale is an entry of its own: 2 of mitad_roja.png plus 2 pins at 2 scales makes 6.
    // Releasing the sheet drops its 4 at both scales and leaves 2.
    EXPECT_EQ(art.cachedImageCount(), 6u);

    art.releaseSheet("pins.plist");
    EXPECT_EQ(art.cachedImageCount(), 2u);
    ASSERT_TRUE(art.renderPicture("clavija_a.png", 2.0f, img)); // renders again after release
    EXPECT_EQ(img.height, 60);
    art.clearCache();
    EXPECT_EQ(art.cachedImageCount(), 0u);
}

TEST_F(ArtCatalogueTest, PrefetchesStopAtTheBudgetInTheListedOrder) {
    // At scale 1: mitad_roja 40x20 (3200 bytes), each pin 20x30 (2400 bytes).
    art.setPrefetchBudget(3200 + 2400);
    // The first two fill the 5600 byte budget exactly, which is still allowed; clavija_b.png would
    // bring it to 8000 and is skipped.
    EXPECT_TRUE(art.prefetchPictures({"mitad_roja.png", "pins.plist"}, 1.0f)) << "a picture left out is no failure";
    EXPECT_EQ(art.cachedImageCount(), 2u);
    EXPECT_EQ(art.cachedBytes(), 3200u + 2400u);

    Image img;
    ASSERT_TRUE(art.renderPicture("clavija_b.png", 1.0f, img));
    EXPECT_EQ(art.cachedImageCount(), 3u) << "asked for one by one, a picture is cached over the budget";
    // Leaves the two pins, 4800 bytes, so the next prefetch has no room for another 3200.
    art.release({"mitad_roja.png"});
    EXPECT_TRUE(art.prefetchPictures({"mitad_roja.png"}, 1.0f));
    EXPECT_EQ(art.cachedImageCount(), 2u) << "4800 + 3200 is over the budget";

    art.setPrefetchBudget(0);
    EXPECT_TRUE(art.prefetchPictures({"mitad_roja.png"}, 1.0f));
    EXPECT_EQ(art.cachedImageCount(), 3u) << "no budget, no bound";
}

TEST_F(ArtCatalogueTest, TakingAPictureLeavesNoCopyOfItBehind) {
    Image copied;
    ASSERT_TRUE(art.renderPicture("mitad_roja.png", 1.0f, copied));
    // A second scale, so the take below can show that it empties the whole name and not just the
    // scale it returns.
    ASSERT_TRUE(art.prefetchPictures({"mitad_roja.png"}, 2.0f));
    ASSERT_EQ(art.cachedImageCount(), 2u);

    Image taken;
    ASSERT_TRUE(art.takePicture("mitad_roja.png", 1.0f, taken));
    EXPECT_EQ(taken.width, copied.width);
    EXPECT_EQ(taken.pixels, copied.pixels);
    EXPECT_EQ(art.cachedImageCount(), 0u) << "the name's other scales go as release() drops them";
    EXPECT_FALSE(art.takeIfReady("mitad_roja.png", 1.0f, taken)) << "gone, and not rendered again";
    ASSERT_TRUE(art.prefetchPictures({"mitad_roja.png"}, 1.0f));
    Image ready;
    ASSERT_TRUE(art.takeIfReady("mitad_roja.png", 1.0f, ready));
    EXPECT_EQ(ready.pixels, copied.pixels);
    EXPECT_EQ(art.cachedImageCount(), 0u);

    ASSERT_TRUE(art.takePicture("clavija_a.png", 2.0f, taken)); // not cached: rendered and handed over
    EXPECT_EQ(taken.height, 60);
    EXPECT_EQ(taken.pixels.size(), size_t(taken.width * taken.height * 4));
    EXPECT_EQ(art.cachedImageCount(), 0u);
    Log::Capture quiet;
    EXPECT_FALSE(art.takePicture("no_such.png", 1.0f, taken));
}

// Catalogues with faults in their structure, written to a temporary folder.
class BrokenCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folders.
        dir = fs::temp_directory_path() / ("brivanta_art_" + std::to_string(::getpid()));
        fs::create_directories(dir / "pictures");
        write("pictures/ok.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><rect width="1" height="1"/></svg>)");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // catalogue is loaded. An existing file is overwritten.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string path(const std::string& name) { return (dir / name).string(); }
    bool anyProblem(const ArtCatalogue& art, const std::string& text) {
        for (const auto& p : art.problems())
            if (p.find(text) != std::string::npos) return true;
        return false;
    }
    fs::path dir;
};

// A file that cannot be used as a catalogue, whether the root or an include, makes load() return
// false. A fault in a single picture, sheet or screen is listed as a problem while load() still
// returns true.
TEST_F(BrokenCatalogueTest, StructuralFaultsAreReportedAndTheRestStaysUsable) {
    struct Case {
        const char* root;
        bool loads;
        const char* problem;
    };
    // Helpers for the cases: a.json is sound and clashes only with a root that defines dup.png
    // too, loop.json includes itself, and bad.json is cut short.
    write("a.json", R"({"pictures": {"dup.png": {"svg": "pictures/ok.svg", "size": [1, 1]}}})");
    write("loop.json", R"({"include": ["loop.json"]})");
    write("bad.json", R"({"pictures": )");
    const Case cases[] = {
        {R"({"include": ["a.json"], "pictures": {"dup.png": {"svg": "pictures/ok.svg", "size": [1, 1]}}})", true, "defined twice"},
        {R"({"include": ["loop.json"]})", false, "includes itself"},
        {R"({"include": ["bad.json"]})", false, "bad.json is not a JSON object"},
        {R"({"include": ["absent.json"]})", false, "cannot read catalogue"},
        {R"({"include": ["../a.json"]})", false, "inside the art folder"},
        {R"({"pictures": {"x.png": {"svg": "/etc/passwd", "size": [1, 1]}}})", true, "relative SVG path"},
        {R"({"pictures": {"x.png": {"svg": "pictures/ok.svg"}}})", true, "needs \"size\""},
        {R"({"pictures": {"x.png": {"svg": "pictures/ok.svg", "size": [0, 1]}}})", true, "needs \"size\""},
        {R"({"pictures": {"x.png": {"size": [1, 1]}}})", true, "exactly one of"},
        {R"({"pictures": {"x.png": {"template": "nope", "size": [1, 1]}}})", true, "unknown template"},
        {R"({"sheets": {"s.plist": ["ghost.png"]}})", true, "not a picture"},
        {R"({"screens": {"menu": ["ghost.png"]}})", true, "neither a picture nor a sheet"},
        {"[1, 2]", false, "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        write("root.json", c.root);
        Log::Capture capture;
        ArtCatalogue art;
        EXPECT_EQ(art.load(path("root.json")), c.loads);
        EXPECT_TRUE(anyProblem(art, c.problem));
        // Ties the two reports together: one log line for each problem, no more and no fewer.
        EXPECT_EQ(capture.lines().size(), art.problems().size());
    }

    // A broken include does not take the good parts of the catalogue with it.
    write("root.json", R"({"include": ["bad.json", "a.json"], "pictures": {"own.png": {"svg": "pictures/ok.svg", "size": [2, 2]}}})");
    Log::Capture capture;
    ArtCatalogue art;
    // The false comes from bad.json, yet both the root's own picture and the one from the include
    // listed after it still render.
    EXPECT_FALSE(art.load(path("root.json")));
    Image img;
    EXPECT_TRUE(art.renderPicture("own.png", 1.0f, img));
    EXPECT_TRUE(art.renderPicture("dup.png", 1.0f, img));
}

} // namespace
