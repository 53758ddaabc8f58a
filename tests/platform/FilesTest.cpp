/*
 * Exercises the Files functions against a real folder on disk: name checks, the choice of package
 * and writable folders, atomic writes, clean-up of temporaries, plain reads and zip entry reads.
 * The fixture resets Files before each of its tests and keeps the resulting writable folder in
 * dir, where the tests build their files. Failure paths are judged by the return value together
 * with the captured log lines. Output strings are often filled with "stale" beforehand, so a
 * failed read that left old content behind would show up.
 */
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/Log.h"
#include "platform/ZipBuilder.h"

namespace fs = std::filesystem;

namespace {
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        // The reset replaces the writable folder, so dir has to be read after it; a path taken
        // earlier would name a folder that is gone.
        Files::resetForTests();
        dir = Files::writableDir();
    }
    void TearDown() override { Log::setQuiet(false); }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed read is
    // therefore recorded with its path, and the test goes on with whatever s holds.
    static std::string slurp(const std::string& path) {
        std::string s;
        EXPECT_TRUE(Files::readFile(path, s)) << path;
        return s;
    }
    // Keeps the folder seen in SetUp even after a test switches or resets the writable folder, so
    // the old place can still be checked.
    std::string dir;
};
} // namespace

TEST(FilesNames, PlainNamesAndPackagePaths) {
    struct Case {
        const char* name;
        bool plain;
        bool packageOk;
    };
    // The two columns differ where a slash or a double dot appears. "a/b.zip" is no plain name but
    // is a good package path, and "x..zip" passes as a package path because its dots are inside a
    // longer component, while "questions/../../x" has ".." as a whole component.
    const Case cases[] = {
        {"Questions.zip", true, true},
        {"savedgames2.bin", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../settings.json", false, false},
        {"a/b.zip", false, true},
        {"questions/QuestionsCine.zip", false, true},
        {"/etc/passwd", false, false},
        {"questions/../../x", false, false},
        {"questions//x.zip", false, false},
        {"questions/./x.zip", false, false},
        {"a\\b", false, false},
        {"x..zip", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Files::isPlainName(c.name), c.plain) << c.name;
        EXPECT_EQ(!Files::packagePath(c.name).empty(), c.packageOk) << c.name;
    }
    // The explicit length keeps the zero byte in the string; built from the literal alone it would
    // end at "a" and test nothing about embedded zeros.
    EXPECT_FALSE(Files::isPlainName(std::string("a\0b", 3)));
}

TEST_F(FilesTest, WritablePathRefusesOutsideNames) {
    Log::Capture log;
    EXPECT_EQ(Files::writablePath("../escape"), "");
    EXPECT_TRUE(log.contains("Refusing the file name"));
    EXPECT_EQ(Files::writablePath("ok.bin"), dir + "/ok.bin");
}

TEST_F(FilesTest, DirectoriesFollowOverridesEnvironmentAndCommandLine) {
    const char* oldAssets = std::getenv("BRIVANTA_ASSETS");
    // Copies the value, since the setenv below may invalidate the pointer from getenv. After that
    // the pointer is only compared with null, to tell an unset variable from an empty one.
    std::string savedAssets = oldAssets ? oldAssets : "";
    setenv("BRIVANTA_ASSETS", "/opt/pkg", 1);
    EXPECT_EQ(Files::packageDir(), "/opt/pkg");
    // The variable is still set here, so this shows that an explicit folder wins over the
    // environment.
    Files::setPackageDir("/elsewhere");
    EXPECT_EQ(Files::packageDir(), "/elsewhere");
    unsetenv("BRIVANTA_ASSETS");
    // An empty folder clears the override; with the variable gone too, only the default is left.
    Files::setPackageDir("");
    EXPECT_EQ(fs::path(Files::packageDir()).filename(), "assets"); // beside the executable
    if (oldAssets) setenv("BRIVANTA_ASSETS", savedAssets.c_str(), 1);

    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    Files::setWritableDir("");
    EXPECT_EQ(Files::writableDir(), dir + "/xdg/brivanta");
    EXPECT_TRUE(fs::is_directory(dir + "/xdg/brivanta")); // created on first use
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(Files::applyCommandLine({"brivanta", "--assets", "/a", "--fullscreen", "--data-dir", dir + "/d"}));
    EXPECT_EQ(Files::packageDir(), "/a");
    EXPECT_EQ(Files::writableDir(), dir + "/d");
    Log::Capture log;
    // An option at the end without its value makes the whole call fail, and the log names it.
    EXPECT_FALSE(Files::applyCommandLine({"brivanta", "--assets"}));
    EXPECT_TRUE(log.contains("--assets"));
}

TEST_F(FilesTest, ResetGivesAFreshEmptyFolderAndRemovesThePreviousOne) {
    // The file makes the old folder non-empty, so the reset has to remove contents as well.
    ASSERT_TRUE(Files::writeAtomic(dir + "/x", "1"));
    Files::resetForTests();
    EXPECT_NE(Files::writableDir(), dir);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::is_empty(Files::writableDir()));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    const std::string path = dir + "/save.bin";
    ASSERT_TRUE(Files::writeAtomic(path, std::string(100000, 'a')));
    // Going from 100000 bytes to 2 shows that no tail of the old content survives, and the leading
    // zero byte that the length is not taken from a C string.
    ASSERT_TRUE(Files::writeAtomic(path, std::string("\0b", 2)));
    EXPECT_EQ(slurp(path), std::string("\0b", 2));
    ASSERT_TRUE(Files::writeAtomic(path, ""));
    EXPECT_EQ(slurp(path), "");
    // The folder started empty, so after three writes to one path a count of 1 means that no
    // temporary is left.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(FilesTest, AtomicWriteFailureIsReportedAndKeepsNothingHalfWritten) {
    Log::Capture log;
    EXPECT_FALSE(Files::writeAtomic(dir + "/missing/folder/x.bin", "data"));
    EXPECT_TRUE(log.contains("Cannot write"));
    // A folder standing where the file should go: the rename fails and the temporary is removed.
    fs::create_directory(dir + "/taken");
    fs::create_directory(dir + "/taken/child");
    EXPECT_FALSE(Files::writeAtomic(dir + "/taken", "data"));
    // The return value counts removed files, so 0 means the failed write had already cleaned up
    // after itself.
    EXPECT_EQ(Files::removeStaleTemps(dir + "/taken"), 0);
}

