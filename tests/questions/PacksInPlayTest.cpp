/*
 * Checks which question databases a game loads and which questions it then draws first. The
 * fixture builds a package in which the base and each pack hold one green question, so the
 * priorities found under green show what was loaded. The tests switch packs on or off, or pass a
 * recorded list, then read the result from the bank's stores, its draws and its log.
 */
#include "questions/PacksInPlay.h"

#include <gtest/gtest.h>

#include "BankFixture.h"
#include "account/Pack.h"

namespace {
class PacksInPlay : public BankFixture {
protected:
    // Every database has one green question, so the loaded priorities are visible in the green entry.
    QuizManager* startAll() {
        addPackageDb("Questions", makeDb({1}, "Questions"));
        for (int i = 0; i < Common::PACK_COUNT; ++i) {
            std::string db = Common::Pack(i).getDB();
            addPackageDb(db, makeDb({1}, db));
        }
        return start();
    }
    static std::vector<int> greenPriorities(QuizManager* bank) {
        std::vector<int> prios;
        // Collects the keys only, in the store's own order; the tests expect them ascending, with
        // the base at -1 first.
        for (const auto& [prio, list] : bank->unreadStore().at(Common::COLOR_GREEN)) prios.push_back(prio);
        return prios;
    }
};
} // namespace

TEST_F(PacksInPlay, FreshInstallationPlaysTheBaseAndPackZero) {
    QuizManager* bank = startAll(); // the bank's start-up hands out the priorities
    for (int i = 0; i < Common::PACK_COUNT; ++i) EXPECT_EQ(Common::Pack(i).getPriority(), i);
    EXPECT_TRUE(Common::loadPacksInPlay().empty());
    EXPECT_EQ(greenPriorities(bank), (std::vector<int>{-1, 0}));
}

TEST_F(PacksInPlay, SelectedPacksLoadInIndexOrderAndDrawByPriority) {
    QuizManager* bank = startAll();
    Common::Pack(7).isSelected(true);
    Common::Pack(5).isSelected(true);
    Common::Pack(0).isSelected(false); // pack 0 plays regardless
    bank->getQuestion(Common::COLOR_GREEN); // leftovers of an earlier game are dropped
    Log::Capture log;
    EXPECT_EQ(Common::loadPacksInPlay(), (std::vector<int>{5, 7}));
    std::vector<std::string> order;
    // Each load logs its path, so the file names of the "Path " lines give the load order.
    for (const auto& l : log.lines())
        if (l.rfind("Path ", 0) == 0) order.push_back(l.substr(l.rfind('/') + 1));
    EXPECT_EQ(order, (std::vector<std::string>{"Questions.zip", "QuestionsFull.zip", "QuestionsTV.zip",
                                               "QuestionsCine.zip"}));
    EXPECT_EQ(bank->readCount(Common::COLOR_GREEN), 0u);
    // Pack 7 outranks 5, then 0, then the base at -1, the reverse of the load order.
    EXPECT_EQ(bank->getQuestion(Common::COLOR_GREEN)->getQuestion(), "QuestionsCine 0/0");
    EXPECT_EQ(bank->getQuestion(Common::COLOR_GREEN)->getQuestion(), "QuestionsTV 0/0");
    EXPECT_EQ(bank->getQuestion(Common::COLOR_GREEN)->getQuestion(), "QuestionsFull 0/0");
    EXPECT_EQ(bank->getQuestion(Common::COLOR_GREEN)->getQuestion(), "Questions 0/0");
}

TEST_F(PacksInPlay, RecordedPacksIgnoreTheCurrentSwitches) {
    QuizManager* bank = startAll();
    Common::Pack(3).isSelected(true);
    EXPECT_TRUE(Common::loadRecordedPacks({2, 9}));
    EXPECT_EQ(greenPriorities(bank), (std::vector<int>{-1, 0, 2, 9}));

    Log::Capture log;
    EXPECT_FALSE(Common::loadRecordedPacks({0, 4, 4, 11, -3}));
    // The four are 0, the second 4, 11 and -3; pack 4 itself loads once.
    EXPECT_EQ(log.count("Recorded pack"), 4u);
    EXPECT_EQ(greenPriorities(bank), (std::vector<int>{-1, 0, 4}));
    EXPECT_EQ(bank->unreadStore().at(Common::COLOR_GREEN).at(4).size(), 1u);
}
