/*
 * Checks what the parser makes of a database text: the questions per colour, a fault for each
 * question or colour array it cannot use, or an error when the text is no database at all. The
 * tests feed it fixture files and hand-made strings and inspect the returned result. A bad
 * question costs only itself, so a result can be parsed and still carry faults.
 */
#include "questions/QuestionDatabase.h"

#include <gtest/gtest.h>

#include "BankFixture.h"

using QuestionDatabase::parse;

TEST_F(BankFixture, SampleDatabaseParsesEveryQuestion) {
    std::string text = fixture("Sample.json");
    auto db = parse(std::move(text));
    ASSERT_TRUE(db.parsed()) << db.error;
    EXPECT_TRUE(db.faults.empty());
    // One count per colour, in the order of the arrays in the file.
    const size_t perColor[6] = {2, 1, 3, 1, 1, 1};
    for (size_t c = 0; c < 6; ++c) EXPECT_EQ(db.questions[c].size(), perColor[c]) << c;
    const auto& twoAnswers = *db.questions[0][1];
    EXPECT_EQ(twoAnswers.getAnswerCount(), 2u); // "third_option" is ""
    // An index past the last answer gives an empty text.
    EXPECT_EQ(twoAnswers.getAnswer(2), "");
    const auto& q = *db.questions[5][0];
    EXPECT_EQ(q.getQuestion(), "¿Quién escribió «Cien años de soledad»?");
    EXPECT_EQ(q.getAnswer(2), "García Márquez");
    EXPECT_TRUE(q.isRight(2));
    EXPECT_EQ(q.getColor(), Common::COLOR_ORANGE);
}

TEST_F(BankFixture, BadQuestionsAreSkippedAndEachFaultNamed) {
    auto db = parse(fixture("Bad.json").data(), fixture("Bad.json").size());
    ASSERT_TRUE(db.parsed()) << db.error;
    // Entries 1 to 8 of this colour are faulty, so questions[0][1] is not entry 1 of the file: the
    // list holds sound questions only, while a fault keeps the position in the file.
    ASSERT_EQ(db.questions[0].size(), 2u);
    EXPECT_EQ(db.questions[0][0]->getQuestion(), "Buena 0");
    // An empty middle option is not an answer: "correct_answer" 1 is then the third text.
    EXPECT_EQ(db.questions[0][1]->getAnswer(db.questions[0][1]->getRightAnswer()), "C");
    EXPECT_EQ(db.questions[1].size(), 1u);

    struct Expected {
        int category;
        int index;
        const char* problem;
    };
    // Faults come by colour, then by position. Index -1 marks a fault of a whole colour array.
    const Expected expected[] = {
        {0, 1, "missing \"question\""},
        {0, 2, "\"question\" is not a string"},
        {0, 3, "missing \"third_option\""},
        {0, 4, "\"correct_answer\" 2 is outside its 2 answers"},
        {0, 5, "\"correct_answer\" -1 is outside its 3 answers"},
        {0, 6, "\"correct_answer\" is not an integer"},
        {0, 7, "fewer than two non-empty options"},
        {0, 8, "not an object"},
        {2, -1, "colour entry is not an array"},
        {4, -1, "colour array missing"},
        {5, -1, "colour array missing"},
    };
    ASSERT_EQ(db.faults.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(db.faults[i].category, expected[i].category) << i;
        EXPECT_EQ(db.faults[i].index, expected[i].index) << i;
        EXPECT_EQ(db.faults[i].problem, expected[i].problem) << i;
    }
    // Counts the faults of single questions; the three with index -1 are not among them.
    EXPECT_EQ(db.skippedQuestions(), 8u);
}

TEST_F(BankFixture, TextsThatAreNoDatabaseReportAnError) {
    const std::string cases[] = {
        "",
        "{\"a\": 1}",
        "[[], [], ",
        "\"just text\"",
        std::string(300000, '['),
        std::string(300000, '[') + std::string(300000, ']'), // deep, valid, yet every colour entry is wrong
        std::string("[[]]\0garbage", 12),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto db = parse(cases[i].data(), cases[i].size());
        EXPECT_EQ(db.questionCount(), 0u) << i;
        // Either an error or at least one fault will do, since a text like "[[]]" is an array but
        // lacks colours. No question may come out in either case.
        EXPECT_TRUE(!db.parsed() || !db.faults.empty()) << i;
    }
    EXPECT_FALSE(parse(std::string("{}")).parsed());
}

// Nesting is bounded (so the parser's recursion is): a database is three levels deep, 64 still read,
// deeper is an error that says so.
TEST_F(BankFixture, NestingBeyondTheBoundIsAnErrorThatSaysSo) {
    // The outer array, the colour array and the question object are three levels, so depth 64 adds
    // 61 brackets. The depth must be at least 3, or the unsigned cast turns a negative count into
    // a huge one.
    auto nested = [](int depth) {
        return "[[{\"question\": \"¿Sí?\", \"first_option\": \"Sí\", \"second_option\": \"No\", \"third_option\": \"\", "
               "\"correct_answer\": 0, \"extra\": " +
               std::string(static_cast<size_t>(depth - 3), '[') + std::string(static_cast<size_t>(depth - 3), ']') +
               "}]]";
    };
    auto deepest = parse(nested(64));
    ASSERT_TRUE(deepest.parsed()) << deepest.error;
    // The nested value sits under a key the reader does not use, so the question itself is kept.
    EXPECT_EQ(deepest.questions[0].size(), 1u);
    auto tooDeep = parse(nested(65));
    EXPECT_FALSE(tooDeep.parsed());
    EXPECT_NE(tooDeep.error.find("deeper than 64"), std::string::npos) << tooDeep.error;
}
