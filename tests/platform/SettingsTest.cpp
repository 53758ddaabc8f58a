/*
 * Runs the settings store through its normal life and its recovery paths on real files. Setters
 * change memory, flush writes the main file and keeps the one before it as the last good copy, and
 * a restart drops the memory so that the next read shows what reached the disk. At load the main
 * file comes first, then the last good copy, then the callers' defaults. Tests that plant a file
 * by hand must restart afterwards, since a store that is already loaded would not show it.
 */
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "platform/FreshStore.h"

namespace fs = std::filesystem;

namespace {
class SettingsTest : public FreshStoreTest {
protected:
    void SetUp() override {
        // The base resets the folder and the store, so it has to run before the paths are taken.
        FreshStoreTest::SetUp();
        dir = Files::writableDir();
        mainPath = dir + "/" + Settings::FILE_NAME;
        lastGoodPath = dir + "/" + Settings::LAST_GOOD_NAME;
        damagedPath = dir + "/" + Settings::DAMAGED_NAME;
    }
    static void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string read(const std::string& path) {
        std::string s;
        Files::readFile(path, s);
        return s;
    }
    std::string dir, mainPath, lastGoodPath, damagedPath;
};
} // namespace

TEST_F(SettingsTest, DefaultsWhenAbsentOrOfAnotherType) {
    Settings* s = Settings::getInstance();
    EXPECT_TRUE(s->getBool("FirstRun", true));
    EXPECT_EQ(s->getInt("SoundStyle", 3), 3);
    EXPECT_FLOAT_EQ(s->getFloat("SoundVolume", 0.4f), 0.4f);
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "");
    // A string is not converted for a bool or int getter; both give back the caller's default.
    s->setString("QuestionsCine", "yes");
    EXPECT_FALSE(s->getBool("QuestionsCine", false));
    EXPECT_EQ(s->getInt("QuestionsCine", -1), -1);
    s->setInt("SoundStyle", 1);
    EXPECT_FLOAT_EQ(s->getFloat("SoundStyle", 0.f), 1.f); // an integer is still a number
    // The conversion goes one way: an integer serves as a float but not as a string.
    EXPECT_EQ(s->getString("SoundStyle", "d"), "d");
    EXPECT_FALSE(fs::exists(mainPath)); // nothing written until a flush
}

TEST_F(SettingsTest, FlushedValuesSurviveARestartExactly) {
    // The explicit length of 8 is needed because of the NUL: without it the string would end after
    // "a".
    const std::string odd("a\0\"\\\n\xff\xc3\xb1", 8); // NUL, quote, backslash, control, invalid UTF-8, ñ
    Settings* s = Settings::getInstance();
    s->setBool("FirstRun", false);
    s->setInt("QuestionsFull-prio", -1);
    s->setInt("AvailablePackCount", 2147483647);
    s->setFloat("SoundVolume", 0.4f);
    // 16777216 is 2^24, where floats stop holding every integer. It has no fraction to mark it as
    // a float in the file, yet must come back as the same value.
    s->setFloat("Whole", 16777216.f);
    s->setFloat("Tiny", 1e-30f);
    // This is 2^64 - 1, beyond any signed 64-bit integer, so it survives only because the balance
    // is kept as text.
    s->setString("VirtualCurrency", "18446744073709551615");
    s->setString("Odd", odd);
    s->setString("Niño", "");
    ASSERT_TRUE(s->flush());

    s = restart();
    EXPECT_FALSE(s->getBool("FirstRun", true));
    EXPECT_EQ(s->getInt("QuestionsFull-prio", 5), -1);
    EXPECT_EQ(s->getInt("AvailablePackCount", 0), 2147483647);
    EXPECT_EQ(s->getFloat("SoundVolume", 0.f), 0.4f);
    EXPECT_EQ(s->getFloat("Whole", 0.f), 16777216.f);
    EXPECT_EQ(s->getFloat("Tiny", 0.f), 1e-30f);
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "18446744073709551615");
    EXPECT_EQ(s->getString("Odd", ""), odd);
    // An empty value still counts as present, and a key outside ASCII survives too.
    EXPECT_TRUE(s->has("Niño"));
    // The shortest text that gives the same float is written. Widened to double, 0.4f would appear
    // as 0.4000000059604645.
    EXPECT_NE(read(mainPath).find("\"SoundVolume\": 0.4,"), std::string::npos) << read(mainPath);
}

