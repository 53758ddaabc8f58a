// The writers' figures: counts per category and where the right answer stands.
#include <gtest/gtest.h>

#include "questions_lint/LintFixture.h"
#include "tools/questions/QuestionStats.h"

using namespace LintFixture;

namespace {

// The tests compute figures for one database and then check the printed form of the same figures.
// Questions are split by how many answers they have, since the place of the right answer means
// something different among two than among three. A database that cannot be read or parsed gets an
// error, which the printed form shows in place of the figures.
TEST(Stats, CountsCategoriesAndRightAnswerPlacesForTwoAndThreeAnswersApart) {
    // Questions a and b have three answers; c, d and e have two. In e the empty option is the
    // middle one, and its right answer 1 counts as second place, which with c makes 2. The broken
    // entry is counted as skipped and leaves its category at 2.
    const std::string json = databaseJson(std::vector<std::vector<std::string>>{
        {questionJson({"a", "x", "y", "z", 0}), questionJson({"b", "x", "y", "z", 2}), questionJson({"c", "x", "y", "", 1})},
        {},
        {questionJson({"d", "x", "y", "", 0}), questionJson({"e", "x", "", "y", 1}), R"({"question": "broken"})"}});
    QuestionStats::DatabaseStats s = QuestionStats::compute(database("QuestionsTest", json));
    EXPECT_TRUE(s.error.empty()) << s.error;
    EXPECT_EQ(s.perCategory, (std::array<size_t, 6>{3, 0, 2, 0, 0, 0}));
    EXPECT_EQ(s.skipped, 1u);
    EXPECT_EQ(s.twoAnswers.questions, 3u);
    EXPECT_EQ(s.twoAnswers.rightAt, (std::array<size_t, 3>{1, 2, 0}));
    EXPECT_EQ(s.threeAnswers.questions, 2u);
    EXPECT_EQ(s.threeAnswers.rightAt, (std::array<size_t, 3>{1, 0, 1}));

    const std::string text = QuestionStats::format(s);
    // Shares of each kind are taken from all 5 usable questions, so 3 give 60.0%, while the places
    // are shares within the kind: 1 of 3 is 33.3%.
    EXPECT_NE(text.find("QuestionsTest (Pack QuestionsTest): 5 questions; deportes 3, naturaleza 0, geografia 2"),
              std::string::npos) << text;
    EXPECT_NE(text.find("two answers: 3 (60.0% of the questions); right answer 1st/2nd: 1/2 (33.3%/66.7%)"),
              std::string::npos) << text;
    EXPECT_NE(text.find("three answers: 2 (40.0% of the questions); right answer 1st/2nd/3rd: 1/0/1 (50.0%/0.0%/50.0%)"),
              std::string::npos) << text;
}

TEST(Stats, AnUnreadableDatabaseSaysWhy) {
    QuestionLint::Database gone = database("QuestionsGone", "");
    gone.readError = "the database file questions/QuestionsGone.zip is missing";
    EXPECT_EQ(QuestionStats::format(QuestionStats::compute(gone)),
              "QuestionsGone (Pack QuestionsGone): the database file questions/QuestionsGone.zip is missing\n");
    EXPECT_NE(QuestionStats::compute(database("QuestionsBad", "nope")).error.find("not a question database"), std::string::npos);
}

} // namespace