TEST_F(FilesTest, StaleTemporariesOfOneFileAreRemovedOthersKept) {
    const std::string path = dir + "/settings.json";
    for (const char* name : {"settings.json.tmp-ABC123", "settings.json.tmp-zzzzzz", "settings.json.tmp-keep-me",
                             "other.json.tmp-ABC123", "settings.json"})
        std::ofstream(dir + "/" + name) << "x";
    // Counted are the two names with six letters or digits after ".tmp-". The suffix "keep-me" has
    // seven characters and a hyphen, and other.json belongs to another file.
    EXPECT_EQ(Files::removeStaleTemps(path), 2);
    EXPECT_TRUE(fs::exists(dir + "/settings.json.tmp-keep-me"));
    EXPECT_TRUE(fs::exists(dir + "/other.json.tmp-ABC123"));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(FilesTest, ReadFileOfMissingFileFailsWithLogLine) {
    Log::Capture log;
    std::string out = "stale";
    EXPECT_FALSE(Files::readFile(dir + "/nope", out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(log.contains("Cannot read"));
    EXPECT_FALSE(Files::isValidFile(dir + "/nope"));
    EXPECT_FALSE(Files::isValidFile(dir)); // a folder is not a file
}

TEST_F(FilesTest, ZipEntriesFromFileAndMemory) {
    const std::string big(300000, 'q');
    for (bool stored : {false, true}) {
        const std::string zip = TestZip::build({{"Questions.json", "[1,2]"}, {"Other.json", big}}, stored);
        const std::string path = dir + "/db.zip";
        ASSERT_TRUE(Files::writeAtomic(path, zip));
        std::string out;
        ASSERT_TRUE(Files::readZipEntry(path, "Other.json", out));
        EXPECT_EQ(out, big);
        ASSERT_TRUE(Files::readZipEntryFromMemory(zip.data(), zip.size(), "Questions.json", out));
        EXPECT_EQ(out, "[1,2]");
    }
}

// Stored entries of plain archives are read without libzip, which still judges everything else. Whatever
// single byte of an archive is damaged, the entry reads back exactly or not at all: never other bytes.
TEST_F(FilesTest, DamagedStoredArchivesGiveTheEntryExactlyOrNothing) {
    const std::string first = "[[{\"question\": \"uno\"}]]", second = std::string(300, 's');
    struct Case {
        const char* name;
        std::string zip;
    };
    const Case cases[] = {
        {"one stored entry", TestZip::build({{"Questions.json", first}}, true)},
        {"two stored entries", TestZip::build({{"Other.json", second}, {"Questions.json", first}}, true)},
        {"stored after deflated", TestZip::build({{"Other.json", second}, {"Questions.json", first}}, false)},
    };
    Log::Capture quiet;
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(Files::readZipEntryFromMemory(c.zip.data(), c.zip.size(), "Questions.json", out)) << c.name;
        ASSERT_EQ(out, first) << c.name;
        for (size_t at = 0; at < c.zip.size(); ++at) {
            // Flips the lowest bit, the highest bit or all eight: a byte 0x50 becomes 0x51, 0xD0
            // or 0xAF.
            for (unsigned char flip : {0x01, 0x80, 0xFF}) {
                std::string damaged = c.zip;
                damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ flip);
                out = "stale";
                const bool read = Files::readZipEntryFromMemory(damaged.data(), damaged.size(), "Questions.json", out);
                // Damage may hit a byte that does not matter to the entry, so success is allowed,
                // but then only with the exact text; a refusal must leave out empty.
                ASSERT_EQ(out, read ? first : std::string()) << c.name << ": byte " << at << " ^ " << int(flip);
            }
        }
        // The buffer stays whole and only the length shrinks, from nothing up to one byte short,
        // so the reader has to go by the length it is given.
        for (size_t cut = 0; cut < c.zip.size(); ++cut) {
            out = "stale";
            const bool read = Files::readZipEntryFromMemory(c.zip.data(), cut, "Questions.json", out);
            ASSERT_EQ(out, read ? first : std::string()) << c.name << ": cut at " << cut;
        }
    }
}

TEST_F(FilesTest, ZipFailuresAreLoggedAndReturnNothing) {
    const std::string content = std::string(5000, 'x') + "tail";
    const std::string zip = TestZip::build({{"Questions.json", content}}, true);
    std::string corrupted = zip;
    // Works because the entry is stored: its text stands unchanged in the archive, and ten bytes
    // past the first match is still within the run of 5000 x's.
    corrupted[corrupted.find("xxxx") + 10] = 'y'; // same size, wrong checksum
    struct Case {
        const char* name;
        std::string bytes;
        const char* entry;
        const char* logged;
    };
    // The missing entry differs from the real one only in the case of its first letter, so names
    // must match exactly. Cutting the archive in half loses the central directory, which a zip
    // keeps at its end, so it cannot even be opened.
    const Case cases[] = {
        {"missing entry", zip, "questions.json", "not found"},
        {"not a zip", std::string("PK\3\4 garbage garbage garbage"), "Questions.json", "Cannot open zip archive"},
        {"empty (an archive with no entries)", std::string(), "Questions.json", "not found"},
        {"truncated", zip.substr(0, zip.size() / 2), "Questions.json", "Cannot open zip archive"},
        {"bad checksum", corrupted, "Questions.json", "damaged"},
    };
    for (const auto& c : cases) {
        Log::Capture log;
        std::string out = "stale";
        EXPECT_FALSE(Files::readZipEntryFromMemory(c.bytes.data(), c.bytes.size(), c.entry, out)) << c.name;
        EXPECT_EQ(out, "") << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0]);

        // The same bytes must also be refused when they come from a file.
        const std::string path = dir + "/case.zip";
        ASSERT_TRUE(Files::writeAtomic(path, c.bytes));
        EXPECT_FALSE(Files::readZipEntry(path, c.entry, out)) << c.name;
    }
    Log::Capture log;
    std::string out;
    EXPECT_FALSE(Files::readZipEntry(dir + "/absent.zip", "Questions.json", out));
    EXPECT_TRUE(log.contains("Cannot open zip archive"));
}
