/*
 * Checks how questions are drawn, marked as asked, saved and restored. A draw takes from the
 * highest priority that still has unread questions, moves the question to the read store, and
 * returns a colour's read questions to the unread store once none are left. The read store can be
 * dumped to a byte record, and loading that record marks the same questions again, provided the
 * same databases were loaded at the same priorities first. Records that are cut short or
 * impossible must be refused without marking anything.
 */
#include <gtest/gtest.h>

#include <set>

#include "BankFixture.h"

using Common::COLOR_BLUE;
using Common::COLOR_GREEN;
using Common::COLOR_ORANGE;
using Q = QuizManager::QuizQuestion;

namespace {
class Selection : public BankFixture {
protected:
    // Colour 0: one question at priority 3 and five at -1; colour 2: four at -1; colour 5 only at -1.
    QuizManager* startWithTwoPriorities() {
        addPackageDb("Questions", makeDb({5, 0, 4, 0, 0, 2}, "base"));
        addPackageDb("QuestionsFull", makeDb({1}, "full"));
        QuizManager* bank = start();
        EXPECT_TRUE(bank->load("Questions", -1));
        EXPECT_TRUE(bank->load("QuestionsFull", 3));
        return bank;
    }
    // Ids start at 0 in each priority, so both are needed: "3:0" and "-1:0" are different
    // questions. The colour is left out, so one set may only hold keys of one colour.
    static std::string key(const Q* q) {
        return std::to_string(q->getQuestionPrio()) + ":" + std::to_string(q->getQuestionId());
    }
};
} // namespace

TEST_F(Selection, HigherPriorityFirstThenRandomWithoutRepeatsThenRecycle) {
    QuizManager* bank = startWithTwoPriorities();
    // Each round draws all six green questions. The first draw of the next round finds none
    // unread, so it recycles them and starts again at priority 3.
    for (int round = 0; round < 3; ++round) {
        const Q* first = bank->getQuestion(COLOR_GREEN);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getQuestionPrio(), 3) << round;
        std::set<std::string> seen{key(first)};
        for (int i = 0; i < 5; ++i) {
            const Q* q = bank->getQuestion(COLOR_GREEN);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->getQuestionPrio(), -1);
            EXPECT_TRUE(seen.insert(key(q)).second) << "repeat " << key(q);
        }
        EXPECT_EQ(bank->unreadCount(COLOR_GREEN), 0u);
        EXPECT_EQ(bank->readCount(COLOR_GREEN), 6u);
    }
}

TEST_F(Selection, RecyclingEmptiesTheReadEntryAndKeepsOtherColours) {
    QuizManager* bank = startWithTwoPriorities();
    for (int i = 0; i < 4; ++i) ASSERT_NE(bank->getQuestion(COLOR_BLUE), nullptr);
    ASSERT_NE(bank->getQuestion(COLOR_GREEN), nullptr);
    ASSERT_NE(bank->getQuestion(COLOR_BLUE), nullptr); // recycles blue
    // The fifth blue draw puts all four questions back and takes one of them, which leaves three
    // unread and one read.
    EXPECT_EQ(bank->unreadCount(COLOR_BLUE), 3u);
    EXPECT_EQ(bank->readCount(COLOR_BLUE), 1u);
    EXPECT_EQ(bank->readCount(COLOR_GREEN), 1u);
    // Straight after recycling the colour entry remains in the read store with nothing in it.
    for (int i = 0; i < 3; ++i) bank->getQuestion(COLOR_BLUE);
    // All four blue questions are read by now, so this call recycles them and again leaves one
    // read.
    bank->selectRandom(COLOR_BLUE);
    ASSERT_EQ(bank->readStore().count(COLOR_BLUE), 1u);
    EXPECT_EQ(bank->readCount(COLOR_BLUE), 1u);
}

TEST_F(Selection, WithinOnePriorityEveryQuestionIsDrawn) {
    addPackageDb("Questions", makeDb({0, 0, 0, 0, 0, 3}, "base"));
    QuizManager* bank = start();
    ASSERT_TRUE(bank->load("Questions", -1));
    std::map<int, int> firstPicks;
    // Three draws use up the three questions, so the first draw of each round picks from the full
    // set. About 100 of the 300 first picks are expected for each id, and the bound of 60 leaves
    // ample room for chance.
    for (int round = 0; round < 300; ++round) {
        firstPicks[bank->getQuestion(COLOR_ORANGE)->getQuestionId()]++;
        bank->getQuestion(COLOR_ORANGE);
        bank->getQuestion(COLOR_ORANGE);
    }
    ASSERT_EQ(firstPicks.size(), 3u);
    for (const auto& [id, n] : firstPicks) EXPECT_GT(n, 60) << id; // roughly a third each
}

