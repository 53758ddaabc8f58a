/*
 * Tests the check that compares a list of asset names with a catalogue, renders them at several
 * scales and reports faults and screen timings, and also the PNG writer. The main test reads a
 * names file, loads the catalogue, runs the check and counts faults by the text they contain. The
 * writer is verified by reading its file back with Cairo.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/art/ArtCheck.h"
#include "engine/art/PngFile.h"
#include "engine/platform/Log.h"

#include "ArtFixtures.h"

namespace {

// Counts matching faults rather than stopping at the first, so a test can prove that a fault is
// reported exactly once.
size_t faultsMentioning(const ArtCheck::Report& r, const std::string& text) {
    size_t n = 0;
    for (const auto& f : r.faults)
        if (f.find(text) != std::string::npos) ++n;
    return n;
}

TEST(ArtCheck, ReadsOnlyThePictureAndSheetSections) {
    ArtCheck::AssetNames names;
    std::string error;
    ASSERT_TRUE(ArtCheck::readAssetNames(fixture("asset-names.txt"), names, error)) << error;
    // Repeats are kept: mitad_roja.png stands twice in the list, and dropping duplicates is left
    // to the check.
    EXPECT_EQ(names.pictures, (std::vector<std::string>{"mitad_roja.png", "vacio.png", "nada.png", "roto.png", "mitad_roja.png"}));
    EXPECT_EQ(names.sheets, (std::vector<std::string>{"pins.plist", "fantasma.plist"}));

    EXPECT_FALSE(ArtCheck::readAssetNames(fixture("absent.txt"), names, error));
    EXPECT_FALSE(ArtCheck::readAssetNames(fixture("catalogue.json"), names, error)); // no sections at all
}

TEST(ArtCheck, ReportsEveryUnresolvedBlankOrBrokenNameOnceAndTimesScreens) {
    Log::Capture quiet;
    ArtCatalogue art;
    ASSERT_TRUE(art.load(fixture("catalogue.json")));
    ArtCheck::AssetNames names;
    std::string error;
    ASSERT_TRUE(ArtCheck::readAssetNames(fixture("asset-names.txt"), names, error));

    ArtCheck::Report r = ArtCheck::run(art, names, {0.75f, 1.125f}, 1.125f);
    EXPECT_EQ(r.faults.size(), 4u) << ::testing::PrintToString(r.faults);
    EXPECT_EQ(faultsMentioning(r, "\"vacio.png\" renders empty"), 1u);
    EXPECT_EQ(faultsMentioning(r, "\"nada.png\" is not in the catalogue (at 0.75 and 1.125)"), 1u);
    EXPECT_EQ(faultsMentioning(r, "\"roto.png\" cannot be rendered"), 1u);
    EXPECT_EQ(faultsMentioning(r, "sheet \"fantasma.plist\" is not in the catalogue"), 1u);
    EXPECT_EQ(faultsMentioning(r, "mitad_roja"), 0u);
    // These two count the list as read, with its repeat and its unknown sheet, while the renders
    // below count distinct names, including those that fail.
    EXPECT_EQ(r.pictures, 5u);
    EXPECT_EQ(r.sheets, 2u);
    EXPECT_EQ(r.renders, 12u); // 4 distinct pictures and 2 frames, at two scales

    ASSERT_EQ(r.screens.size(), 1u);
    EXPECT_EQ(r.screens[0].screen, "tablero");
    EXPECT_EQ(r.screens[0].pictures, 3u);
    EXPECT_GT(r.screens[0].milliseconds, 0.0);
    EXPECT_FALSE(r.screens[0].slowest.empty());
    EXPECT_LE(r.screens[0].slowestMilliseconds, r.screens[0].milliseconds);
    EXPECT_EQ(art.cachedImageCount(), 0u); // the check leaves nothing behind
}

TEST(ArtCheck, CatalogueLoadProblemsAreFaults) {
    auto dir = std::filesystem::temp_directory_path() / ("brivanta_artcheck_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    FILE* f = std::fopen((dir / "c.json").c_str(), "w");
    std::fputs(R"({"include": ["gone.json"]})", f);
    std::fclose(f);
    Log::Capture quiet;
    ArtCatalogue art;
    EXPECT_FALSE(art.load((dir / "c.json").string()));
    // No names are given, so the fault can come only from the failed load, which the check passes
    // on.
    ArtCheck::Report r = ArtCheck::run(art, {}, {1.0f}, 1.0f);
    EXPECT_EQ(faultsMentioning(r, "gone.json"), 1u);
    std::filesystem::remove_all(dir);
}

TEST(PngFile, WritesAtomicallyAndReadsBackTheSamePixels) {
    Log::Capture quiet;
    ArtCatalogue art;
    ASSERT_TRUE(art.load(fixture("catalogue.json")));
    Image img;
    ASSERT_TRUE(art.renderPicture("velo.png", 2.0f, img));
    auto dir = std::filesystem::temp_directory_path() / ("brivanta_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "velo.png").string();
    ASSERT_TRUE(PngFile::write(img, path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary left

    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(back), img.width);
    // Row 2, pixel 4 lies in the picture's half-transparent red top half. Cairo may pad its rows,
    // so the stride has to be used, not the width.
    const unsigned char* row = cairo_image_surface_get_data(back) + 2 * cairo_image_surface_get_stride(back);
    // Cairo keeps a pixel as one native-endian word with alpha in the top byte, unlike the R, G,
    // B, A bytes of Image, hence the shifts below.
    uint32_t px = *reinterpret_cast<const uint32_t*>(row + 4 * 4);
    EXPECT_NEAR(int(px >> 24), 128, 2);          // alpha
    EXPECT_NEAR(int((px >> 16) & 255), 128, 2);  // premultiplied red
    cairo_surface_destroy(back);

    EXPECT_FALSE(PngFile::write(img, (dir / "no/such/folder/x.png").string()));
    EXPECT_FALSE(PngFile::write(Image{}, (dir / "empty.png").string()));
    std::filesystem::remove_all(dir);
}

} // namespace
