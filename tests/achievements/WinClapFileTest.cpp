// "winclap.bin": read forgivingly, written in byte order, atomically, and never over a file that
// could not be read.
#include "tests/achievements/AchievementsFixture.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "achievements/AchievementList.h"

namespace {

// Builds the expected text with the same serializer as the manager, so comparing with it proves
// which titles are earned but not the layout. The layout is checked with literal lines in the next
// test.
std::string cleanFileWith(std::initializer_list<const char*> earned) {
    WinClapFile::Flags flags = WinClapFile::fresh();
    for (const char* t : earned) flags[t] = true;
    return WinClapFile::serialize(flags);
}

TEST_F(AchievementsTest, TheFileListsEveryTitleInByteOrderAndEarnedOnesEndInOne) {
    manager()->init();
    EXPECT_FALSE(std::filesystem::exists(filePath())) << "no file before the first award";
    addPlayer("ANA");
    turn("ANA");
    right();
    const std::string text = readFile();
    EXPECT_EQ(text, cleanFileWith({"Tu Primera Vez"}));
    EXPECT_LT(text.find("Bandurel=0\n"), text.find("Dificilongo No Existis=0\n"));
    EXPECT_NE(text.find("\nTu Primera Vez=1\n"), std::string::npos);
    // One line break per title means that unearned titles are listed too and that the last line is
    // also ended.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), Achievements::ACHIEVEMENT_COUNT);
}

TEST_F(AchievementsTest, DamagedOrForeignFilesAreReadSafelyAndWrittenBackClean) {
    // The binary text is given its length of 8 because its first byte is zero and would otherwise
    // end it. Only the first character after the equals sign decides: "x" earns the title, while
    // "01" starts with 0 and does not.
    struct Case {
        const char* what;
        std::string text;
        std::vector<const char*> earned;
    } cases[] = {
        {"binary junk", std::string("\x00\xff\x13=\x01\n\x80\x81", 8) + "\nOmnisaber=1", {"Omnisaber"}},
        {"a title not in the list", "Omnisaber=1\nHacker=1\n", {"Omnisaber"}},
        {"a line without =", "Estrellado\nOmnisaber=1\n", {"Omnisaber"}},
        {"nothing after =", "Estrellado=\nOmnisaber=0\n", {}},
        {"CRLF lines", "Estrellado=1\r\nOmnisaber=0\r\nBandurel=1\r\n", {"Estrellado", "Bandurel"}},
        {"any other mark means earned", "Marlovan=x\nFermanzo=01\n", {"Marlovan"}},
        {"a title with trailing space is another title", "Omnisaber =1\n", {}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SetUp();
        writeFile(c.text);
        manager()->init();
        for (const auto& a : Achievements::LIST) {
            const bool expected = std::find_if(c.earned.begin(), c.earned.end(),
                                               [&](const char* t) { return std::string(t) == a.title; }) != c.earned.end();
            EXPECT_EQ(manager()->isEarned(a.title), expected) << c.what << ": " << a.title;
        }
        EXPECT_EQ(manager()->earnedCount(), c.earned.size()) << c.what;
        WinClapFile::Flags clean = WinClapFile::fresh();
        for (const char* t : c.earned) clean[t] = true;
        // No award is made in this loop, so a non-empty file must already be rewritten clean by
        // init itself. For the empty file the content on disk is not checked.
        if (!c.text.empty()) {
            EXPECT_EQ(readFile(), WinClapFile::serialize(clean)) << c.what;
        }
    }
}

TEST_F(AchievementsTest, AFolderThatCannotBeWrittenKeepsAchievementsInMemoryWithOneLine) {
    // The writable "folder" is a file: nothing can be made in it.
    const std::string blocker = Files::writableDir() + "/blocked";
    ASSERT_TRUE(Files::writeAtomic(blocker, std::string("x")));
    // Switched only after the blocking file has been written, since that write still needs the
    // real folder.
    Files::setWritableDir(blocker);
    Log::Capture log;
    manager()->init();
    addPlayer("ANA");
    turn("ANA");
    right();
    star("ANA", Common::COLOR_GREEN);
    EXPECT_TRUE(manager()->isEarned("Tu Primera Vez"));
    EXPECT_TRUE(manager()->isEarned("Estrellado"));
    // Two titles are earned and neither can be stored, yet the log must hold the message once, not
    // once per award.
    EXPECT_EQ(log.count("in memory only"), 1u);
}

TEST_F(AchievementsTest, AFileThatIsThereButCannotBeReadIsNeverWrittenOver) {
    if (::geteuid() == 0) {
        // Root reads every file; a folder in the file's place is unreadable for everyone.
        std::filesystem::create_directory(filePath());
    } else {
        writeFile("Omnisaber=1\n");
        ::chmod(filePath().c_str(), 0);
    }
    manager()->init();
    addPlayer("ANA");
    turn("ANA");
    right();
    EXPECT_TRUE(manager()->isEarned("Tu Primera Vez"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(std::filesystem::is_directory(filePath()));
    } else {
        ::chmod(filePath().c_str(), 0600);
        // Readable again only because the mode was restored just before; the old content shows
        // that the award did not replace the file.
        EXPECT_EQ(readFile(), "Omnisaber=1\n");
    }
}

} // namespace
