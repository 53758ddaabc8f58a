// Where the desktop keeps its log and state: the XDG folder or its fallback, the log file with the
// time, stderr only with --verbose, and one clear line when the folder cannot be used.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/platform/Log.h"
#include "platform/desktop/LogFile.h"
#include "platform/desktop/StateDir.h"
#include "tests/desktop/TempDir.h"

namespace {

// Gives an empty text when the file cannot be opened, so a missing log shows up as a failed search
// in the caller.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StateDirPath, FollowsXdgStateHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/state", "/home/ana", "/x/state/brivanta"},
        {nullptr, "/home/ana", "/home/ana/.local/state/brivanta"},
        {"relative/state", "/home/ana", "/home/ana/.local/state/brivanta"}, // XDG: relative paths are ignored
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Made anew in each round, so every case starts from the real environment and not from
        // what the case before it left.
        ScopedEnv env;
        // A null in the table means the variable is unset, which is not the same as set to an
        // empty text.
        c.xdg ? env.set("XDG_STATE_HOME", c.xdg) : env.unset("XDG_STATE_HOME");
        c.home ? env.set("HOME", c.home) : env.unset("HOME");
        EXPECT_EQ(StateDir::path(), c.expected);
    }
}

TEST(LogFile, LinesGoToTheFileWithTheTimeAndToStderrOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        // A new folder per round keeps the first round's line from satisfying the search in the
        // second.
        TempDir dir;
        ScopedEnv env;
        env.set("XDG_STATE_HOME", dir.path());
        // Capturing starts before LogFile::start, so whatever start itself prints is caught as
        // well.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(LogFile::start(verbose));
        Log::print("Hello from the test %d", 7);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string path = dir / "brivanta/brivanta.log";
        EXPECT_EQ(LogFile::currentPath(), path);
        LogFile::stop();
        const std::string text = slurp(path);
        // The Z that ends the time stands right before the message, so this finds the line only if
        // a time was written in front of it.
        EXPECT_NE(text.find("Z Hello from the test 7\n"), std::string::npos) << text;
        // Compares two booleans: the line must be on stderr when verbose is true and must be
        // absent when it is false.
        EXPECT_EQ(err.find("Hello from the test 7") != std::string::npos, verbose) << err;
    }
}

TEST(LogFile, AFolderThatCannotBeMadeLeavesTheLogOnStderrWithOneLine) {
    TempDir dir;
    ScopedEnv env;
    // A plain file stands where a parent folder is needed. Making a folder beneath it fails for
    // any user, even root, which removing write permission would not ensure.
    std::ofstream(dir / "file") << "x";
    env.set("XDG_STATE_HOME", dir / "file");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LogFile::start(false));
    // Verbose is off here, yet the line has to reach stderr, because there is no file to take it.
    Log::print("still logged");
    const std::string err = testing::internal::GetCapturedStderr();
    LogFile::stop();
    EXPECT_NE(err.find("the log cannot be kept in"), std::string::npos) << err;
    EXPECT_NE(err.find("still logged"), std::string::npos) << err;
    // Two line ends in all: one for the notice about the folder and one for the line printed
    // above.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST(LogFile, TheLogRotatesToOneOlderFile) {
    TempDir dir;
    ScopedEnv env;
    env.set("XDG_STATE_HOME", dir.path());
    ASSERT_TRUE(LogFile::start(false));
    const std::string line(1000, 'x');
    // Writes at least 1200 x 1000 = 1,200,000 bytes, before times and line ends are added, to push
    // the log past its limit.
    for (int i = 0; i < 1200; ++i) Log::print("%s", line.c_str());
    LogFile::stop();
    const std::string path = dir / "brivanta/brivanta.log";
    EXPECT_LE(std::filesystem::file_size(path), LogFile::MAX_BYTES);
    EXPECT_TRUE(std::filesystem::exists(path + ".1"));
    // The older file is held to the same limit, so the log must be turned over before a line would
    // overrun it, not after.
    EXPECT_LE(std::filesystem::file_size(path + ".1"), LogFile::MAX_BYTES);
}

} // namespace

#include "engine/platform/Files.h"
#include "platform/desktop/DesktopHost.h"

namespace {

TEST(DataFolder, AFolderThatCannotBeMadeIsSaidOnceOnStderr) {
    TempDir dir;
    std::ofstream(dir / "file") << "x";
    // This folder setting is shared by the whole process, hence the reset below before the results
    // are checked.
    Files::setWritableDir(dir / "file/brivanta");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DesktopHost::checkDataFolder());
    const std::string err = testing::internal::GetCapturedStderr();
    Files::resetForTests();
    EXPECT_NE(err.find("your settings, saved games and achievements cannot be kept in " + (dir / "file/brivanta")),
              std::string::npos)
        << err;
    // One line of ours (the engine's file layer adds its own about the folder).
    size_t ours = 0;
    // Each search starts one character after the last hit, so a repeated notice would be counted
    // again, even on the same line.
    for (size_t at = err.find("cannot be kept in"); at != std::string::npos; at = err.find("cannot be kept in", at + 1))
        ++ours;
    EXPECT_EQ(ours, 1u) << err;
}

} // namespace
