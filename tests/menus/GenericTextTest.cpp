/*
 * Drives a scrolling text panel through the director with made-up touches, keys and frames, then
 * checks the scroll offset, the gliding state and how often the back call-back ran. The fixture
 * gives each test a new panel with the rule text already inside a running scene. A gesture is
 * built from drag, which leaves the finger down, then release, then ticks, since a glide moves on
 * only as frames run. Offsets count from 0 at the start of the text up to maxScroll.
 */
#include "screens/menus/GenericText.h"

#include <cmath>

#include "engine/EngineFixture.h"
#include "engine/core/KeyEvent.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "foundation/Layout.h"

namespace {

class GenericTextTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Files::resetForTests();
        Settings::resetForTests();
        Common::init(960, 640, 1);
        scene = runScene();
        panel = GenericText::create();
        panel->setTitle("REGLAMENTO");
        panel->setContent(GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT);
        panel->setBack([this](GenericText*) { ++backs; });
        scene->addChild(panel);
        tick();
    }
    void TearDown() override {
        panel = nullptr;
        scene = nullptr;
        EngineTest::TearDown();
    }
    GenericText::ContentLayer* text() { return panel->getContentLayer(); }
    // Press and release come with no frame between them, so a caller can check the effect straight
    // away.
    static void key(int k) {
        director()->keyDown(KeyEvent{k});
        director()->keyUp(KeyEvent{k});
    }
    // A point inside the text area, and one on the frame outside it.
    Point inside() const {
        return {Common::GENERICTEXT_CONTENT_COORD.x + 100, Common::GENERICTEXT_CONTENT_COORD.y - 100};
    }
    Point outside() const { return {Common::GENERICTEXT_CONTENT_COORD.x - 40, Common::CENTER_COORD_Y}; }
    // A drag by (dx, dy) in steps, one step per frame; the finger stays down.
    void drag(Point from, float dx, float dy, int steps) {
        director()->touchDown(0, from);
        for (int i = 1; i <= steps; ++i) {
            // Each point is worked out from the start, not from the last one, so the final step
            // lands on the full distance: 60 in 3 steps gives 20, 40, 60.
            director()->touchMove(0, {from.x + dx * i / steps, from.y + dy * i / steps});
            tick();
        }
    }
    void release(Point at) { director()->touchUp(0, at); }
    // Frames until the glide stops (at most 1000).
    int glideFrames() {
        int n = 0;
        // The cap turns an endless glide into a failed check on the count instead of a hang.
        while (text()->isGliding() && n < 1000) {
            tick();
            ++n;
        }
        return n;
    }

    RefPtr<Scene> scene;
    RefPtr<GenericText> panel;
    int backs = 0;
};

TEST_F(GenericTextTest, DraggingMovesTheTextAlongItsAxisOnly) {
    ASSERT_GT(text()->maxScroll(), 300.0f);
    Point p = inside();
    // Diagonal: only the vertical part scrolls.
    drag(p, 200, 60, 6);
    EXPECT_FLOAT_EQ(text()->scrollOffset(), 60.0f);
    // Down past the start stops at the start.
    director()->touchMove(0, {p.x, p.y - 500});
    // The finger is now 500 below the press point, which would mean an offset of -500, so it is
    // held at 0.
    EXPECT_FLOAT_EQ(text()->scrollOffset(), 0.0f);
    tick(10); // the finger rests, so no flick follows
    release({p.x, p.y - 500});
    EXPECT_FALSE(text()->isGliding());
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(panel->isClosed());
}

TEST_F(GenericTextTest, TheDragThresholdCountsFromThePressPoint) {
    // Moves of 1 px each never pass the threshold between two events, but do from the press point.
    Point p = inside();
    director()->touchDown(0, p);
    for (int i = 1; i <= 10; ++i) {
        director()->touchMove(0, {p.x, p.y + static_cast<float>(i)});
        tick();
    }
    // All 10 px count, including those moved before the drag was recognised.
    EXPECT_FLOAT_EQ(text()->scrollOffset(), 10.0f);
    release({p.x, p.y + 10});
    tick(60); // a slow drag ends in a short glide
    // Jitter under the threshold is a tap: nothing moves and the panel stays.
    float at = text()->scrollOffset();
    director()->touchDown(0, p);
    director()->touchMove(0, {p.x + 2, p.y + 3});
    release({p.x + 2, p.y + 3});
    tick(60);
    EXPECT_FLOAT_EQ(text()->scrollOffset(), at);
    EXPECT_EQ(backs, 0);
}