TEST_F(SettingsTest, UnflushedChangesAreNotOnDisk) {
    Settings* s = Settings::getInstance();
    s->setString("VirtualCurrency", "10");
    ASSERT_TRUE(s->flush());
    s->setString("VirtualCurrency", "20");
    EXPECT_EQ(restart()->getString("VirtualCurrency", ""), "10");
}

TEST_F(SettingsTest, MemoryOnlyStoreKeepsValuesButLeavesTheFileAlone) {
    Settings* s = Settings::getInstance();
    s->setString("VirtualCurrency", "10");
    ASSERT_TRUE(s->flush());
    s->setMemoryOnly(true);
    s->setString("VirtualCurrency", "20");
    // In memory-only mode flush reports success without writing, so callers need no special case;
    // the restart below proves that the file still holds 10.
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "20");
    EXPECT_EQ(restart()->getString("VirtualCurrency", ""), "10");
}

TEST_F(SettingsTest, EachFlushKeepsThePreviousFileAsLastGoodCopy) {
    Settings* s = Settings::getInstance();
    s->setString("VirtualCurrency", "1");
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(fs::exists(lastGoodPath)); // nothing earlier to keep
    const std::string first = read(mainPath);
    s->setString("VirtualCurrency", "2");
    ASSERT_TRUE(s->flush());
    // The copy is the earlier file byte for byte, not the old values written out again.
    EXPECT_EQ(read(lastGoodPath), first);
    EXPECT_NE(read(mainPath), first);
}

TEST_F(SettingsTest, DamagedFileIsSetAsideAndLastGoodCopyUsed) {
    Settings* s = Settings::getInstance();
    s->setString("VirtualCurrency", "500");
    s->setBool("QuestionsCine", true);
    ASSERT_TRUE(s->flush());
    s->setString("VirtualCurrency", "600");
    ASSERT_TRUE(s->flush()); // last good copy now holds 500
    // Cut off inside a string, as a partly written file would be.
    const std::string garbage = "{\"VirtualCurrency\": \"7";
    put(mainPath, garbage);

    Log::Capture log;
    s = restart();
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "500");
    EXPECT_TRUE(s->getBool("QuestionsCine", false));
    EXPECT_EQ(log.count("is damaged"), 1u);
    EXPECT_TRUE(log.contains(Settings::DAMAGED_NAME));
    EXPECT_EQ(read(damagedPath), garbage); // kept for inspection, not deleted
    // The damaged file was moved rather than copied, which leaves the main path free for the next
    // flush.
    EXPECT_FALSE(fs::exists(mainPath));
    ASSERT_TRUE(s->flush()); // restored values are written back
    EXPECT_EQ(restart()->getString("VirtualCurrency", ""), "500");
}

TEST_F(SettingsTest, UnreadableContentFallsBackToDefaultsWithoutCrashing) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text must be refused as a whole. The deep ones would exhaust the stack of a parser that
    // recurses per level; in the object case 100000 braces open and only 99999 close.
    const Case cases[] = {
        {"empty", ""},
        {"array", "[1, 2]"},
        {"deep nesting", std::string(200000, '[') + std::string(200000, ']')},
        {"deep unterminated object", [] {
             std::string t;
             for (int i = 0; i < 100000; ++i) t += "{\"a\":";
             return t + "1" + std::string(99999, '}');
         }()},
        {"trailing garbage", "{} x"},
    };
    for (const auto& c : cases) {
        put(mainPath, c.text);
        // With a last good copy present the store would restore from it, and the default would not
        // be seen.
        fs::remove(lastGoodPath);
        Log::Capture log;
        Settings* s = restart();
        EXPECT_EQ(s->getString("VirtualCurrency", "def"), "def") << c.name;
        EXPECT_TRUE(log.contains("is damaged")) << c.name;
        EXPECT_TRUE(fs::exists(damagedPath)) << c.name;
    }
}

