/*
 * Checks that the shared FontMap turns the font names the screens use into font files on this
 * machine, that those files hold the glyphs Spanish needs, and how unknown names and bad JSON are
 * handled. The fixture loads the real fonts.json before each of its tests, while the last test
 * loads small files of its own from a temporary directory. The map is one instance for the whole
 * process, so that test ends by loading the real file again.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/art/FontMap.h"
#include "engine/platform/Log.h"

#include "ArtFixtures.h"

namespace {

std::string fontsJson() { return sourcePath("assets/fonts.json"); }

// Every character Spanish text needs beyond ASCII.
const char32_t SPANISH[] = {U'á', U'é', U'í', U'ó', U'ú', U'ü', U'ñ', U'Á', U'É', U'Í',
                            U'Ó', U'Ú', U'Ü', U'Ñ', U'¿', U'¡', U'«', U'»', U'º', U'ª'};

// The font names the screens use, and the file each must end up in.
struct Expected {
    const char* name;
    const char* file;
};
// The number of rows is compared with names() too, so a font added to fonts.json needs a row here
// as well.
const Expected FONTS[] = {
    {"DINBlack.ttf", "Roboto-Black.ttf"},
    {"DINMittelschrift.TTF", "RobotoCondensed-Medium.ttf"},
    {"FranklinGothicDemi.ttf", "OpenSans-Semibold.ttf"},
    {"HelveticaNeue-BoldCond.ttf", "RobotoCondensed-Bold.ttf"},
};

class FontMapTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a map that did not load.
    void SetUp() override { ASSERT_TRUE(FontMap::getInstance().load(fontsJson())); }
};

TEST_F(FontMapTest, EveryNameResolvesToItsIntendedFileWithoutFallback) {
    Log::Capture capture;
    for (const auto& f : FONTS) {
        SCOPED_TRACE(f.name);
        std::string path = FontMap::getInstance().pathFor(f.name);
        EXPECT_EQ(std::filesystem::path(path).filename().string(), f.file);
    }
    // A fallback also returns a usable path, so the log is checked as well as the file name.
    EXPECT_FALSE(capture.contains("Fonts:")) << "a mapped font fell back";
    EXPECT_EQ(FontMap::getInstance().names().size(), std::size(FONTS));
}

TEST_F(FontMapTest, EveryMappedFontCoversSpanish) {
    std::vector<std::string> names = FontMap::getInstance().names();
    names.push_back("not-a-mapped-font.ttf"); // the default face must cover Spanish too
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string path = FontMap::getInstance().pathFor(name);
        ASSERT_FALSE(path.empty());
        int count = 0;
        // Reads face 0 straight from the file, so the check concerns the very file pathFor chose.
        // The pattern belongs to the caller; the charset taken from it below belongs to the
        // pattern and must not be used after FcPatternDestroy.
        FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
        ASSERT_NE(face, nullptr) << path;
        FcCharSet* charset = nullptr;
        ASSERT_EQ(FcPatternGetCharSet(face, FC_CHARSET, 0, &charset), FcResultMatch);
        for (char32_t c : SPANISH) EXPECT_TRUE(FcCharSetHasChar(charset, c)) << "U+" << std::hex << uint32_t(c) << " in " << path;
        // 0x20 to 0x7e are the 95 printable ASCII characters; 0x7f is a control character and has
        // no glyph.
        for (char32_t c = 0x20; c < 0x7f; ++c) EXPECT_TRUE(FcCharSetHasChar(charset, c)) << "ASCII " << char(c) << " in " << path;
        FcPatternDestroy(face);
    }
}

TEST_F(FontMapTest, UnknownNameFallsBackToDefaultAndLogsOnce) {
    Log::Capture capture;
    std::string a = FontMap::getInstance().pathFor("Comic.ttf");
    std::string b = FontMap::getInstance().pathFor("Comic.ttf");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(capture.count("Comic.ttf"), 1u);
    EXPECT_EQ(std::filesystem::path(a).filename().string(), "DejaVuSansCondensed-Bold.ttf");
}

TEST(FontMapLoad, FamilyNotInstalledFallsBackAndBadFilesKeepThePreviousMapping) {
    auto dir = std::filesystem::temp_directory_path() / "brivanta_fontmap_test";
    std::filesystem::create_directories(dir);
    {
        // Each temporary stream closes at the end of its statement, so the text is on disk before
        // load reads it.
        std::ofstream(dir / "missing.json") << R"({"fonts": {"X.ttf": {"family": "No Such Family Anywhere", "style": "Bold"}}})";
        std::ofstream(dir / "broken.json") << R"({"fonts": {"X.ttf": )";
        std::ofstream(dir / "noFonts.json") << R"({"default": {"family": "DejaVu Sans"}})";
    }
    FontMap& map = FontMap::getInstance();
    // Started before load, so the warning is seen whether load or pathFor writes it.
    Log::Capture capture;
    ASSERT_TRUE(map.load((dir / "missing.json").string()));
    std::string path = map.pathFor("X.ttf");
    EXPECT_FALSE(path.empty());
    EXPECT_TRUE(capture.contains("No Such Family Anywhere"));

    // Three ways to fail: JSON cut short, valid JSON without "fonts", and a file that was not
    // written. After each one the name from missing.json must still be there.
    for (const char* bad : {"broken.json", "noFonts.json", "absent.json"}) {
        SCOPED_TRACE(bad);
        capture.clear();
        EXPECT_FALSE(map.load((dir / bad).string()));
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(map.names(), std::vector<std::string>{"X.ttf"});
    }
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(map.load(fontsJson()));
}

} // namespace
