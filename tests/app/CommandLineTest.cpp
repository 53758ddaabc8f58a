/*
 * Feeds argument lists to parseCommandLine and checks the GameOptions it fills or the error it
 * returns, then checks the default window size and a piece of the usage text. A table drives the
 * parser: each row holds the arguments, the expected outcome and either a piece of the message or
 * a lambda that looks at the options. One loop runs the rows, with a fresh GameOptions for each,
 * so no row sees what another has set.
 */
#include "app/support/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string error; // a part of the message
    // Empty in the rows that must fail; the loop tests it first, because calling an empty
    // std::function throws std::bad_function_call.
    std::function<void(const GameOptions&)> check;
};

TEST(CommandLineTest, OptionsInTheGnuManner) {
    // Order matters in these rows: of --fullscreen and --windowed the later one wins, and an
    // option that needs a value takes the next word even when that looks like an option, so
    // --data-dir --size gives the folder "--size". A bare -- is accepted, but a word after it is
    // still refused as an unexpected argument.
    const Case cases[] = {
        {{}, true, "", [](const GameOptions& o) {
             EXPECT_FALSE(o.fullscreen);
             EXPECT_EQ(o.width, 0);
         }},
        {{"--help"}, true, "", [](const GameOptions& o) { EXPECT_TRUE(o.help); }},
        {{"--version"}, true, "", [](const GameOptions& o) { EXPECT_TRUE(o.version); }},
        {{"--fullscreen"}, true, "", [](const GameOptions& o) { EXPECT_TRUE(o.fullscreen); }},
        {{"--fullscreen", "--windowed"}, true, "", [](const GameOptions& o) { EXPECT_FALSE(o.fullscreen); }},
        {{"--windowed", "--fullscreen"}, true, "", [](const GameOptions& o) { EXPECT_TRUE(o.fullscreen); }},
        {{"--size", "1280x720"}, true, "", [](const GameOptions& o) {
             EXPECT_EQ(o.width, 1280);
             EXPECT_EQ(o.height, 720);
         }},
        {{"--size=2560X1440"}, true, "", [](const GameOptions& o) { EXPECT_EQ(o.height, 1440); }},
        {{"--data-dir", "/tmp/d", "--assets=/opt/a"}, true, "", [](const GameOptions& o) {
             EXPECT_EQ(o.dataDir, "/tmp/d");
             EXPECT_EQ(o.assetsDir, "/opt/a");
         }},
        {{"--data-dir", "--size"}, true, "", [](const GameOptions& o) { EXPECT_EQ(o.dataDir, "--size"); }},
        {{"--software", "--"}, true, "", [](const GameOptions& o) { EXPECT_TRUE(o.software); }},
        {{"--no-analytics", "--verbose"}, true, "", [](const GameOptions& o) {
             EXPECT_TRUE(o.noAnalytics);
             EXPECT_TRUE(o.verbose);
         }},
        {{}, true, "", [](const GameOptions& o) { EXPECT_FALSE(o.noAnalytics || o.verbose); }},
        {{"--exit-on-main-menu"}, true, "", [](const GameOptions& o) {
             EXPECT_TRUE(o.exitOnMainMenu);
             EXPECT_FALSE(o.exitAfterFirstFrame);
         }},
        {{"--exit-on-main-menu=yes"}, false, "doesn't allow an argument", nullptr},
        {{"--no-analytics=1"}, false, "doesn't allow an argument", nullptr},
        {{"--size"}, false, "option '--size' requires an argument", nullptr},
        {{"--data-dir="}, false, "requires a folder", nullptr},
        {{"--size", "1280"}, false, "invalid size '1280'", nullptr},
        {{"--size", "100x100"}, false, "invalid size", nullptr},
        {{"--size", "99999x720"}, false, "invalid size", nullptr},
        {{"--size", "-1280x720"}, false, "invalid size", nullptr},
        {{"--size", "1280x720x3"}, false, "invalid size", nullptr},
        {{"--fullscreen=yes"}, false, "doesn't allow an argument", nullptr},
        {{"--bogus"}, false, "unrecognized option '--bogus'", nullptr},
        {{"-h"}, false, "unrecognized option '-h'", nullptr},
        {{"save.bin"}, false, "unexpected argument 'save.bin'", nullptr},
        {{"--", "x"}, false, "unexpected argument 'x'", nullptr},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        GameOptions o;
        CommandLineResult r = parseCommandLine(c.args, o);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
        if (c.check) c.check(o);
    }
}

// The height or the width limits the area, whichever runs out first. 1920x1080 allows 1536x864,
// and 864 * 3 / 2 gives 1296 wide; 1280x1024 allows 1024 wide, and 1024 * 2 / 3 is cut down to
// 682. The last two rows leave that rule: a 0x0 desktop gives 960x640, and 300x200, whose 80
// percent would be 240x160, gives 480x320.
TEST(CommandLineTest, DefaultWindowIsAThreeByTwoAreaOfAtMostEightyPercent) {
    const struct {
        int dw, dh, w, h;
    } cases[] = {{1920, 1080, 1296, 864}, {1280, 1024, 1024, 682}, {3840, 2160, 2592, 1728}, {800, 600, 640, 426},
                 {0, 0, 960, 640}, {300, 200, 480, 320}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        defaultWindowSize(c.dw, c.dh, w, h);
        EXPECT_EQ(w, c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(h, c.h) << c.dw << "x" << c.dh;
    }
    EXPECT_NE(usageText("brivanta").find("--data-dir DIR"), std::string::npos);
}

} // namespace
