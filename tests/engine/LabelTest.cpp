/*
 * Checks text wrapping, alignment and the number of times labels are rendered. The first tests
 * call layoutText directly and work in pixels; the later ones go through Label, which takes and
 * reports sizes in points. The label tests install no rasteriser, yet expect the same fixed
 * metrics.
 */
#include "EngineFixture.h"
#include "engine/core/EngineStats.h"
#include "engine/core/Label.h"
#include "engine/core/TextLayout.h"

// With the fixed-metrics rasteriser every character of a 10-pixel font is 5 pixels wide and a line
// is 13 pixels (rounded 12.5) tall.
class LabelTest : public EngineTest {
protected:
    FixedTextRasterizer fixed;
};

TEST_F(LabelTest, WrapsAtSpacesAndAligns) {
    struct Case {
        const char* text;
        int box;
        TextAlignment align;
        std::vector<std::string> lines;
        std::vector<int> xs;
    };
    // A box of 40 holds eight characters. "uno dos" takes 35 pixels, leaving 5: centred it starts
    // at 2 (rounded down), right-aligned at 5. A word too long for the box is cut by characters,
    // not bytes, so "pingüi" fills 30 pixels although ü takes two bytes in UTF-8. A box of 0 means
    // no wrapping.
    std::vector<Case> cases{
        {"uno dos tres", 0, TextAlignment::Left, {"uno dos tres"}, {0}},
        {"uno dos tres", 40, TextAlignment::Left, {"uno dos", "tres"}, {0, 0}},
        {"uno dos tres", 40, TextAlignment::Center, {"uno dos", "tres"}, {2, 10}},
        {"uno dos tres", 40, TextAlignment::Right, {"uno dos", "tres"}, {5, 20}},
        {"abcdefghijkl", 25, TextAlignment::Left, {"abcde", "fghij", "kl"}, {0, 0, 0}},
        {"ñandú pingüino", 30, TextAlignment::Left, {"ñandú", "pingüi", "no"}, {0, 0, 0}},
        {"uno\n\ndos", 100, TextAlignment::Left, {"uno", "", "dos"}, {0, 0, 0}},
        {"", 40, TextAlignment::Center, {""}, {20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayout l = layoutText(fixed, "f", 10, c.text, c.box, 0, c.align, VerticalTextAlignment::Top);
        std::vector<std::string> lines;
        std::vector<int> xs;
        for (const auto& line : l.lines) {
            lines.push_back(line.text);
            xs.push_back(line.x);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(l.height, 13 * static_cast<int>(c.lines.size()));
    }
}

TEST_F(LabelTest, VerticalAlignmentInAFixedBox) {
    // Two lines take 26 of the 100 pixels. The remaining 74 go below, are split as 37 and 37, or
    // go above.
    for (auto [v, top] : std::vector<std::pair<VerticalTextAlignment, int>>{
             {VerticalTextAlignment::Top, 0}, {VerticalTextAlignment::Center, 37}, {VerticalTextAlignment::Bottom, 74}}) {
        TextLayout l = layoutText(fixed, "f", 10, "uno dos", 30, 100, TextAlignment::Left, v);
        ASSERT_EQ(l.lines.size(), 2u);
        EXPECT_EQ(l.lines[0].y, top);
        EXPECT_EQ(l.height, 100);
    }
}

TEST_F(LabelTest, BoxHeightZeroGrowsAndSizesAreInPoints) {
    director()->setContentScaleFactor(2);
    auto label = Label::create("uno dos tres", "f", 5, Size(20, 0), TextAlignment::Left); // 10 px font, 40 px box
    EXPECT_EQ(label->getLineCount(), 2u);
    // Two lines are 26 pixels, or 13 points at scale 2.
    EXPECT_EQ(label->getContentSize(), Size(20, 13));
    label->setString("uno");
    // The width stays that of the box although the text is shorter; one line of 13 pixels is 6.5
    // points.
    EXPECT_EQ(label->getContentSize(), Size(20, 6.5f));
    auto free = Label::create("abcd", "f", 5);
    EXPECT_EQ(free->getContentSize(), Size(10, 6.5f));
}

TEST_F(LabelTest, RendersOnceWhenChangedAndNeverPerFrame) {
    auto scene = runScene();
    // The counter is shared, so it is cleared before the label is made.
    EngineStats::get().reset();
    auto label = Label::create("Hola", "f", 20);
    label->setPosition(100, 100);
    scene->addChild(label);
    EXPECT_EQ(EngineStats::get().textRenders, 1u);
    tick(60);
    // Neither setting the same text nor changing the colour may cause a new render.
    label->setString("Hola");
    label->setColor({10, 20, 30});
    EXPECT_EQ(EngineStats::get().textRenders, 1u);
    label->setString("Chau");
    tick(60);
    EXPECT_EQ(EngineStats::get().textRenders, 2u);
}

TEST_F(LabelTest, RenderedInkFollowsTheAlignment) {
    auto label = Label::create("ab", "f", 10, Size(40, 0), TextAlignment::Right);
    const Image& img = label->getTexture()->image();
    ASSERT_EQ(img.width, 40);
    // Pixels are four bytes each with alpha last.
    auto alphaAt = [&](int x, int y) { return img.pixels[(static_cast<size_t>(y) * img.width + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(2, 6), 0);
    // Two characters fill the last 10 of 40 pixels, so "a" covers 30 to 34 and "b" 35 to 39.
    EXPECT_EQ(alphaAt(31, 6), 255);
    EXPECT_EQ(alphaAt(36, 6), 255);
}
