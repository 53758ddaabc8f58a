// Reads that go wrong: each read failure and odd file gets a status other than "missing" (so nobody
// writes over it), zip entries with hostile sizes are refused, and a skipped folder sync is logged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "platform/FaultSeam.h"
#include "platform/ZipBuilder.h"

namespace fs = std::filesystem;

namespace {
class FilesFault : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        dir = Files::writableDir();
        path = dir + "/slot.bin";
        std::ofstream(path, std::ios::binary) << "saved bytes";
    }
    void TearDown() override { Log::setQuiet(false); }
    Files::ReadStatus read(std::string& out, const Files::ReadLimits& limits = {}) {
        std::string why;
        Files::ReadStatus status = Files::readFile(path, out, limits, why);
        EXPECT_EQ(status == Files::ReadStatus::Ok, why.empty());
        return status;
    }
    std::string dir, path;
};

// Sets the uncompressed size recorded for every entry (local and central headers) to size.
std::string withRecordedSize(std::string zip, uint32_t size) {
    auto patch = [&zip, size](const char* signature, size_t offset) {
        for (size_t at = zip.find(signature, 0, 4); at != std::string::npos; at = zip.find(signature, at + 4, 4))
            std::memcpy(&zip[at + offset], &size, 4); // little-endian, as zip is
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    return zip;
}
} // namespace

TEST_F(FilesFault, OnlyANameThatIsNotThereReadsAsMissing) {
    std::string out;
    EXPECT_EQ(read(out), Files::ReadStatus::Ok);
    EXPECT_EQ(out, "saved bytes");
    for (const auto& c : FaultSeam::READ_FAILURES) {
        FaultSeam::Fault fault("/slot.bin", c.call, c.err, c.nth);
        EXPECT_EQ(read(out), Files::ReadStatus::Failed) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    for (const auto& c : FaultSeam::ODD_FILES) {
        ASSERT_TRUE(FaultSeam::makeOdd(c.kind, path, dir + "-outside.bin", "elsewhere")) << c.name;
        const Files::ReadStatus status = read(out, {SIZE_MAX, dir}); // a FIFO must not block here
        EXPECT_TRUE(status == Files::ReadStatus::NotRegular || status == Files::ReadStatus::Outside) << c.name;
        fs::remove(dir + "-outside.bin");
    }
    fs::remove_all(path);
    EXPECT_EQ(read(out), Files::ReadStatus::Missing);
    ASSERT_EQ(::symlink((dir + "/nowhere").c_str(), path.c_str()), 0);
    EXPECT_EQ(read(out), Files::ReadStatus::Failed); // a dangling link is there, just not readable
}

TEST_F(FilesFault, AFileBeyondItsBoundIsNotRead) {
    std::string out;
    EXPECT_EQ(read(out, {5, {}}), Files::ReadStatus::TooLarge);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(read(out, {11, {}}), Files::ReadStatus::Ok);
}

// Files are read straight into the result, sized by fstat: every size reads back exactly, and a file
// whose size fstat does not know (as in /proc) is read whole, still within its bound.
TEST_F(FilesFault, ReadsReturnExactlyTheBytesWhateverFstatSaid) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string out = "old";
        EXPECT_EQ(read(out, {size, {}}), Files::ReadStatus::Ok) << size;
        EXPECT_EQ(out, bytes) << size;
    }
    std::string why, out;
    ASSERT_EQ(Files::readFile("/proc/self/maps", out, {SIZE_MAX, {}}, why), Files::ReadStatus::Ok) << why;
    EXPECT_NE(out.find('\n'), std::string::npos);
    const size_t whole = out.size();
    EXPECT_EQ(Files::readFile("/proc/self/maps", out, {whole / 2, {}}, why), Files::ReadStatus::TooLarge);
    EXPECT_TRUE(out.empty());
}

TEST_F(FilesFault, ZipEntriesWithHostileSizesAreRefusedWithOneLine) {
    const std::string bombText(Files::MAX_ZIP_ENTRY_BYTES + 1, '\0');
    const std::string bomb = TestZip::build({{"Questions.json", bombText}});
    const std::string normal = TestZip::build({{"Questions.json", std::string(20000, 'a')}});
    ASSERT_LT(bomb.size(), 64u * 1024);
    struct Case {
        const char* name;
        std::string archive;
    };
    const Case cases[] = {
        {"bomb beyond the bound", bomb},
        {"bomb claiming to be small", withRecordedSize(bomb, 1000)},
        {"small archive claiming 250 MB", withRecordedSize(normal, 250u << 20)},
        {"entry longer than it claims", withRecordedSize(normal, 100)},
        {"entry shorter than it claims", withRecordedSize(normal, 30000)},
    };
    for (const auto& c : cases) {
        Log::Capture log;
        std::string out = "old";
        EXPECT_FALSE(Files::readZipEntryFromMemory(c.archive.data(), c.archive.size(), "Questions.json", out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_FALSE(log.contains("No error")) << c.name << ": " << (log.lines().empty() ? "" : log.lines()[0]);
    }
    std::string out;
    EXPECT_TRUE(Files::readZipEntryFromMemory(normal.data(), normal.size(), "Questions.json", out));
    EXPECT_EQ(out.size(), 20000u);
}

TEST_F(FilesFault, AZipArchiveThatIsNotARegularFileIsRefused) {
    const std::string zipPath = dir + "/Questions.zip";
    ASSERT_TRUE(FaultSeam::makeOdd(FaultSeam::Odd::Fifo, zipPath, "", ""));
    Log::Capture log;
    std::string out;
    EXPECT_FALSE(Files::readZipEntry(zipPath, "Questions.json", out)); // and does not hang
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FilesFault, ASkippedFolderSyncIsLogged) {
    FaultSeam::Fault fault(dir, "open", EACCES);
    Log::Capture log;
    EXPECT_TRUE(Files::writeAtomic(path, "new")); // the content is in place; only the sync was skipped
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("sync"));
    EXPECT_EQ(FaultSeam::snapshot(path), "new");
}