TEST_F(GenericTextTest, AFlickGlidesSlowsAndStopsTheSameEachTime) {
    Point p = inside();
    drag(p, 0, 60, 3); // 20 px a frame
    release({p.x, p.y + 60});
    EXPECT_TRUE(text()->isGliding());
    // Read after the release, so the 60 px of the drag itself stay out of the glide's distance.
    float before = text()->scrollOffset();
    int first = glideFrames();
    float firstDistance = text()->scrollOffset() - before;
    EXPECT_GT(first, 10);
    EXPECT_LT(first, 200);
    EXPECT_GT(firstDistance, 100.0f);
    // The same flick again glides just as far: the glide's clock starts afresh.
    drag(p, 0, 60, 3);
    release({p.x, p.y + 60});
    before = text()->scrollOffset();
    int second = glideFrames();
    EXPECT_EQ(second, first);
    // The second glide starts from another offset, so float rounding may differ slightly; the
    // frame count must match exactly.
    EXPECT_NEAR(text()->scrollOffset() - before, firstDistance, 0.01f);
    // A flick towards the end stops there.
    for (int i = 0; i < 20 && text()->scrollOffset() < text()->maxScroll(); ++i) {
        drag(p, 0, 120, 2);
        release({p.x, p.y + 120});
        glideFrames();
    }
    EXPECT_FLOAT_EQ(text()->scrollOffset(), text()->maxScroll());
}

TEST_F(GenericTextTest, TapDuringAGlideLetsItGoOnAndADragTakesOver) {
    Point p = inside();
    drag(p, 0, 60, 3);
    release({p.x, p.y + 60});
    tick(2);
    director()->touchDown(0, p);
    tick(2);
    EXPECT_TRUE(text()->isGliding());
    // A move of 30 px is a drag, and it must end the glide within the event, as no frame runs
    // before the check.
    director()->touchMove(0, {p.x, p.y - 30});
    EXPECT_FALSE(text()->isGliding());
    release({p.x, p.y - 30});
}

TEST_F(GenericTextTest, WheelAndKeysScrollByLinesAndPages) {
    const float line = panel->lineStep(), page = panel->pageStep(), end = text()->maxScroll();
    ASSERT_GT(page, 3 * line);
    const struct {
        const char* what;
        std::function<void()> act;
        float expected;
    } steps[] = {
        {"wheel towards the user", [&] { panel->scrollWheel(-1); }, 3 * line},
        {"down", [&] { key(Key::DOWN); }, 4 * line},
        {"up", [&] { key(Key::UP); }, 3 * line},
        {"page down", [&] { key(Key::PAGE_DOWN); }, 3 * line + page},
        {"page up", [&] { key(Key::PAGE_UP); }, 3 * line},
        {"wheel away, past the start", [&] { panel->scrollWheel(5); }, 0},
        {"end", [&] { key(Key::END); }, end},
        {"down at the end", [&] { key(Key::DOWN); }, end},
        {"home", [&] { key(Key::HOME); }, 0},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_FLOAT_EQ(text()->scrollOffset(), s.expected) << s.what;
    }
    EXPECT_EQ(backs, 0);
}

TEST_F(GenericTextTest, EnterEscapeOrAClickOutsideCloseOnce) {
    const std::function<void()> ways[] = {
        [&] { key(Key::ENTER); },
        [&] { key(Key::ESCAPE); },
        [&] { director()->tap(outside()); },
    };
    // The fixture's own panel is closed first, with no call-back, so that it neither counts nor
    // takes the keys meant for the loop's panels.
    panel->setBack({});
    panel->close();
    for (const auto& close : ways) {
        panel = GenericText::create();
        panel->setContent(GenericText::RULE_LINES, GenericText::RULE_LINE_COUNT);
        panel->setBack([this](GenericText*) { ++backs; });
        scene->addChild(panel);
        tick();
        backs = 0;
        close();
        EXPECT_EQ(backs, 1);
        // Closing takes the panel out of the scene, while the test's reference keeps it alive for
        // the two calls below that must not report again.
        EXPECT_EQ(panel->getParent(), nullptr);
        panel->close();
        panel->handleKey(GenericText::PanelKey::Escape);
        EXPECT_EQ(backs, 1);
        tick();
    }
}

TEST_F(GenericTextTest, ShortTextDoesNotMove) {
    // One line replaces the rule text; start and end are then both 0, so neither a drag nor the
    // End key can move it.
    panel->setContent(std::vector<std::string>{"Una línea."});
    EXPECT_FLOAT_EQ(text()->maxScroll(), 0.0f);
    drag(inside(), 0, 80, 4);
    release({inside().x, inside().y + 80});
    panel->handleKey(GenericText::PanelKey::End);
    EXPECT_FLOAT_EQ(text()->scrollOffset(), 0.0f);
}

} // namespace
