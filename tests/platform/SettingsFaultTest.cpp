// The settings file is never written over unless it was read whole: read errors, odd files in its
// place and hostile sizes each leave the disk as it was, with one log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "platform/FaultSeam.h"
#include "platform/FreshStore.h"

namespace fs = std::filesystem;

namespace {
// Adds to the base fixture a pair of files whose balances differ, so the number a session reports
// tells which file it was read from.
class SettingsFault : public FreshStoreTest {
protected:
    // A store whose file holds 5001 coins and whose last good copy holds 5000.
    void freshPair() {
        // SetUp runs once per test, while the looping tests need an untouched pair for each case,
        // so both resets are repeated here.
        Files::resetForTests();
        Settings::resetForTests();
        dir = Files::writableDir();
        mainPath = dir + "/" + Settings::FILE_NAME;
        lastGoodPath = dir + "/" + Settings::LAST_GOOD_NAME;
        Settings* s = Settings::getInstance();
        s->setString("VirtualCurrency", "5000");
        ASSERT_TRUE(s->flush());
        s->setString("VirtualCurrency", "5001");
        // This second flush turns the file holding 5000 into the last good copy and leaves 5001 in
        // the main file.
        ASSERT_TRUE(s->flush());
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // restart reads them. Binary mode keeps them unchanged.
    static void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // A session that changes the balance and tries to save it.
    static void playAndFlush(Settings* s) {
        // Neither file holds 0, so a save that went through would show up in the snapshots.
        s->setString("VirtualCurrency", "0");
        EXPECT_FALSE(s->flush());
    }
    std::string dir, mainPath, lastGoodPath;
};
} // namespace

TEST_F(SettingsFault, AReadErrorKeepsTheFileAndRunsTheSessionInMemory) {
    for (const auto& c : FaultSeam::READ_FAILURES) {
        freshPair();
        const std::string before = FaultSeam::snapshot(mainPath), copyBefore = FaultSeam::snapshot(lastGoodPath);
        // Starts after freshPair, so its flushes cannot add to the line count.
        Log::Capture log;
        Settings* s = nullptr;
        {
            // The fault ends with this block. The flush further down is therefore refused because
            // of the session's read-only state, not because the disk still fails.
            FaultSeam::Fault fault("/settings.json", c.call, c.err, c.nth);
            s = restart();
        }
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.contains("cannot be read")) << c.name;
        EXPECT_TRUE(s->isReadOnlySession()) << c.name;
        EXPECT_FALSE(s->readOnlyReason().empty()) << c.name;
        EXPECT_EQ(s->getNumberText("VirtualCurrency", ""), "5000") << c.name; // from the last good copy
        playAndFlush(s);
        EXPECT_EQ(FaultSeam::snapshot(mainPath), before) << c.name;
        EXPECT_EQ(FaultSeam::snapshot(lastGoodPath), copyBefore) << c.name;
        // Read-only mode does not outlast the session: with the fault gone, the next start reads
        // the untouched main file and its 5001.
        EXPECT_EQ(restart()->getNumberText("VirtualCurrency", ""), "5001") << c.name;
    }
}

TEST_F(SettingsFault, AnUnreadableLastGoodCopyIsNotWrittenOverEither) {
    freshPair();
    // Without a main file the store has to turn to the last good copy, which is where the fault
    // waits.
    fs::remove(mainPath);
    const std::string copyBefore = FaultSeam::snapshot(lastGoodPath);
    Log::Capture log;
    Settings* s = nullptr;
    {
        FaultSeam::Fault fault(Settings::LAST_GOOD_NAME, "read", EIO);
        s = restart();
    }
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(s->isReadOnlySession());
    playAndFlush(s);
    EXPECT_EQ(FaultSeam::snapshot(lastGoodPath), copyBefore);
    // A new main file would be read first at the next start and would hide the balance in the
    // copy.
    EXPECT_FALSE(fs::exists(mainPath));
}

TEST_F(SettingsFault, OddFilesInItsPlaceAreRefusedWithoutBlocking) {
    for (const auto& c : FaultSeam::ODD_FILES) {
        freshPair();
        // No slash is added, so this is a sibling of the writable folder: "/tmp/x" gives
        // "/tmp/x-outside.json".
        const std::string outside = dir + "-outside.json";
        ASSERT_TRUE(FaultSeam::makeOdd(c.kind, mainPath, outside, "{\"VirtualCurrency\": \"9999\"}")) << c.name;
        const std::string before = FaultSeam::snapshot(mainPath);
        Log::Capture log;
        Settings* s = restart();
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_TRUE(s->isReadOnlySession()) << c.name;
        // A result of 9999 would mean that the planted content had been read.
        EXPECT_EQ(s->getNumberText("VirtualCurrency", ""), "5000") << c.name;
        playAndFlush(s);
        EXPECT_EQ(FaultSeam::snapshot(mainPath), before) << c.name;
        fs::remove(outside);
    }
}

