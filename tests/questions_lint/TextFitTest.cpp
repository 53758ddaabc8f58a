// The length check: texts laid out as the quiz view's labels lay them out.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/TextRasterizer.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions_lint/LintFixture.h"
#include "tools/questions/QuestionLint.h"
#include "tools/questions/QuizBoxes.h"
#include "tools/questions/TextFit.h"

using namespace LintFixture;

namespace {

// Texts are measured against a box of given size, first with made-up metrics that can be worked
// out by hand, then with the real fonts and boxes of the quiz. TextFit turns a font size and a box
// into pixels and reports lines used, lines available and any word too wide to break. QuizBoxes
// supplies one such measure for questions and one for answers, and lint takes both as pointers.
// This helper joins n copies of a word with single spaces, giving texts that are too long but can
// still be broken; n of 0 gives an empty string.
std::string repeat(const std::string& word, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + word;
    return s;
}

// Fixed metrics: every character 10 px wide, lines 25 px; the box takes 10 characters and 2 lines.
TEST(TextFit, LinesAreCountedWithTheLabelsLineBreaking) {
    FixedTextRasterizer fixed;
    TextFit fit(fixed, "any.ttf", 20.0f, Size{100, 50});
    const struct {
        std::string text;
        int lines;
        bool fits;
    } cases[] = {
        {"aaaa", 1, true},
        {"aaaa bbbbb", 1, true},       // exactly 10 characters
        {"aaaa bbbbbb", 2, true},      // 11: the second word goes down
        {"aaaa bbbb cccc dddd", 2, true},
        {"aaaa bbbb cccc dddd eeee", 3, false},
        {"aaaa\nbbbb\ncccc", 3, false}, // explicit line breaks count
    };
    for (const auto& c : cases) {
        TextFit::Result r = fit.measure(c.text);
        EXPECT_EQ(r.lines, c.lines) << c.text;
        EXPECT_EQ(r.maxLines, 2) << c.text;
        EXPECT_EQ(r.fits, c.fits) << c.text;
    }
    // The second word has 11 characters, 110 px in a box of 100, and has no space to break at. It
    // is a failure of its own kind, reported with the word, whatever the number of lines.
    TextFit::Result wide = fit.measure("ab abcdefghijk");
    EXPECT_FALSE(wide.fits);
    EXPECT_TRUE(wide.wordTooWide);
    EXPECT_EQ(wide.wideWord, "abcdefghijk");
}

// Font size and box are both multiplied by the scale: 10 becomes 20, and 50 by 25 becomes 100 by
// 50.
TEST(TextFit, PointsBecomePixelsAtTheContentScale) {
    FixedTextRasterizer fixed;
    TextFit fit(fixed, "any.ttf", 10.0f, Size{50, 25}, 2.0f);
    EXPECT_EQ(fit.pixelSize(), 20);
    EXPECT_EQ(fit.boxWidth(), 100);
    EXPECT_EQ(fit.boxHeight(), 50);
}

class QuizBoxFit : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        // The reset has to come before the boxes are opened, because opening them reads the fonts
        // through Files.
        Files::resetForTests(); // fonts.json from the built package
        std::string error;
        ASSERT_TRUE(boxes.open(QuizBoxes::DESIGN_WIDTH, QuizBoxes::DESIGN_HEIGHT, error)) << error;
        Log::setQuiet(false);
    }
    QuizBoxes boxes;
};

// These figures depend on the real fonts and on the design size, so a change to either shows up
// here before it alters which questions pass the length check.
TEST_F(QuizBoxFit, DesignWindowGivesSevenQuestionLinesAndTwoAnswerLines) {
    EXPECT_EQ(boxes.question().pixelSize(), 30);
    EXPECT_EQ(boxes.question().boxWidth(), 780);
    EXPECT_EQ(boxes.answer().pixelSize(), 28);
    EXPECT_EQ(boxes.answer().boxHeight(), 100);
    EXPECT_EQ(boxes.question().measure("¿Qué?").maxLines, 7);
    EXPECT_EQ(boxes.answer().measure("Sí").maxLines, 2);
}

TEST_F(QuizBoxFit, LintFlagsAnOverLongQuestionAndAnswerAndAcceptsNormalOnes) {
    QuestionLint::Checks checks;
    checks.question = &boxes.question();
    checks.answer = &boxes.answer();
    const std::string normalQuestion = "¿Qué ciudad española organizó los Juegos Olímpicos de 1992, los primeros sin boicot "
                                       "desde los de Múnich, y en qué estadio se celebró la ceremonia inaugural?";
    // Sixteen copies of a 39-character question make 639 characters with the spaces, all of it
    // breakable, so what fails is the number of lines.
    const std::string longQuestion = repeat("¿Cuál de estas montañas es la más alta?", 16);
    const std::string longAnswer = repeat("Andrés", 30);
    const std::string json = databaseJson(std::vector<std::vector<Q>>{
        {{normalQuestion, "Barcelona, en el estadio de Montjuïc", "Sevilla, en el estadio de La Cartuja", "Madrid", 0},
         {longQuestion, "Uno", "Dos", "", 0},
         {"¿Quién marcó el gol?", "Iniesta", longAnswer, "Villa", 0},
         {"¿Qué palabra?", "Sí", std::string(40, 'W'), "", 0}}});
    QuestionLint::Report r = QuestionLint::lint({database("QuestionsTest", json)}, checks);
    // The normal question at index 0 gives no fault, and the other three give one each in file
    // order. The second option is called answer 2, counted from 1, while the question index counts
    // from 0.
    ASSERT_EQ(r.faults.size(), 3u) << allLines(r);
    EXPECT_EQ(r.faults[0].index, 1);
    EXPECT_NE(r.faults[0].problem.find("the question takes"), std::string::npos) << r.faults[0].problem;
    EXPECT_EQ(r.faults[1].index, 2);
    EXPECT_NE(r.faults[1].problem.find("answer 2 \"Andrés"), std::string::npos) << r.faults[1].problem;
    EXPECT_NE(r.faults[1].problem.find("its box holds 2"), std::string::npos) << r.faults[1].problem;
    EXPECT_EQ(r.faults[2].index, 3);
    EXPECT_NE(r.faults[2].problem.find("wider than the answer box"), std::string::npos) << r.faults[2].problem;
}

} // namespace
