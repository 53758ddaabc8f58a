// The bank reads only regular files that lie inside the package (or its own copies in the writable
// folder): absolute index paths, symlinks leading out, odd files and zip bombs are refused with a line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FaultSeam.h"
#include "questions/BankFixture.h"

namespace fs = std::filesystem;

namespace {
// Bank lines about one database, apart from the load's own path and size lines.
size_t linesAbout(const Log::Capture& log, const std::string& id) {
    // Matches the id anywhere in a line, so a caller can pass a database id or a file name. The
    // rfind at position 0 tests for a prefix and leaves out the "Path " lines.
    size_t n = 0;
    for (const auto& line : log.lines())
        if (line.find(id) != std::string::npos && line.rfind("Path ", 0) != 0) ++n;
    return n;
}
} // namespace

TEST_F(BankFixture, AnIndexPathOutsideThePackageIsRefused) {
    addPackageDb("Questions", makeDb({1, 1, 1, 1, 1, 1}, "base"));
    const std::string elsewhere = Files::writableDir() + "/elsewhere.zip";
    // The archive is well formed and holds questions, so only its location can be the reason for
    // refusing it.
    ASSERT_TRUE(Files::writeAtomic(elsewhere, TestZip::build({{"QuestionsEvil.json", makeDb({5, 5, 5, 5, 5, 5}, "evil")}})));
    writeIndex();
    std::string text;
    ASSERT_TRUE(Files::readFile(packageDir + "/Index.json", text));
    // Inserts just before the closing bracket, so "[{a}]" becomes "[{a},{b}]". writeIndex cannot
    // be used for this entry because it always writes paths of the form questions/<id>.zip.
    text.insert(text.size() - 1, ",{\"id\":\"QuestionsEvil\",\"name\":\"Evil\",\"path\":\"" + elsewhere + "\"}");
    ASSERT_TRUE(Files::writeAtomic(packageDir + "/Index.json", text));
    Log::Capture log;
    // Not start(), which would write the index again and lose the added entry.
    QuizManager* bank = QuizManager::getInstance();
    EXPECT_EQ(linesAbout(log, "QuestionsEvil"), 1u);
    EXPECT_TRUE(bank->getPath("QuestionsEvil").empty());
    EXPECT_FALSE(bank->load("QuestionsEvil", 0));
    EXPECT_EQ(bank->unreadCount(Common::COLOR_BLUE), 0u);
}

TEST_F(BankFixture, OddFilesInThePackageAreRefusedWithoutBlocking) {
    for (const auto& c : FaultSeam::ODD_FILES) {
        SCOPED_TRACE(c.name);
        QuizManager::resetForTests();
        // addPackageDb appends to this list, so without clearing it the second case would index
        // both databases twice.
        index.clear();
        const std::string zip = packageDir + "/questions/QuestionsCine.zip";
        fs::remove_all(zip); // what the previous case left
        addPackageDb("Questions", makeDb({1, 1, 1, 1, 1, 1}, "base"));
        addPackageDb("QuestionsCine", makeDb({2, 2, 2, 2, 2, 2}, "cine"));
        fs::remove(Files::writableDir() + "/QuestionsCine.zip"); // no copy from the previous case
        const std::string outside = Files::writableDir() + "/outside.zip";
        // The planted database has 3 questions per colour and the real one 2, so reading either
        // would make the unread count below nonzero.
        ASSERT_TRUE(FaultSeam::makeOdd(c.kind, zip, outside, TestZip::build({{"QuestionsCine.json", makeDb({3, 3, 3, 3, 3, 3}, "out")}})));
        const std::string before = FaultSeam::snapshot(zip);
        Log::Capture log;
        QuizManager* bank = start();
        EXPECT_EQ(linesAbout(log, "QuestionsCine"), 1u);
        // Start-up and load each owe one line, so they are counted apart.
        log.clear();
        EXPECT_FALSE(bank->load("QuestionsCine", 0));
        EXPECT_EQ(linesAbout(log, "QuestionsCine"), 1u);
        EXPECT_EQ(bank->unreadCount(Common::COLOR_BLUE), 0u);
        EXPECT_EQ(FaultSeam::snapshot(zip), before);
        // One refused database must not stop the others from loading.
        EXPECT_TRUE(bank->load("Questions", 0));
        fs::remove(outside);
    }
}

TEST_F(BankFixture, AZipBombDatabaseIsRefusedWithOneLine) {
    // One byte over the bound once unpacked, yet a tiny archive, since a run of spaces deflates
    // very well.
    addPackageDb("Questions", std::string(Files::MAX_ZIP_ENTRY_BYTES + 1, ' '));
    QuizManager* bank = start();
    Log::Capture log;
    EXPECT_FALSE(bank->load("Questions", 0));
    // The line names the entry inside the archive, hence .json and not .zip.
    EXPECT_EQ(linesAbout(log, "Questions.json"), 1u);
    EXPECT_TRUE(log.contains("more than the"));
}

TEST_F(BankFixture, StartUpRemovesWhatCrashedCopiesLeftBehind) {
    addPackageDb("Questions", makeDb({1, 1, 1, 1, 1, 1}, "base"));
    const std::string leftover = Files::tempPrefix(Files::writableDir() + "/Questions.zip") + "Zz9Yy8";
    // Stands for a copy cut short before its rename: the temporary prefix plus a made-up ending.
    ASSERT_TRUE(Files::writeAtomic(leftover, std::string(1000, 'x')));
    start();
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(BankFixture, AReadErrorOnADatabaseCopyIsOneLineAndLeavesTheCopy) {
    addPackageDb("Questions", makeDb({1, 1, 1, 1, 1, 1}, "base"));
    // The copy is made here, before any fault is set, so the errors below strike only while
    // loading.
    QuizManager* bank = start();
    const std::string copy = Files::writableDir() + "/Questions.zip";
    ASSERT_EQ(bank->getPath("Questions"), copy);
    const std::string before = FaultSeam::snapshot(copy);
    for (const auto& c : FaultSeam::READ_FAILURES) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each fault is lifted before the next is set.
        FaultSeam::Fault fault("/Questions.zip", c.call, c.err, c.nth);
        Log::Capture log;
        EXPECT_FALSE(bank->load("Questions", 0));
        EXPECT_EQ(linesAbout(log, "Questions.zip"), 1u);
        EXPECT_EQ(FaultSeam::snapshot(copy), before);
    }
    EXPECT_EQ(bank->unreadCount(Common::COLOR_BLUE), 0u);
    // The same copy loads once the faults are gone, so a failed read does not mark the database as
    // bad for the rest of the session.
    EXPECT_TRUE(bank->load("Questions", 0));
}
