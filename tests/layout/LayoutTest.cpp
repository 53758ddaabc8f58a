/*
 * Checks the layout globals that Common::init derives from a window's width, height and content
 * scale, and the helpers tied to them: the screen scaling factor, the scaled sprite and a mutex.
 * The globals are shared by the whole process, so a test that reads window-dependent values first
 * calls Common::init with the window it needs and does not rely on an earlier test. The squares'
 * design points are the exception, being read without a window. One test also goes through Files
 * and Settings to follow a stored flag over a simulated relaunch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/Common.h"
#include "foundation/Layout.h"
#include "foundation/PlatformUtils.h"
#include "foundation/ScaledSprite.h"

namespace {

// The first three fields go into Common::init; the rest are expected results. The scale is the
// smaller of w / 960 and h / 640, the screen size is that of the scaled design, and the origin is
// half of what the window has left over. For 1024 x 768 the scale is 1024 / 960 = 1.0667, the
// height 682.67 is cut to 682, and oy = (768 - 682) / 2 = 43. The font scale is 2 * w / 960 / c,
// so 800 wide at 1.5 gives 1.1111.
struct WindowCase {
    float w, h, c;
    float scale, screenW, screenH, ox, oy, fontScale;
};

// Expected values worked out by hand from the 960 x 640 design.
const WindowCase WINDOWS[] = {
    {960, 640, 1, 1.0f, 960, 640, 0, 0, 2.0f},
    {960, 640, 2, 1.0f, 960, 640, 0, 0, 1.0f},
    {1280, 720, 1, 1.125f, 1080, 720, 100, 0, 2.6667f},
    {1280, 720, 2, 1.125f, 1080, 720, 100, 0, 1.3333f},
    {1024, 768, 1, 1.0667f, 1024, 682, 0, 43, 2.1333f},
    {800, 480, 1.5f, 0.75f, 720, 480, 40, 0, 1.1111f},
    // Wider than 16:9 the fonts follow a 16:9 window's width, so text keeps to its letterboxed boxes.
    {2560, 1080, 1, 1.6875f, 1620, 1080, 470, 0, 4.0f},
    {2560, 1080, 2, 1.6875f, 1620, 1080, 470, 0, 2.0f},
    {3440, 1440, 1, 2.25f, 2160, 1440, 640, 0, 5.3333f},
};

class LayoutWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(LayoutWindows, BaseQuantitiesAndMappedPoints) {
    const WindowCase& wc = GetParam();
    ASSERT_TRUE(Common::init(wc.w, wc.h, wc.c));
    // The global's own value is used below because the table's scale is rounded, which
    // EXPECT_FLOAT_EQ would not tolerate.
    const float s = Common::SPRITE_SCALE;
    EXPECT_NEAR(s, wc.scale, 1e-3);
    EXPECT_FLOAT_EQ(Common::SCREEN_WIDTH, wc.screenW);
    EXPECT_FLOAT_EQ(Common::SCREEN_HEIGHT, wc.screenH);
    EXPECT_NEAR(Common::ORIGIN_COORD_X, wc.ox, 0.5f);
    EXPECT_NEAR(Common::ORIGIN_COORD_Y, wc.oy, 0.5f);
    EXPECT_FLOAT_EQ(Common::CENTER_COORD_X, wc.w / 2);
    EXPECT_FLOAT_EQ(Common::CENTER_COORD_Y, wc.h / 2);
    EXPECT_NEAR(Common::FONT_SCALE, wc.fontScale, 1e-3);

    const float ox = Common::ORIGIN_COORD_X, oy = Common::ORIGIN_COORD_Y;
    // A design point, a centred element, a text box (points), a font size and a rectangle.
    EXPECT_FLOAT_EQ(Common::SQUARE_COORDS[0][0].x, ox + 714 * s);
    EXPECT_FLOAT_EQ(Common::SQUARE_COORDS[0][0].y, oy + 124 * s);
    EXPECT_FLOAT_EQ(Common::QUESTION_BAR_COORD.x, wc.w / 2);
    EXPECT_FLOAT_EQ(Common::QUESTION_BAR_COORD.y, oy + 551 * s);
    // Text boxes are in points, so pixels are divided by the content scale: on 800 x 480 at 1.5
    // the width is 780 * 0.75 / 1.5 = 390.
    EXPECT_FLOAT_EQ(Common::QUESTION_SIZE.width, 780 * s / wc.c);
    EXPECT_FLOAT_EQ(Common::QUESTION_SIZE.height, 300 * s / wc.c);
    EXPECT_FLOAT_EQ(Common::QUESTION_FONT_SIZE, 15 * Common::FONT_SCALE);
    // Centred elements are measured from the window's middle, not from the letterbox origin.
    EXPECT_FLOAT_EQ(Common::ANSWER_MARK_COORDS[2].x, wc.w / 2 + 360 * s);
    EXPECT_FLOAT_EQ(Common::ANSWER_MARK_COORDS[2].y, oy + 124 * s);
    EXPECT_FLOAT_EQ(Common::QUESTION_ANY_RECTS[1].origin.x, ox + 623 * s);
    EXPECT_FLOAT_EQ(Common::QUESTION_ANY_RECTS[1].size.width, 250 * s);
    EXPECT_FLOAT_EQ(Common::MENU_COORD.y, wc.h / 2 - 45 * s);
    EXPECT_FLOAT_EQ(Common::BOARD_RESULTS_VALUE_COORDS[4].x, ox + 844 * s);
    EXPECT_FLOAT_EQ(Common::BOARD_RESULTS_VALUE_COORDS[4].y, oy + 310 * s);
    EXPECT_FLOAT_EQ(Common::SHOP_TAB_RECTS[Common::TAB_DIFFICULTY].origin.x, ox + 450 * s);
    EXPECT_FLOAT_EQ(Common::SOUNDS_SLIDER_MIN_X + Common::SOUNDS_SLIDER_SIZE_X / 2, ox + 480 * s);
    EXPECT_TRUE(Common::PLAYER_WAIT_COLOR == Color3B(61, 69, 67));
    EXPECT_FLOAT_EQ(Common::PIN_BIG_SCALE, s);
    EXPECT_FLOAT_EQ(Common::PIN_SELECT_SCALE, 0.7f * s);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutWindows, ::testing::ValuesIn(WINDOWS));

// Worked numbers for one point: x = 100 + 714 * 1.125 = 903.25 and y = 0 + 124 * 1.125 = 139.5.
TEST(Layout, SquareZeroOnA1280x720Window) {
    ASSERT_TRUE(Common::init(1280, 720, 1));
    EXPECT_FLOAT_EQ(Common::SQUARE_COORDS[0][0].x, 903.25f);
    EXPECT_FLOAT_EQ(Common::SQUARE_COORDS[0][0].y, 139.5f);
}

TEST(Layout, PinScalesRunAroundTheRingWithAbsoluteDeductions) {
    ASSERT_TRUE(Common::init(1280, 720, 1));
    // Only the base 0.6 grows with the window; the deductions stay as they are. Square 22
    // therefore has 0.675 - 0.15 = 0.525, not (0.6 - 0.15) * 1.125 = 0.50625. The runs below cover
    // squares 0 to 41 without a gap.
    const float p = 0.6f * 1.125f;
    const struct {
        int first, last;
        float scale;
    } runs[] = {{0, 7, p}, {8, 14, p - 0.05f}, {15, 21, p - 0.10f}, {22, 28, p - 0.15f}, {29, 35, p - 0.10f},
                {36, 41, p - 0.05f}};
    for (const auto& run : runs)
        for (int q = run.first; q <= run.last; ++q) EXPECT_FLOAT_EQ(Common::SQUARE_SCALE[q], run.scale) << "square " << q;
}

TEST(Layout, SixPinPlacesOfASquareKeepApart) {
    for (int q = 0; q < Common::BOARD_SQUARE_COUNT; ++q) {
        const auto& places = Common::SQUARE_DESIGN_POINTS[q];
        for (int a = 0; a < Common::PIN_PLACE_COUNT; ++a)
            for (int b = a + 1; b < Common::PIN_PLACE_COUNT; ++b) {
                const float d = std::hypot(places[a].x - places[b].x, places[a].y - places[b].y);
                EXPECT_GE(d, 4.9f) << "square " << q << " places " << a << " and " << b;
            }
        // No place of one square may sit closer to a neighbour's main place than to its own.
        const int next = (q + 1) % Common::BOARD_SQUARE_COUNT;
        // The following square is the neighbour compared here, and square 41 wraps round to 0.
        // Place 0 is at distance zero from itself, so for it the check only asks that the two main
        // places differ.
        for (int k = 0; k < Common::PIN_PLACE_COUNT; ++k) {
            const auto& p = places[k];
            const auto& own = places[0];
            const auto& other = Common::SQUARE_DESIGN_POINTS[next][0];
            EXPECT_LT(std::hypot(p.x - own.x, p.y - own.y), std::hypot(p.x - other.x, p.y - other.y))
                << "square " << q << " place " << k;
        }
    }
}

TEST(Layout, WindowWithoutAreaIsRefusedAndKeepsTheLayout) {
    // Sets a known layout first, so that the scale of 1.125 checked after the refused calls shows
    // that they left it alone.
    ASSERT_TRUE(Common::init(1280, 720, 1));
    Log::Capture capture;
    EXPECT_FALSE(Common::init(0, 720, 1));
    EXPECT_FALSE(Common::init(1280, -5, 1));
    EXPECT_FLOAT_EQ(Common::SPRITE_SCALE, 1.125f);
    EXPECT_EQ(capture.count("has no area"), 2u);

    // A content scale of 0 is accepted, unlike an empty window. The font scale of 2.0 is the one
    // that 960 x 640 has at content scale 1.
    EXPECT_TRUE(Common::init(960, 640, 0));
    EXPECT_FLOAT_EQ(Common::FONT_SCALE, 2.0f);
    EXPECT_TRUE(capture.contains("content scale"));
}

TEST(Layout, FirstRunIsReportedOnceAcrossLaunches) {
    // Starts from empty storage, because a flag stored earlier would keep the launches below from
    // sending the event.
    Files::resetForTests();
    Settings::resetForTests();
    std::vector<std::string> sent;

    // No analytics yet: nothing is sent and the flag stays, so the event is not lost.
    Common::setFirstRunSender({});
    ASSERT_TRUE(Common::init(960, 640, 1));
    EXPECT_TRUE(Settings::getInstance()->getBool("FirstRun", true));

    // The sender refers to the local vector, so it must be replaced before this test returns;
    // otherwise a later Common::init could call it after the vector is gone.
    Common::setFirstRunSender([&](const char* event, const char* value) { sent.push_back(std::string(event) + "|" + value); });
    ASSERT_TRUE(Common::init(960, 640, 1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "App First Run|");

    // A later launch reads the stored flag from disk and sends nothing.
    Settings::resetForTests();
    ASSERT_TRUE(Common::init(960, 640, 1));
    EXPECT_EQ(sent.size(), 1u);
    // The default passed here is true, so false can only come from the stored flag.
    EXPECT_FALSE(Settings::getInstance()->getBool("FirstRun", true));
    Common::setFirstRunSender({});
}

TEST(PlatformUtils, ScalingFactorIgnoresOrientation) {
    EXPECT_FLOAT_EQ(Platform_Utils::get_screen_scaling_factor(1280, 720), 1.125f);
    EXPECT_FLOAT_EQ(Platform_Utils::get_screen_scaling_factor(720, 1280), 1.125f);
    // The longer side is set against 960 and the shorter against 640, and the smaller ratio wins:
    // 1024 / 960 = 1.0667 against 768 / 640 = 1.2.
    EXPECT_NEAR(Platform_Utils::get_screen_scaling_factor(1024, 768), 1.0667f, 1e-3);
    EXPECT_FLOAT_EQ(Platform_Utils::get_screen_scaling_factor(0, 720), 0.0f);
    ASSERT_TRUE(Common::init(800, 480, 1.5f));
    // Without arguments the factor comes from the window given to Common::init: 480 / 640 = 0.75,
    // with the content scale of 1.5 playing no part.
    EXPECT_FLOAT_EQ(Platform_Utils::get_screen_scaling_factor(), 0.75f);
}

TEST(PlatformUtils, MutexSerialisesWriters) {
    Platform_Utils::Mutex mutex;
    // A plain long on purpose: without the lock, the two threads' increments would race and some
    // could be lost.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 100000; ++i) {
            mutex.lock();
            ++counter;
            mutex.unlock();
        }
    };
    std::thread a(work), b(work);
    // Both threads must be joined before the counter is read without the lock, and before the
    // locals they refer to go away.
    a.join();
    b.join();
    EXPECT_EQ(counter, 200000);
}

} // namespace

namespace {

TEST(ScaledSprite, TakesTheOrientationFreeScreenFactor) {
    Log::Capture quiet; // no picture provider here: the sprite shows the placeholder
    const struct {
        float w, h, scale;
    } windows[] = {{1280, 720, 1.125f}, {720, 1280, 1.125f}, {960, 640, 1.0f}};
    // The upright window tells the two scales apart: fitting the 960 x 640 design into 720 x 1280
    // would give 720 / 960 = 0.75, but the sprite must still get 1.125.
    for (const auto& win : windows) {
        ASSERT_TRUE(Common::init(win.w, win.h, 1));
        RefPtr<Sprite> sprite = Scaled_Sprite::spriteWithFile("logo_landscape.png");
        ASSERT_TRUE(sprite);
        EXPECT_FLOAT_EQ(sprite->getScale(), win.scale) << win.w << "x" << win.h;
    }
}

} // namespace