TEST_F(SettingsFault, HostileSizesAreRefusedWithOneLine) {
    freshPair();
    // A whole file beyond the bound is not even read.
    const std::string huge = "{\"VirtualCurrency\": \"7\", \"pad\": \"" + std::string(Settings::MAX_FILE_BYTES, 'x') + "\"}";
    // The padding alone is as long as the bound, so the JSON around it takes the file over.
    put(mainPath, huge);
    {
        Log::Capture log;
        Settings* s = restart();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(s->isReadOnlySession());
        playAndFlush(s);
        EXPECT_EQ(FaultSeam::snapshot(mainPath), huge);
    }
    // A value beyond its bound is skipped; the rest of the file is read.
    const std::string bigValue =
        "{\"VirtualCurrency\": \"7\", \"pad\": \"" + std::string(Settings::MAX_VALUE_BYTES + 1, 'x') + "\"}";
    put(mainPath, bigValue);
    {
        Log::Capture log;
        Settings* s = restart();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(s->getNumberText("VirtualCurrency", ""), "7");
        EXPECT_FALSE(s->has("pad"));
        // Skipping one value differs from failing to read the file: the session may still save.
        EXPECT_FALSE(s->isReadOnlySession());
        EXPECT_EQ(FaultSeam::snapshot(mainPath), bigValue);
        // Cleared so that the next count covers the setter alone, which applies the same bound as
        // the reader.
        log.clear();
        s->setString("pad", std::string(Settings::MAX_VALUE_BYTES + 1, 'y'));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(s->has("pad"));
    }
}

TEST_F(SettingsFault, TheChecksumCatchesAnyChangeAndOlderFilesStillRead) {
    freshPair();
    std::string text = FaultSeam::snapshot(mainPath);
    ASSERT_NE(text.find(Settings::CHECKSUM_KEY), std::string::npos) << text;
    // One flipped bit in a key name: the balance would otherwise read as nothing.
    const size_t at = text.find("VirtualCurrency");
    ASSERT_NE(at, std::string::npos);
    // Offset 3 is the first 't' (0x74), which becomes 'u' (0x75), so the key reads
    // "ViruualCurrency". The text is still valid JSON, and only the checksum can tell that it
    // changed.
    text[at + 3] ^= 0x01;
    put(mainPath, text);
    Log::Capture log;
    Settings* s = restart();
    EXPECT_EQ(s->getNumberText("VirtualCurrency", ""), "5000"); // the last good copy
    EXPECT_TRUE(log.contains("checksum does not match"));
    EXPECT_FALSE(log.contains("No error"));
    // The file was read whole and found damaged, so unlike after a read error, saving stays
    // allowed.
    EXPECT_FALSE(s->isReadOnlySession());

    struct Case {
        const char* name;
        const char* text;
        const char* balance; // as read; empty: refused
        // Log lines expected from the restart; an accepted balance is silent.
        size_t lines;
    };
    // A balance is accepted if it is a whole number, whatever its JSON form: 5000.0 reads as
    // "5000". A refused one, such as 5000.5, gives the caller's default and one line.
    const Case cases[] = {
        {"older build, no checksum", "{\"VirtualCurrency\": \"42\", \"SoundOn\": true}", "42", 0},
        {"balance as a JSON number", "{\"VirtualCurrency\": 5000}", "5000", 0},
        {"balance beyond 32 bits", "{\"VirtualCurrency\": 5000000000}", "5000000000", 0},
        {"balance as a whole float", "{\"VirtualCurrency\": 5000.0}", "5000", 0},
        {"balance as a fraction", "{\"VirtualCurrency\": 5000.5}", "", 1},
        {"balance as a bool", "{\"VirtualCurrency\": true}", "", 1},
    };
    for (const auto& c : cases) {
        put(mainPath, c.text);
        Log::Capture caseLog;
        EXPECT_EQ(restart()->getNumberText("VirtualCurrency", ""), c.balance) << c.name;
        EXPECT_EQ(caseLog.lines().size(), c.lines) << c.name;
    }
}
