// The browser: only https:// links, opened through xdg-open with the link as its one argument and no
// shell in between. A stub xdg-open first on PATH records the argument vector it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "engine/platform/Log.h"
#include "platform/desktop/Browser.h"
#include "tests/desktop/TempDir.h"

namespace {

// Puts a stub xdg-open in a fresh bin folder for each test and quiets the log meanwhile. A test
// calls Browser::open and then reads back through recorded() what the stub was given.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        const std::string bin = dir / "bin";
        std::filesystem::create_directory(bin);
        stub = bin + "/xdg-open";
        // The stub writes to argv.tmp and then renames it, because recorded() takes the mere
        // existence of this path as the sign that the list is complete. Writing straight to it
        // could let the test read half a list.
        record = dir / "argv";
        // Each argument on its own line, after the count.
        std::ofstream(stub) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                            << record << ".tmp\" && mv \"" << record << ".tmp\" \"" << record << "\"\n";
        ::chmod(stub.c_str(), 0755);
        // The real PATH stays behind the stub's folder, since the stub itself calls mv.
        env.set("PATH", bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
    }
    void TearDown() override { Log::setQuiet(false); }

    // The recorded argument vector (without the program), waiting up to 5 s for the detached stub.
    std::vector<std::string> recorded(bool expectRun = true) {
        // 500 rounds of 10 ms make the 5 s. When nothing should run, the full wait is spent in
        // every good run, so it is cut to 30 rounds, or 300 ms.
        for (int i = 0; i < (expectRun ? 500 : 30); ++i) {
            if (std::filesystem::exists(record)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> out;
        std::ifstream in(record);
        std::string count;
        // No record means nothing ran, and the empty list says so.
        if (!std::getline(in, count)) return out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        // An argument with a line break inside would be read as two lines, and the stub's own
        // count would then disagree.
        EXPECT_EQ(std::to_string(out.size()), count);
        return out;
    }

    // Members are destroyed in reverse order, so PATH is put back before the folder it names is
    // removed.
    TempDir dir;
    ScopedEnv env;
    std::string stub, record;
};

TEST(BrowserUrl, OnlyPlainHttpsLinksAreAllowed) {
    struct Case {
        std::string url;
        bool allowed;
    } cases[] = {
        {"https://brivanta.org/", true},
        {"https://example.com/a?b=1&c=2#frag", true},
        {"https://example.com/$(id);`id`|x", false}, // backquote refused
        {"https://example.com/$(id);x|y", true},       // passed on as it is, never interpreted
        {"http://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com/", false},
        {"https://", false},
        {"https:///path", false},
        {" https://example.com/", false},
        {"https://example.com/ two", false},
        {"https://example.com/\nx", false},
        {"https://example.com/\"x", false},
        {"https://ex\xc3\xa1mple.com/", false},
        {"--help https://example.com/", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    // The last case is 20 + 3000 = 3020 characters long, each of them harmless, so its length
    // alone has to refuse it.
    for (const Case& c : cases) EXPECT_EQ(Browser::isAllowedUrl(c.url), c.allowed) << c.url;
}

TEST_F(BrowserTest, TheLinkIsXdgOpensOnlyArgumentAndNoShellReadsIt) {
    const std::string marker = dir / "pwned";
    // A shell would cut this link at &, ; and | and run the touch commands, which would leave the
    // marker file behind.
    const std::string url = "https://example.com/a?b=1&c=$(touch%20" + marker + ");touch${IFS}" + marker + "|x";
    ASSERT_TRUE(Browser::isAllowedUrl(url));
    ASSERT_TRUE(Browser::open(url));
    EXPECT_EQ(recorded(), std::vector<std::string>{url});
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(BrowserTest, OtherSchemesNeverStartAnything) {
    for (const char* url : {"http://example.com/", "file:///etc/passwd", "-x https://example.com/", "mailto:a@b.c"}) {
        EXPECT_FALSE(Browser::open(url)) << url;
    }
    EXPECT_TRUE(recorded(false).empty());
}

TEST_F(BrowserTest, WithoutXdgOpenTheLinkIsNotOpenedAndThatIsLogged) {
    // This replaces the whole PATH, so neither the stub nor an installed xdg-open can be found.
    // ScopedEnv still restores the value from before SetUp.
    env.set("PATH", dir / "nothing-here");
    Log::Capture log;
    EXPECT_FALSE(Browser::open("https://example.com/"));
    EXPECT_TRUE(log.contains("xdg-open is not installed"));
}

} // namespace