TEST_F(Selection, ColourNobodySuppliedGivesNull) {
    QuizManager* bank = startWithTwoPriorities();
    EXPECT_EQ(bank->getQuestion(Common::COLOR_YELLOW), nullptr);
    EXPECT_EQ(bank->selectRandom(Common::COLOR_YELLOW), nullptr);
    // Asking for a missing colour must not create an empty entry for it.
    EXPECT_EQ(bank->unreadStore().count(Common::COLOR_YELLOW), 0u);
}

TEST_F(Selection, NamedQuestionIsMarkedOnceAndNotRecycled) {
    QuizManager* bank = startWithTwoPriorities();
    Log::Capture log;
    // Takes the id before the priority, while markQuestionRead below takes the priority before the
    // id. Both are integers, so a mix-up compiles.
    Q* q = bank->getQuestionId(COLOR_GREEN, 0, 3);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getQuestion(), "full 0/0");
    EXPECT_TRUE(log.contains("Get question ID: color 0 id 0 prio 3"));
    EXPECT_EQ(bank->unreadStore().at(COLOR_GREEN).count(3), 0u); // emptied priority removed
    EXPECT_EQ(bank->getQuestionId(COLOR_GREEN, 0, 3), nullptr);  // already asked here
    // Three ways to miss: an id that does not exist, a priority that was not loaded, and a colour
    // without questions. Each gives null.
    EXPECT_EQ(bank->markQuestionRead(COLOR_GREEN, -1, 99), nullptr);
    EXPECT_EQ(bank->markQuestionRead(COLOR_GREEN, 8, 0), nullptr);
    EXPECT_EQ(bank->markQuestionRead(Common::COLOR_PINK, -1, 0), nullptr);
    EXPECT_EQ(bank->unreadStore().count(Common::COLOR_PINK), 0u);
    EXPECT_EQ(bank->markQuestionRead(COLOR_GREEN, -1, 4)->getQuestion(), "base 0/4");
}