TEST_F(SettingsTest, DeepButValidObjectMembersAreSkippedNotFatal) {
    // This nesting is balanced, so the file is valid and must not be treated as damaged. The array
    // and the null are types the store does not hold, and they are passed over.
    put(mainPath, "{\"VirtualCurrency\": \"9\", \"x\": " + std::string(50000, '[') + std::string(50000, ']') +
                      ", \"n\": null, \"big\": 5000000000, \"SoundOn\": false}");
    Settings* s = restart();
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "9");
    // SoundOn stands after the deep member, so reading it shows that the parser found its way out
    // again.
    EXPECT_FALSE(s->getBool("SoundOn", true));
    EXPECT_FALSE(s->has("x"));
    EXPECT_EQ(s->getNumberText("big", ""), "5000000000"); // kept as its digits, like the balance
}

TEST_F(SettingsTest, MissingFileWithLastGoodCopyIsRestored) {
    // Written by hand without a checksum, which is accepted here as well.
    put(lastGoodPath, "{\"VirtualCurrency\": \"42\"}");
    Log::Capture log;
    Settings* s = restart();
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "42");
    EXPECT_TRUE(log.contains("last good copy"));
    ASSERT_TRUE(s->flush());
    EXPECT_TRUE(fs::exists(mainPath));
}

TEST_F(SettingsTest, CrashBeforeRenameLeavesThePreviousFileInForce) {
    Settings* s = Settings::getInstance();
    s->setString("VirtualCurrency", "100");
    ASSERT_TRUE(s->flush());
    // What a crash between writing the temporary file and renaming it leaves behind.
    const std::string leftover = Files::tempPrefix(mainPath) + "Xy12Za";
    // Cut-off content under a temporary name: if the store took it for settings, the balance or
    // the log would show it.
    put(leftover, "{\"VirtualCurrency\": \"9");
    Log::Capture log;
    s = restart();
    EXPECT_EQ(s->getString("VirtualCurrency", ""), "100");
    EXPECT_FALSE(log.contains("damaged"));
    // The start also clears such leftovers away, so they do not pile up.
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(SettingsTest, FailedFlushIsReportedAndRetriedLater) {
    Settings* s = Settings::getInstance();
    s->setString("VirtualCurrency", "5");
    // The writable folder vanishes and a plain file takes its place: nothing can be written there.
    fs::remove_all(dir);
    // With a plain file at the folder's path, no path below it can be opened or created.
    put(dir, "not a folder");
    Log::Capture log;
    EXPECT_FALSE(s->flush());
    EXPECT_TRUE(log.contains("Settings not saved"));
    fs::remove(dir);
    fs::create_directory(dir);
    // No setter runs between the two flushes, so this one saves only because the failed one left
    // the change pending.
    EXPECT_TRUE(s->flush()); // still dirty, so the change is not lost
    EXPECT_EQ(restart()->getString("VirtualCurrency", ""), "5");
}

TEST(SettingsFormat, NonFiniteFloatsStillMakeValidJson) {
    Settings::Map m{{"v", std::numeric_limits<float>::infinity()}, {"w", 1.5f}};
    Settings::Map back;
    std::string err;
    ASSERT_TRUE(Settings::parse(Settings::serialize(m), back, err)) << err;
    // JSON has no infinity, so the key is missing after the round trip while its neighbour is
    // kept.
    EXPECT_EQ(back.count("v"), 0u);
    EXPECT_EQ(std::get<float>(back.at("w")), 1.5f);
}
