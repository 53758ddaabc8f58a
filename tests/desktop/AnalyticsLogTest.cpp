// The analytics file: one JSON object per line, kept under its size with one older file, and off
// when the player says so.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/desktop/AnalyticsLog.h"
#include "platform/desktop/DesktopHost.h"
#include "tests/desktop/TempDir.h"

namespace {

// A file that cannot be opened gives an empty list, so callers check the count before they index.
std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class AnalyticsLogTest : public ::testing::Test {
protected:
    // Files, Settings and the host bridge are shared by the whole process, so each test starts by
    // clearing what an earlier one left in them.
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        Settings::resetForTests();
        Host::HostBridge::resetForTests();
    }
    void TearDown() override {
        DesktopHost::unregisterAll();
        Host::HostBridge::resetForTests();
        Settings::resetForTests();
        Log::setQuiet(false);
    }
    TempDir dir;
};

TEST_F(AnalyticsLogTest, EachEventIsOneJsonLineWithTimeNameAndValue) {
    AnalyticsLog log(dir / "analytics.jsonl");
    // A quote, a backslash and a line break, which JSON has to escape, and a letter outside ASCII,
    // which must come back unchanged.
    const std::string tricky = "comillas \" barra \\ salto\nfin ñ";
    ASSERT_TRUE(log.record("App First Run", "", 0));
    ASSERT_TRUE(log.record("Menu - Shop", tricky, 86400));
    // The last two bytes are not valid UTF-8; each is expected back as one question mark, so that
    // the line still parses.
    ASSERT_TRUE(log.record(std::string("roto \xff\xfe", 7), "x", 86400));
    auto got = lines(log.path());
    // Three records give three lines even though one value holds a line break: it has to be
    // written escaped.
    ASSERT_EQ(got.size(), 3u);
    const char* names[] = {"App First Run", "Menu - Shop", "roto ??"};
    // The last argument of record is in seconds since 1970, so 86400 is one day later.
    const char* times[] = {"1970-01-01T00:00:00Z", "1970-01-02T00:00:00Z", "1970-01-02T00:00:00Z"};
    for (size_t i = 0; i < got.size(); ++i) {
        rapidjson::Document d;
        d.Parse(got[i].c_str());
        ASSERT_FALSE(d.HasParseError()) << got[i];
        // Checked before the members are read, because RapidJSON asserts when a missing one is
        // asked for.
        ASSERT_TRUE(d.IsObject() && d.HasMember("time") && d.HasMember("name") && d.HasMember("value")) << got[i];
        EXPECT_STREQ(d["time"].GetString(), times[i]);
        EXPECT_STREQ(d["name"].GetString(), names[i]);
    }
    rapidjson::Document second;
    second.Parse(got[1].c_str());
    EXPECT_EQ(std::string(second["value"].GetString()), tricky);
}

TEST_F(AnalyticsLogTest, TheFileStaysUnderItsSizeAndKeepsOneOlderFile) {
    constexpr size_t MAX = 4096;
    AnalyticsLog log(dir / "analytics.jsonl", MAX);
    // A line takes some 60 bytes, so 400 events come to about 24 KB against two files of 4 KB: the
    // file has to be changed over several times and the oldest events are lost.
    const int EVENTS = 400;
    for (int i = 0; i < EVENTS; ++i) ASSERT_TRUE(log.record("event " + std::to_string(i), "v", 0));
    const std::string older = log.path() + ".1";
    EXPECT_LE(std::filesystem::file_size(log.path()), MAX);
    EXPECT_LE(std::filesystem::file_size(older), MAX);
    // The default-made iterator is the end of the listing, so this counts the entries in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "one older file only";
    // The newest events, in order, across the older file and the current one.
    std::vector<std::string> all = lines(older), current = lines(log.path());
    // The older file goes first, as its events came before those in the current one.
    all.insert(all.end(), current.begin(), current.end());
    ASSERT_FALSE(all.empty());
    EXPECT_NE(all.back().find("\"event 399\""), std::string::npos);
    for (size_t i = 1; i < all.size(); ++i) {
        rapidjson::Document a, b;
        a.Parse(all[i - 1].c_str());
        b.Parse(all[i].c_str());
        ASSERT_FALSE(a.HasParseError() || b.HasParseError());
        // substr(6) skips "event " and leaves the number. Steps of exactly one show that nothing
        // was lost, doubled or swapped, not even where one file ends and the next begins.
        EXPECT_EQ(std::stoi(std::string(a["name"].GetString()).substr(6)) + 1,
                  std::stoi(std::string(b["name"].GetString()).substr(6)));
    }
}

TEST_F(AnalyticsLogTest, TheCommandLineAndTheSettingTurnItOff) {
    struct Case {
        const char* what;
        bool option;
        bool setting;
        bool written;
    } cases[] = {
        {"on", true, true, true},
        {"--no-analytics", false, true, false},
        {"the setting", true, false, false},
    };
    for (const Case& c : cases) {
        // A new folder for each case: the file written by the first one would otherwise still be
        // there when the others check that none exists.
        TempDir state;
        // Option and setting are both in place before the host is registered; switching while it
        // runs is not covered here.
        Settings::getInstance()->setBool(AnalyticsLog::ENABLED_KEY, c.setting);
        DesktopHost::Options options;
        options.analytics = c.option;
        options.stateDir = state.path();
        DesktopHost::registerAll(options);
        Host::HostBridge::getInstance()->call(Host::ANALYTICS_CLASS, "trackEvent", Host::SIG_SS_VOID,
                                              {std::string("Menu - Shop"), std::string()});
        // Looked at while the host is still registered, so the event must reach the disk without
        // waiting for the shutdown.
        EXPECT_EQ(std::filesystem::exists(state / "analytics.jsonl"), c.written) << c.what;
        DesktopHost::unregisterAll();
    }
}

TEST_F(AnalyticsLogTest, AStateFolderThatCannotBeMadeIsSaidOnceOnStderrAndTheGameGoesOn) {
    ScopedEnv env;
    const std::string blocker = dir / "file";
    // The temporary stream closes at the end of this statement, so the file exists before the host
    // tries to make a folder under it.
    std::ofstream(blocker) << "x";
    env.set("XDG_STATE_HOME", blocker); // a file where the folder should be
    Log::Capture log;
    // SetUp silenced the log, so it has to be turned on again for the message to reach stderr.
    Log::setQuiet(false); // without a log file, the log is stderr
    testing::internal::CaptureStderr();
    // No state folder is given in the options, so the one from XDG_STATE_HOME is used.
    DesktopHost::registerAll({});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("analytics cannot be kept in " + blocker + "/brivanta"), std::string::npos) << err;
    EXPECT_EQ(log.count("analytics cannot be kept"), 1u);
    // An empty path stands for analytics that are not being kept.
    EXPECT_EQ(DesktopHost::analyticsPath(), "");
    // Events are dropped without a fuss.
    EXPECT_TRUE(Host::HostBridge::getInstance()->call(Host::ANALYTICS_CLASS, "trackEvent", Host::SIG_SS_VOID,
                                                      {std::string("x"), std::string()}));
}

} // namespace