TEST_F(Selection, EmptyReadStoreDumpsAsFourZeroBytes) {
    QuizManager* bank = startWithTwoPriorities();
    Common::ByteBuffer b;
    bank->dump(&b);
    EXPECT_EQ(b.data, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(Selection, DumpEncodesColoursPrioritiesAndIdsInOrder) {
    QuizManager* bank = startWithTwoPriorities();
    // Marked out of order on purpose: the dump sorts colours and priorities, but keeps the ids of
    // one priority in the order they were asked.
    bank->markQuestionRead(COLOR_GREEN, -1, 2);
    bank->markQuestionRead(COLOR_GREEN, 3, 0);
    bank->markQuestionRead(COLOR_GREEN, -1, 0);
    bank->markQuestionRead(COLOR_ORANGE, -1, 1);
    Common::ByteBuffer b;
    bank->dump(&b);
    // The record consists of 32-bit words, high byte first: the number of colours, then for each
    // its number and priority count, then for each priority its value, id count and ids. Priority
    // -1 is written as ff ff ff ff.
    const std::vector<uint8_t> expected = {
        0, 0, 0, 2,                                          // two colours
        0, 0, 0, 0, 0, 0, 0, 2,                              // green, two priorities
        0xff, 0xff, 0xff, 0xff, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, // -1 first: ids 2, 0 as asked
        0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0,                  // 3: id 0
        0, 0, 0, 5, 0, 0, 0, 1,                              // orange, one priority
        0xff, 0xff, 0xff, 0xff, 0, 0, 0, 1, 0, 0, 0, 1,
    };
    EXPECT_EQ(b.data, expected);
}

TEST_F(Selection, DumpAndReloadMarksTheSameQuestionsAndNeverRepeats) {
    QuizManager* bank = startWithTwoPriorities();
    std::set<std::string> asked;
    for (int i = 0; i < 3; ++i) asked.insert(key(bank->getQuestion(COLOR_GREEN)));
    for (int i = 0; i < 4; ++i) bank->getQuestion(COLOR_BLUE);
    bank->getQuestion(COLOR_BLUE); // blue recycled: its entry holds one question
    Common::ByteBuffer saved;
    bank->dump(&saved);

    // A resumed game: the same databases, then the record.
    bank->unloadAll();
    ASSERT_TRUE(bank->load("Questions", -1));
    ASSERT_TRUE(bank->load("QuestionsFull", 3));
    // A new buffer over the saved bytes is read from their start.
    Common::ByteBuffer in(saved.data);
    ASSERT_TRUE(bank->load(&in));
    EXPECT_EQ(in.remaining(), 0u);
    Common::ByteBuffer again;
    bank->dump(&again);
    // Equal bytes also show that the order in which questions were asked survives the round trip.
    EXPECT_EQ(again.data, saved.data);
    EXPECT_EQ(bank->readCount(COLOR_GREEN), 3u);
    EXPECT_EQ(bank->unreadCount(COLOR_BLUE), 3u);

    // Three of the six green questions are still unread. A fourth draw would recycle and could
    // repeat one, so the loop ends at three.
    for (int i = 0; i < 3; ++i) {
        const Q* q = bank->getQuestion(COLOR_GREEN);
        EXPECT_TRUE(asked.insert(key(q)).second) << "repeat " << key(q);
    }
}

TEST_F(Selection, SavedIdsThatNoLongerExistAreIgnored) {
    QuizManager* bank = startWithTwoPriorities();
    Common::ByteBuffer b;
    // One colour, green, with two priorities. Only id 1 at priority -1 exists in the loaded
    // databases, so one question is marked and five of six stay unread.
    for (unsigned int v : {1u, 0u, 2u, 3u, 1u, 1u, 0xffffffffu, 2u, 1u, 77u})
        b.write(v); // green: prio 3 [id 1 (absent)], prio -1 [1, 77 (absent)]
    // Writing moves the buffer's position, so it has to go back to the start before the load reads
    // it.
    b.rewind();
    ASSERT_TRUE(bank->load(&b));
    EXPECT_EQ(bank->readCount(COLOR_GREEN), 1u);
    EXPECT_EQ(bank->unreadCount(COLOR_GREEN), 5u);
}

TEST_F(Selection, ShortOrImpossibleRecordsAreRefusedAndMarkNothing) {
    QuizManager* bank = startWithTwoPriorities();
    Common::ByteBuffer good;
    // Two colours: green with ids 0 and 1, and blue with id 3, all at priority -1. That is 12
    // words, so the cuts run from 0 to 47 bytes.
    for (unsigned int v : {2u, 0u, 1u, 0xffffffffu, 2u, 0u, 1u, 2u, 1u, 0xffffffffu, 1u, 3u}) good.write(v);
    // Every truncation of a sound record is refused.
    for (size_t len = 0; len < good.data.size(); ++len) {
        Common::ByteBuffer cut(good.data.data(), len);
        EXPECT_FALSE(bank->load(&cut)) << len;
        // A cut at 28 bytes still contains the whole green part, yet nothing may be marked, so the
        // record has to be checked to its end before the first question moves.
        EXPECT_EQ(bank->readCount(COLOR_GREEN), 0u) << len;
    }
    struct Case {
        const char* name;
        std::vector<unsigned int> words;
    };
    // Colours run from 0 to 5, so 6 is refused. In the last case the green part is sound and names
    // an existing question, which must stay unread because a later colour is bad.
    const Case cases[] = {
        {"colour count beyond the bytes", {1000000, 0, 0}},
        {"priority count beyond the bytes", {1, 0, 0x7fffffff, 0xffffffff, 0}},
        {"id count beyond the bytes", {1, 0, 1, 0xffffffff, 0x10000000, 0}},
        {"colour out of range", {1, 6, 0}},
        {"a later colour is grey", {2, 0, 1, 0xffffffff, 1, 0, 6, 0}},
    };
    for (const auto& c : cases) {
        Common::ByteBuffer b;
        for (unsigned int v : c.words) b.write(v);
        b.rewind();
        EXPECT_FALSE(bank->load(&b)) << c.name;
        EXPECT_EQ(bank->readCount(COLOR_GREEN), 0u) << c.name;
    }
}

TEST_F(Selection, CountsWithTheTopBitSetMeanNothingFollows) {
    QuizManager* bank = startWithTwoPriorities();
    struct Case {
        const char* name;
        std::vector<unsigned int> words;
        size_t consumedWords;
    };
    // Seen as signed 32-bit numbers these counts are below zero, and the load treats them as zero
    // instead of refusing them. It stops right after the count, so 0xdead stays unread: the "ids"
    // case consumes five words, or 20 bytes.
    const Case cases[] = {
        {"colours", {0x80000000u, 0xdead}, 1},
        {"priorities", {1, 0, 0xffffffffu, 0xdead}, 3},
        {"ids", {1, 0, 1, 3, 0x80000001u, 0xdead}, 5},
    };
    for (const auto& c : cases) {
        Common::ByteBuffer b;
        for (unsigned int v : c.words) b.write(v);
        b.rewind();
        EXPECT_TRUE(bank->load(&b)) << c.name;
        EXPECT_EQ(b.position, c.consumedWords * 4) << c.name;
    }
    EXPECT_EQ(bank->readCount(COLOR_GREEN), 0u);
}
