// Large question text: a word broken across lines counts as cut, and the size factor follows the
// setting.
#include "GameFixture.h"

#include "foundation/AccessOptions.h"
#include "screens/game/QuizText.h"

namespace {
TextLayout lines(std::initializer_list<const char*> texts) {
    TextLayout l;
    for (const char* t : texts) l.lines.push_back(TextLine{t, 0, 0, 0});
    return l;
}
} // namespace

TEST(QuizTextTest, AWordBrokenAcrossLinesIsCut) {
    struct Case {
        const char* text;
        TextLayout layout;
        bool whole;
    };
    const Case cases[] = {
        {"¿Quién pintó Las Meninas?", lines({"¿Quién pintó", "Las Meninas?"}), true},
        {"¿Quién pintó Las Meninas?", lines({"¿Quién pintó Las Me", "ninas?"}), false},
        {"Electroencefalografista", lines({"Electroencefalo", "grafista"}), false},
        {"Uno\ndos", lines({"Uno", "dos"}), true},
        {"¿Quién pintó Las Meninas?", lines({"¿Quién pintó"}), false}, // the rest is missing
    };
    for (const auto& c : cases) EXPECT_EQ(QuizText::wordsWhole(c.text, c.layout), c.whole) << c.text;
}

TEST_F(GameScreenTest, LargeTextScalesTheQuizSizes) {
    EXPECT_FLOAT_EQ(QuizText::sizeFor(20), 20);
    AccessOptions::setLargeText(true);
    EXPECT_FLOAT_EQ(QuizText::sizeFor(20), 25);
    AccessOptions::setLargeText(false);
    EXPECT_FLOAT_EQ(QuizText::sizeFor(20), 20);
}
