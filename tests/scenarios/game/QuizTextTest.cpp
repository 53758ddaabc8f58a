// Large question text: a word broken across lines counts as cut, and the size factor follows the
// setting.
#include "GameFixture.h"

#include "foundation/AccessOptions.h"
#include "engine/core/EngineStats.h"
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

// The fit lands on the size the point-by-point shrinking reaches, and renders the text once (at
// that size) rather than once per size tried: a long question would otherwise cost its frame a
// dozen renders.
TEST_F(GameScreenTest, FittingFindsTheSizeOnLayoutsAndRendersOnce) {
    struct Case {
        const char* text;
        Size box;
        float size;
    };
    const Case cases[] = {
        {"¿Quién pintó Las Meninas?", {400, 100}, 20},                       // fits as it is
        {"¿Cuál es el río más largo de Sudamérica y por qué países pasa?", {160, 40}, 30},
        {"Electroencefalografista", {60, 200}, 40},                           // one long word
        {"Uno dos tres cuatro cinco seis siete ocho nueve diez", {50, 10}, 24}, // down to the minimum
    };
    for (const auto& c : cases) {
        // The reference: a point at a time, each size set (and rendered).
        auto stepwise = Label::create(c.text, "f", c.size, c.box);
        while (stepwise->getFontSize() > 6 &&
               !(static_cast<float>(stepwise->getLayout().lines.size() * stepwise->getLayout().lineHeight) <=
                     c.box.height + 0.5f &&
                 QuizText::wordsWhole(c.text, stepwise->getLayout())))
            stepwise->setFontSize(stepwise->getFontSize() - 1);

        auto label = Label::create(c.text, "f", c.size, c.box);
        const uint64_t before = EngineStats::get().textRenders;
        QuizText::fitWithoutCutting(label.get(), 6);
        EXPECT_FLOAT_EQ(label->getFontSize(), stepwise->getFontSize()) << c.text;
        EXPECT_LE(EngineStats::get().textRenders - before, 1u) << c.text;
        if (label->getFontSize() < c.size) {
            EXPECT_EQ(EngineStats::get().textRenders - before, 1u) << c.text;
        }
    }
}
