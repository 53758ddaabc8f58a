/*
 * Turns a 960 x 640 design into coordinates for the actual window and keeps the results in
 * globals. init fits the design area into the window at a single scale, centres it, and passes
 * design coordinates through a few small helpers on their way into the globals. Until init has
 * returned true these hold their empty start values, so code that reads them has to run after it.
 * init also sends the first-run report, so a sender has to be set before that call to be used by
 * it.
 */
#include "foundation/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/Common.h"
#include "foundation/PlatformUtils.h"

namespace Common {

// A further successful init assigns these values anew for the new window size. Code that copied
// one earlier keeps the old number and has to read it again.
float SPRITE_SCALE{};
float SCREEN_WIDTH{};
float SCREEN_HEIGHT{};
float ORIGIN_COORD_X{};
float ORIGIN_COORD_Y{};
float CENTER_COORD_X{};
float CENTER_COORD_Y{};
float FONT_SCALE{};
Point SQUARE_COORDS[BOARD_SQUARE_COUNT][PIN_PLACE_COUNT]{};
float SQUARE_SCALE[BOARD_SQUARE_COUNT]{};
float PIN_SMALL_SCALE{};
float PIN_BIG_SCALE{};
Point PLAYER_PIN_ANCHOR_POINT{};
Point PLAYER_NAME_COORDS[2]{};
Point PLAYER_PIN_COORDS[2]{};
Point PLAYER_PIN_PRIZE_OFFSET{};
float PLAYER_FONT_SIZE{};
Color3B PLAYER_TURN_COLOR{};
Color3B PLAYER_WAIT_COLOR{};
Point BOARD_VC_BUTTON_COORD{};
Point BOARD_VC_LABEL_COORD{};
Point BOARD_VC_LABEL_BACK_COORD{};
Color3B MENU_VC_COLOR{};
Color3B MENU_VC_BACK_COLOR{};
Point BOARD_HOME_BUTTON_COORD{};
Point WHO_STARTS_PLAYER1_NAME_COORD{};
Point WHO_STARTS_PLAYER2_NAME_COORD{};
Point WHO_STARTS_PLAYER1_DICE_COORD{};
Point WHO_STARTS_PLAYER2_DICE_COORD{};
Point WHO_STARTS_PLAYER_WIN_COORD{};
float WHO_STARTS_FONT_SIZE{};
float WHO_STARTS_FONT_SIZE_2{};
Point BOARD_RESULTS_LABEL_COORDS[BOARD_RESULTS_ROWS]{};
Point BOARD_RESULTS_VALUE_COORDS[BOARD_RESULTS_ROWS]{};
Point BOARD_RESULTS_CONGRAT_COORD{};
Point BOARD_RESULTS_TOTAL_COORD{};
float BOARD_LABELS_FONT_SIZE{};
float BOARD_VALUES_FONT_SIZE{};
float BOARD_VC_FONT_SIZE{};
Color3B BOARD_LABELS_COLOR{};
Color3B BOARD_VALUES_COLOR{};
Point BOARD_MENU_BUTTON_COORD{};
Point BOARD_SHOP_BUTTON_COORD{};
Point PLAYER_LABEL_COORD_2{};
float INPUT_NAME_FONT_SIZE{};
Point QUESTION_BAR_COORD{};
Point QUESTION_COORD{};
Size QUESTION_SIZE{};
Size QUESTION_TEXT_SIZE{};
float QUESTION_FONT_SIZE{};
Color3B QUESTION_COLOR{};
Point ANSWER_COORDS[3]{};
Size ANSWER_SIZE{};
Size ANSWER_TEXT_SIZE{};
float ANSWER_FONT_SIZE{};
Color3B ANSWER_COLOR{};
Point ANSWER_MARK_COORDS[3]{};
Point NPC_ANSWER_COORD{};
Point TWO_ANSWER_COORDS[2]{};
Point TWO_ANSWER_MARK_COORDS[2]{};
Point TWO_ANSWER_NPC_COORD{};
Point STARS_SELECT_COORD[6]{};
Rect QUESTION_ANY_RECTS[6]{};
Point BOARD_CONTINUE_BUTTON_COORD{};
Point SOUNDS_BUTTON_COORD{};
Point RULES_BUTTON_COORD{};
Point BOARD_GOHOME_BUTTON_COORD{};
Point BOARD_GOHOME_BUTTON2_COORD{};
Point BOARD_CONTINUE_BUTTON2_COORD{};
Point GOHOME_LABEL_COORD{};
Size GOHOME_LABEL_SIZE{};
float GOHOME_FONT_SIZE{};
Point SOUNDS_MUSIC_BUTTON_COORD{};
float SOUNDS_MUSIC_BUTTON_OFFSET{};
Point SOUNDS_FX_BUTTON_COORD{};
Point SOUNDS_BAR_BUTTON_COORD{};
Point SOUNDS_THUMB_BUTTON_COORD{};
float SOUNDS_SLIDER_MIN_X{};
float SOUNDS_SLIDER_SIZE_X{};
Point SOUNDS_BACK_BUTTON_COORD{};
float SOUNDS_VOICE_FONT_SIZE{};
float SOUNDS_VOICE_MAX_WIDTH{};
Color3B SHADOW_COLOR{};
Point MENU_COORD{};
Point MENU_COORD_PROMO{};
Point OPTIONS_MENU_COORD{};
float MENU_MARGIN{};
float MENU_MARGIN_PROMO{};
float MENU_FONT_SIZE{};
float MENU_FONT_SIZE_S{};
float MENU_FONT_SIZE_M{};
Point NEWGAME_BUTTON_COORD{};
Point RESUMEGAME_BUTTON_COORD{};
Point RESUME_TEXT_COORD{};
Point SINGLEPLAYER_BUTTON_COORD{};
Point MULTIPLAYER_BUTTON_COORD{};
float NUMBER_PLAYERS_OFFSET{};
Point PLAYER_LABEL_COORD{};
Point INPUT_NAME_FIELD_COORD{};
Point INPUT_SINGLE_NAME_FIELD_COORD{};
Size INPUT_NAME_SIZE{};
Point LEVEL_SELECT_COORD{};
Point PINS_SELECT_COORD{};
Point PINS_SINGLE_SELECT_COORD{};
float PINS_SELECT_OFFSET{};
float PIN_SELECT_SCALE{};
Point OK_BUTTON_COORD{};
Point GENERICTEXT_TITLE_COORD{};
float GENERICTEXT_TITLE_FONT_SIZE{};
Point GENERICTEXT_CONTENT_COORD{};
Size GENERICTEXT_CONTENT_SIZE{};
float GENERICTEXT_CONTENT_WIDTH{};
float GENERICTEXT_CONTENT_HEIGHT{};
float GENERICTEXT_CONTENT_OFFSET{};
float GENERICTEXT_CONTENT_FONT_SIZE{};
Point SHOP_VC_COORD{};
Point SHOP_CONTINUE_BUTTON_COORD{};
Rect SHOP_TAB_RECTS[3]{};
Point SHOP_CONTENT_COORD{};
Size SHOP_CONTENT_SIZE{};
float SHOP_CONTENT_WIDTH{};
float SHOP_CONTENT_HEIGHT{};
Point SHOP_CLOSE_BUTTON_COORD{};
Point SHOP_PACK_CONTENT_COORD{};
Size SHOP_PACK_CONTENT_SIZE{};
float SHOP_PACK_CONTENT_WIDTH{};
float SHOP_PACK_CONTENT_HEIGHT{};
float SHOP_PACK_CONTENT_OFFSET{};
Point LOGIN_FB_BUTTON_COORD{};
Point LOGIN_TG_BUTTON_COORD{};
Point LOGIN_CANCEL_BUTTON_COORD{};
Point LOGIN_PASS_BUTTON_COORD{};
Point LOGIN_PASS_CANCEL_BUTTON_COORD{};
Point LOGIN_PASS_NEW_BUTTON_COORD{};
Point LOGIN_PASS_EXISTENT_BUTTON_COORD{};
Point LOGIN_CREATE_BUTTON_COORD{};
Point LOGIN_CREATE_CANCEL_BUTTON_COORD{};
Point LOGIN_CREATE_EXISTENT_BUTTON_COORD{};
Point LOGIN_CREATE_FORGOTPASS_BUTTON_COORD{};
Point LOGIN_LOGIN_BUTTON_COORD{};
Point LOGIN_LOGIN_CANCEL_BUTTON_COORD{};
Point LOGIN_LOGIN_NEW_BUTTON_COORD{};
Point LOGIN_LOGIN_FORGOTPASS_BUTTON_COORD{};
Point LOGIN_CREATE_PASS_FIELD_COORD{};
Point LOGIN_CREATE_PASS2_FIELD_COORD{};
Point LOGIN_CREATE_MAIL_FIELD_COORD{};
Point LOGIN_LOGIN_MAIL_FIELD_COORD{};
Point LOGIN_LOGIN_PASS_FIELD_COORD{};
Point LOGIN_PASS_MAIL_FIELD_COORD{};
Point POM_MENU_COORD_2{};
Size LOGIN_FIELD_SIZE{};
float LOGIN_FIELD_FONT_SIZE{};
Color3B LOGIN_ERROR_COLOR{};
// The exception among these globals: it has a real start value and init does not touch it, so
// computing the layout again leaves the volume as it was.
float MUSIC_AUDIO_VOLUME = 0.4f;

namespace {

// A static inside a function is built on first use, so a sender can be stored even while other
// globals are still being initialised.
AnalyticsSender& firstRunSender() {
    static AnalyticsSender sender;
    return sender;
}

void reportFirstRun() {
    const AnalyticsSender& send = firstRunSender();
    // Leaves before the setting is looked at, so a run without a sender does not use up the
    // report; a later init with a sender can still make it.
    if (!send) return;
    Settings* settings = Settings::getInstance();
    // A missing setting counts as true, which is what makes a fresh installation report.
    if (!settings->getBool("FirstRun", true)) return;
    send("App First Run", "");
    // Cleared after the send call has returned, so an interruption between the two leads to a
    // second report and not to none.
    settings->setBool("FirstRun", false);
    settings->flush();
}

// Pin scale runs along the ring: the far side of the board is smaller.
struct ScaleRun {
    // How many consecutive squares share the deduction.
    int count;
    // Subtracted from PIN_SMALL_SCALE; it is not a factor.
    float deduction;
};
// The counts add up to 42. The loop in init writes one SQUARE_SCALE entry for each without
// checking a bound, so their sum must match BOARD_SQUARE_COUNT when a run is changed.
constexpr ScaleRun SQUARE_SCALE_RUNS[] = {{8, 0.0f}, {7, 0.05f}, {7, 0.10f}, {7, 0.15f}, {7, 0.10f}, {6, 0.05f}};

} // namespace

// Replaces any earlier sender; an empty one turns the report off. It sends nothing itself, as the
// report is made by the next init that accepts its window size.
void setFirstRunSender(AnalyticsSender sender) { firstRunSender() = std::move(sender); }

bool init(float widthPx, float heightPx, float contentScale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes. A
    // refused call leaves the layout globals as they were.
    if (!(widthPx > 0) || !(heightPx > 0)) {
        Log::print("Layout: window size %gx%g has no area; layout not computed", widthPx, heightPx);
        return false;
    }
    // Replaced and not refused, because c is a divisor below and 1 leaves the sizes unchanged. NaN
    // ends up here too.
    if (!(contentScale > 0)) {
        Log::print("Layout: content scale %g is not positive; using 1", contentScale);
        contentScale = 1;
    }

    // Placed after the size check, so a refused call does not use up the first-run report.
    reportFirstRun();
    // Seeds the drand48 and lrand48 family, not rand. The seed is the time in whole seconds, so
    // two starts within the same second draw the same sequence.
    srand48(static_cast<long>(std::time(nullptr)));

    const float W = widthPx;
    const float H = heightPx;
    const float c = contentScale;
    // The smaller of the two ratios, so the whole design area fits. For 1920 x 1080 the ratios are
    // 2 and 1.6875; s becomes 1.6875, the area 1620 x 1080 and its origin (150, 0).
    float s = W / 960.0f;
    if (s > H / 640.0f) s = H / 640.0f;
    SPRITE_SCALE = s;
    SCREEN_WIDTH = std::trunc(960.0f * s);
    SCREEN_HEIGHT = std::trunc(640.0f * s);
    ORIGIN_COORD_X = (W - SCREEN_WIDTH) * 0.5f;
    ORIGIN_COORD_Y = (H - SCREEN_HEIGHT) * 0.5f;
    CENTER_COORD_X = W * 0.5f;
    CENTER_COORD_Y = H * 0.5f;
    // Fonts follow the window's width, but no further than a 16:9 window's: the boxes they fill stay
    // letterboxed in the 3:2 design area, and on a wider window the text would outgrow them.
    FONT_SCALE = std::min(W, H * MAX_FONT_ASPECT) / 480.0f / c;
    // Takes the whole window, not the letterboxed SCREEN_WIDTH by SCREEN_HEIGHT area.
    Platform_Utils::setWindowSize(W, H);

    const float Ox = ORIGIN_COORD_X;
    const float Oy = ORIGIN_COORD_Y;
    const float CX = CENTER_COORD_X;
    const float CY = CENTER_COORD_Y;
    // For a 960 x 640 window at content scale 1 this is 2, so a font size written as 16 * f comes
    // to 32.
    const float f = FONT_SCALE;
    // Maps a design point to the window. With the 1920 x 1080 window above, at(311, 35) is (150 +
    // 311 * 1.6875, 35 * 1.6875), about (674.8, 59.1).
    auto at = [&](float x, float y) { return Point{Ox + x * s, Oy + y * s}; };
    // Takes x from the window's centre, which is design x 480 apart from the fraction lost when
    // SCREEN_WIDTH is truncated.
    auto centred = [&](float y) { return Point{CX, Oy + y * s}; };
    // A size without the origin, divided by the content scale as the fonts are: box(780, 300) with
    // s = 2 and c = 2 stays 780 x 300.
    auto box = [&](float w, float h) { return Size{w * s / c, h * s / c}; };
    // Corner and size in the same window units as at, so not divided by c; a point in window
    // coordinates can be compared with it directly.
    auto rect = [&](float x, float y, float w, float h) { return Rect(Ox + x * s, Oy + y * s, w * s, h * s); };

    // Board geometry.
    PIN_SMALL_SCALE = 0.6f * s;
    PIN_BIG_SCALE = s;
    // Fractions of the picture's size and not a position, hence neither scaled nor shifted by the
    // origin.
    PLAYER_PIN_ANCHOR_POINT = {0.5f, 0.2f};
    for (int q = 0; q < BOARD_SQUARE_COUNT; ++q)
        for (int k = 0; k < PIN_PLACE_COUNT; ++k)
            SQUARE_COORDS[q][k] = at(SQUARE_DESIGN_POINTS[q][k].x, SQUARE_DESIGN_POINTS[q][k].y);
    // Runs on across all the runs and is not reset between them: squares 0 to 7 have no deduction,
    // 8 to 14 lose 0.05, and 22 to 28 lose the most, 0.15. At s = 1 that is 0.6, 0.55 and 0.45.
    // PIN_SMALL_SCALE must already be set.
    int q = 0;
    for (const ScaleRun& run : SQUARE_SCALE_RUNS)
        for (int i = 0; i < run.count; ++i) SQUARE_SCALE[q++] = PIN_SMALL_SCALE - run.deduction;

    // Game screen, board and panels.
    PLAYER_NAME_COORDS[0] = at(311, 35);
    PLAYER_NAME_COORDS[1] = at(653, 35);
    // The design x values 67 and 893 add up to 960, so the two pins mirror each other about the
    // middle.
    PLAYER_PIN_COORDS[0] = at(67, 85);
    PLAYER_PIN_COORDS[1] = at(893, 85);
    // A distance to add to a position, so it is scaled but leaves out the origin; going through at
    // would count the letterbox margin twice.
    PLAYER_PIN_PRIZE_OFFSET = {2 * s, 44 * s};
    PLAYER_FONT_SIZE = 16 * f;
    PLAYER_TURN_COLOR = {255, 255, 255};
    PLAYER_WAIT_COLOR = {61, 69, 67};
    BOARD_VC_BUTTON_COORD = at(43, 600);
    BOARD_VC_LABEL_COORD = at(86, 595);
    BOARD_VC_LABEL_BACK_COORD = at(83, 592);
    MENU_VC_COLOR = {255, 255, 255};
    MENU_VC_BACK_COLOR = {100, 100, 100};
    BOARD_HOME_BUTTON_COORD = at(917, 600);
    WHO_STARTS_PLAYER1_NAME_COORD = at(350, 472);
    WHO_STARTS_PLAYER2_NAME_COORD = at(602, 472);
    WHO_STARTS_PLAYER1_DICE_COORD = at(350, 350);
    WHO_STARTS_PLAYER2_DICE_COORD = at(602, 350);
    WHO_STARTS_PLAYER_WIN_COORD = centred(190);
    WHO_STARTS_FONT_SIZE = 22 * f;
    WHO_STARTS_FONT_SIZE_2 = 17 * f;
    // Rows 56 units apart, shared by label and value so that each pair lines up. The list has five
    // heights; if BOARD_RESULTS_ROWS grew, the added rows would get height 0.
    const float resultRows[BOARD_RESULTS_ROWS] = {534, 478, 422, 366, 310};
    for (int i = 0; i < BOARD_RESULTS_ROWS; ++i) {
        BOARD_RESULTS_LABEL_COORDS[i] = at(110, resultRows[i]);
        BOARD_RESULTS_VALUE_COORDS[i] = at(844, resultRows[i]);
    }
    BOARD_RESULTS_CONGRAT_COORD = at(470, 238);
    BOARD_RESULTS_TOTAL_COORD = at(470, 179);
    BOARD_LABELS_FONT_SIZE = 18 * f;
    BOARD_VALUES_FONT_SIZE = 22 * f;
    BOARD_VC_FONT_SIZE = 24 * f;
    BOARD_LABELS_COLOR = {36, 36, 36};
    BOARD_VALUES_COLOR = {20, 20, 20};
    BOARD_MENU_BUTTON_COORD = at(320, 94);
    BOARD_SHOP_BUTTON_COORD = at(685, 94);
    PLAYER_LABEL_COORD_2 = centred(504);
    INPUT_NAME_FONT_SIZE = 22 * f;

    // Quiz.
    QUESTION_BAR_COORD = centred(551);
    QUESTION_COORD = centred(440);
    QUESTION_SIZE = box(780, 300);
    // The question pictures' white card is 788 x 144 with a 4-unit edge.
    QUESTION_TEXT_SIZE = box(744, 128);
    QUESTION_FONT_SIZE = 15 * f;
    QUESTION_COLOR = {64, 59, 54};
    // The rows are 100 units apart, the height of ANSWER_SIZE, so neighbouring answer boxes touch
    // without overlapping.
    const float answerRows[3] = {324, 224, 124};
    for (int i = 0; i < 3; ++i) {
        ANSWER_COORDS[i] = centred(answerRows[i]);
        // Takes its height from the answer just placed, so the mark follows when a row is moved.
        // Its x lies 360 units from the centre, 30 inside the edge of a centred box 780 wide.
        ANSWER_MARK_COORDS[i] = {CX + 360 * s, ANSWER_COORDS[i].y};
    }
    ANSWER_SIZE = box(780, 100);
    // The answer cards are 780 x 76; the letter's disc ends 51 units in from the left edge, and the
    // right or wrong mark begins 58 units in from the right one.
    ANSWER_TEXT_SIZE = box(660, 64);
    ANSWER_FONT_SIZE = 14 * f;
    ANSWER_COLOR = {22, 21, 19};
    NPC_ANSWER_COORD = centred(265);
    // Half a row lower than the first two of three, so the pair's middle is the middle row's.
    const float twoAnswerRows[2] = {274, 174};
    for (int i = 0; i < 2; ++i) {
        TWO_ANSWER_COORDS[i] = centred(twoAnswerRows[i]);
        TWO_ANSWER_MARK_COORDS[i] = {CX + 360 * s, TWO_ANSWER_COORDS[i].y};
    }
    // 50 units from NPC_ANSWER_COORD, the same shift as the answer rows have, such as 324 to 274.
    TWO_ANSWER_NPC_COORD = centred(215);
    // Two rows of three, not listed in screen order. An index stands for the same cell here and in
    // QUESTION_ANY_RECTS: entry 0 is in the left column and the row with the smaller y in both.
    // Reordering one table means reordering the other.
    STARS_SELECT_COORD[0] = at(200, 170);
    STARS_SELECT_COORD[1] = at(760, 350);
    STARS_SELECT_COORD[2] = at(760, 170);
    STARS_SELECT_COORD[3] = at(480, 350);
    STARS_SELECT_COORD[4] = at(480, 170);
    STARS_SELECT_COORD[5] = at(200, 350);
    // The rectangles leave 16 to 18 units between columns and 22 between rows, so a point falls
    // into at most one of them.
    QUESTION_ANY_RECTS[0] = rect(88, 192, 250, 136);
    QUESTION_ANY_RECTS[1] = rect(623, 350, 250, 136);
    QUESTION_ANY_RECTS[2] = rect(622, 192, 250, 136);
    QUESTION_ANY_RECTS[3] = rect(357, 350, 250, 136);
    QUESTION_ANY_RECTS[4] = rect(356, 192, 250, 136);
    QUESTION_ANY_RECTS[5] = rect(90, 350, 250, 136);

    // In-game menu and sound panel.
    BOARD_CONTINUE_BUTTON_COORD = centred(240);
    SOUNDS_BUTTON_COORD = centred(310);
    RULES_BUTTON_COORD = centred(380);
    BOARD_GOHOME_BUTTON_COORD = centred(450);
    // This pair and the label at 420 use the same design places as NEWGAME_BUTTON_COORD,
    // RESUMEGAME_BUTTON_COORD and RESUME_TEXT_COORD below.
    BOARD_GOHOME_BUTTON2_COORD = at(290, 240);
    BOARD_CONTINUE_BUTTON2_COORD = at(686, 240);
    GOHOME_LABEL_COORD = centred(420);
    GOHOME_LABEL_SIZE = box(780, 600);
    GOHOME_FONT_SIZE = 22 * f;
    SOUNDS_MUSIC_BUTTON_COORD = centred(380);
    SOUNDS_MUSIC_BUTTON_OFFSET = 10 * s;
    SOUNDS_FX_BUTTON_COORD = centred(270);
    SOUNDS_BAR_BUTTON_COORD = centred(472);
    SOUNDS_THUMB_BUTTON_COORD = centred(472);
    // The slider spans design x 354 to 606, whose middle is 480, where the thumb's coordinate puts
    // it. This is a position and includes the origin; SOUNDS_SLIDER_SIZE_X is a length and does
    // not.
    SOUNDS_SLIDER_MIN_X = Ox + 354 * s;
    SOUNDS_SLIDER_SIZE_X = 252 * s;
    SOUNDS_BACK_BUTTON_COORD = centred(165);
    // The panel's labels are 26 to 28 units; its inner card leaves 600 units clear of the edges.
    SOUNDS_VOICE_FONT_SIZE = 24 * s / c;
    // Not divided by c, unlike the font size before it, so a text width has to be in window units
    // before it is compared with this.
    SOUNDS_VOICE_MAX_WIDTH = 600 * s;
    SHADOW_COLOR = {100, 100, 100};

    // Menus and setup screens.
    MENU_COORD = {CX, CY - 45 * s};
    MENU_COORD_PROMO = {CX, CY - 40 * s};
    OPTIONS_MENU_COORD = {CX, CY - 45 * s};
    // Menu margins are divided by c like the sizes from box, while offsets such as
    // NUMBER_PLAYERS_OFFSET and PINS_SELECT_OFFSET stay in window units.
    MENU_MARGIN = 20 * s / c;
    MENU_MARGIN_PROMO = 5 * s / c;
    MENU_FONT_SIZE = 26 * f;
    MENU_FONT_SIZE_S = 20 * f;
    MENU_FONT_SIZE_M = 23 * f;
    NEWGAME_BUTTON_COORD = at(290, 240);
    RESUMEGAME_BUTTON_COORD = at(686, 240);
    RESUME_TEXT_COORD = centred(420);
    SINGLEPLAYER_BUTTON_COORD = at(310, 360);
    MULTIPLAYER_BUTTON_COORD = at(630, 360);
    NUMBER_PLAYERS_OFFSET = 40 * s;
    PLAYER_LABEL_COORD = centred(400);
    INPUT_NAME_FIELD_COORD = centred(467);
    INPUT_SINGLE_NAME_FIELD_COORD = centred(508);
    INPUT_NAME_SIZE = box(455, 0);
    LEVEL_SELECT_COORD = centred(180);
    PINS_SELECT_COORD = centred(240);
    PINS_SINGLE_SELECT_COORD = centred(355);
    PINS_SELECT_OFFSET = 20 * s;
    PIN_SELECT_SCALE = 0.7f * s;
    OK_BUTTON_COORD = at(855, 154);
    GENERICTEXT_TITLE_COORD = centred(545);
    GENERICTEXT_TITLE_FONT_SIZE = 22 * f;
    GENERICTEXT_CONTENT_COORD = at(130, 500);
    GENERICTEXT_CONTENT_SIZE = box(700, 0);
    // The same 700 units as GENERICTEXT_CONTENT_SIZE, but in window units: at c = 2 it is twice
    // that size's width. The two shop width and size pairs differ in the same way, so they are not
    // interchangeable.
    GENERICTEXT_CONTENT_WIDTH = 700 * s;
    GENERICTEXT_CONTENT_HEIGHT = 240 * s;
    GENERICTEXT_CONTENT_OFFSET = 20 * s;
    GENERICTEXT_CONTENT_FONT_SIZE = 16 * f;
    SHOP_VC_COORD = at(120, 75);
    SHOP_CONTINUE_BUTTON_COORD = at(928, 75);
    // Indexed by ShopTab, whose order is not the order on screen: from left to right the tabs are
    // featured, themes, difficulty. The rectangles leave gaps of 32 and 34 units.
    SHOP_TAB_RECTS[TAB_FEATURED] = rect(48, 544, 168, 45);
    SHOP_TAB_RECTS[TAB_DIFFICULTY] = rect(450, 544, 230, 45);
    SHOP_TAB_RECTS[TAB_THEMES] = rect(248, 544, 168, 45);
    SHOP_CONTENT_COORD = at(60, 570);
    SHOP_CONTENT_SIZE = box(780, 0);
    SHOP_CONTENT_WIDTH = 780 * s;
    SHOP_CONTENT_HEIGHT = 420 * s;
    SHOP_CLOSE_BUTTON_COORD = at(885, 558);
    SHOP_PACK_CONTENT_COORD = at(42, 526);
    SHOP_PACK_CONTENT_SIZE = box(876, 0);
    SHOP_PACK_CONTENT_WIDTH = 876 * s;
    SHOP_PACK_CONTENT_HEIGHT = 376 * s;
    SHOP_PACK_CONTENT_OFFSET = 6 * s;

    // Login screens.
    LOGIN_FB_BUTTON_COORD = at(264, 255);
    LOGIN_TG_BUTTON_COORD = at(543, 255);
    LOGIN_CANCEL_BUTTON_COORD = at(359, 146);
    // The PASS, CREATE and LOGIN groups each have their own places, even for like buttons: their
    // cancel buttons stand at heights 276, 197 and 218. Moving one group leaves the others where
    // they are.
    LOGIN_PASS_BUTTON_COORD = at(120, 276);
    LOGIN_PASS_CANCEL_BUTTON_COORD = at(608, 276);
    LOGIN_PASS_NEW_BUTTON_COORD = at(128, 175);
    LOGIN_PASS_EXISTENT_BUTTON_COORD = at(473, 175);
    LOGIN_CREATE_BUTTON_COORD = at(191, 197);
    LOGIN_CREATE_CANCEL_BUTTON_COORD = at(524, 197);
    LOGIN_CREATE_EXISTENT_BUTTON_COORD = at(77, 102);
    LOGIN_CREATE_FORGOTPASS_BUTTON_COORD = at(459, 102);
    LOGIN_LOGIN_BUTTON_COORD = at(201, 218);
    LOGIN_LOGIN_CANCEL_BUTTON_COORD = at(524, 218);
    LOGIN_LOGIN_NEW_BUTTON_COORD = at(102, 115);
    LOGIN_LOGIN_FORGOTPASS_BUTTON_COORD = at(432, 115);
    LOGIN_CREATE_PASS_FIELD_COORD = at(596, 404);
    LOGIN_CREATE_PASS2_FIELD_COORD = at(596, 329);
    LOGIN_CREATE_MAIL_FIELD_COORD = at(541, 481);
    LOGIN_LOGIN_MAIL_FIELD_COORD = at(552, 434);
    LOGIN_LOGIN_PASS_FIELD_COORD = at(610, 354);
    LOGIN_PASS_MAIL_FIELD_COORD = at(559, 413);
    POM_MENU_COORD_2 = centred(240);
    LOGIN_FIELD_SIZE = box(485, 0);
    LOGIN_FIELD_FONT_SIZE = 16 * f;
    // A light red: the messages stand on the dark message box, where pure red is hard to read.
    LOGIN_ERROR_COLOR = {255, 120, 110};
    return true;
}

} // namespace Common
