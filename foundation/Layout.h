#pragma once
// The screen layout: every screen is designed for 960 x 640 units and drawn at one uniform scale,
// centred in the window. Common::init fills these globals once at start-up; views only read them
// (the audio manager alone updates MUSIC_AUDIO_VOLUME). Positions are pixels with y up, text box
// sizes are points, font sizes are already multiplied by FONT_SCALE.
#include <functional>

#include "engine/core/Geometry.h"
#include "foundation/BoardPlaces.h"

namespace Common {

// Computes every global below for a window of widthPx x heightPx pixels and the engine's content
// scale factor (pixels per point). Also reports the first run and seeds srand48 with the time.
// Returns false (and changes nothing) for a window without area; a content scale of 0 or less counts as 1.
bool init(float widthPx, float heightPx, float contentScale);

// Sends an analytics event (name, value); installed by the analytics. Until one is installed the
// first run is not reported and the "FirstRun" flag stays set, so the event is sent later, not lost.
using AnalyticsSender = std::function<void(const char* event, const char* value)>;
void setFirstRunSender(AnalyticsSender sender);

// Base quantities.
extern float SPRITE_SCALE;
extern float SCREEN_WIDTH;
extern float SCREEN_HEIGHT;
extern float ORIGIN_COORD_X;
extern float ORIGIN_COORD_Y;
extern float CENTER_COORD_X;
extern float CENTER_COORD_Y;
extern float FONT_SCALE;
// The widest window shape (width over height) whose width the font sizes still follow.
inline constexpr float MAX_FONT_ASPECT = 16.0f / 9.0f;

// Board geometry.
extern Point SQUARE_COORDS[BOARD_SQUARE_COUNT][PIN_PLACE_COUNT];
extern float SQUARE_SCALE[BOARD_SQUARE_COUNT];
extern float PIN_SMALL_SCALE;
extern float PIN_BIG_SCALE;
extern Point PLAYER_PIN_ANCHOR_POINT;

// Game screen, board and panels.
extern Point PLAYER_NAME_COORDS[2];
extern Point PLAYER_PIN_COORDS[2];
extern Point PLAYER_PIN_PRIZE_OFFSET;
extern float PLAYER_FONT_SIZE;
extern Color3B PLAYER_TURN_COLOR;
extern Color3B PLAYER_WAIT_COLOR;
extern Point BOARD_VC_BUTTON_COORD;
extern Point BOARD_VC_LABEL_COORD;
extern Point BOARD_VC_LABEL_BACK_COORD;
extern Color3B MENU_VC_COLOR;
extern Color3B MENU_VC_BACK_COLOR;
extern Point BOARD_HOME_BUTTON_COORD;
extern Point WHO_STARTS_PLAYER1_NAME_COORD;
extern Point WHO_STARTS_PLAYER2_NAME_COORD;
extern Point WHO_STARTS_PLAYER1_DICE_COORD;
extern Point WHO_STARTS_PLAYER2_DICE_COORD;
extern Point WHO_STARTS_PLAYER_WIN_COORD;
extern float WHO_STARTS_FONT_SIZE;
extern float WHO_STARTS_FONT_SIZE_2;
constexpr int BOARD_RESULTS_ROWS = 5;
extern Point BOARD_RESULTS_LABEL_COORDS[BOARD_RESULTS_ROWS];
extern Point BOARD_RESULTS_VALUE_COORDS[BOARD_RESULTS_ROWS];
extern Point BOARD_RESULTS_CONGRAT_COORD;
extern Point BOARD_RESULTS_TOTAL_COORD;
extern float BOARD_LABELS_FONT_SIZE;
extern float BOARD_VALUES_FONT_SIZE;
extern float BOARD_VC_FONT_SIZE;
extern Color3B BOARD_LABELS_COLOR;
extern Color3B BOARD_VALUES_COLOR;
extern Point BOARD_MENU_BUTTON_COORD;
extern Point BOARD_SHOP_BUTTON_COORD;
extern Point PLAYER_LABEL_COORD_2;
extern float INPUT_NAME_FONT_SIZE;

// Game screen, quiz. Index i of the three-element arrays is the answer's place from the top; index
// k of the six-element arrays is the Common::Color of a category.
extern Point QUESTION_BAR_COORD;
extern Point QUESTION_COORD;
extern Size QUESTION_SIZE;
// The question's text inside its white card, clear of the card's edges.
extern Size QUESTION_TEXT_SIZE;
extern float QUESTION_FONT_SIZE;
extern Color3B QUESTION_COLOR;
extern Point ANSWER_COORDS[3];
extern Size ANSWER_SIZE;
// An answer's text on its card (ANSWER_SIZE is the button's box): clear of the card's letter on the
// left and, as far, of the mark on the right, so it stays centred; lower than the card.
extern Size ANSWER_TEXT_SIZE;
extern float ANSWER_FONT_SIZE;
extern Color3B ANSWER_COLOR;
extern Point ANSWER_MARK_COORDS[3];
extern Point NPC_ANSWER_COORD;
// A two-answer question: its pair of cards centred where the three stand, the marks and the
// computer's line moved with them.
extern Point TWO_ANSWER_COORDS[2];
extern Point TWO_ANSWER_MARK_COORDS[2];
extern Point TWO_ANSWER_NPC_COORD;
extern Point STARS_SELECT_COORD[6];
extern Rect QUESTION_ANY_RECTS[6];

// In-game menu and sound panel.
extern Point BOARD_CONTINUE_BUTTON_COORD;
extern Point SOUNDS_BUTTON_COORD;
extern Point RULES_BUTTON_COORD;
extern Point BOARD_GOHOME_BUTTON_COORD;
extern Point BOARD_GOHOME_BUTTON2_COORD;
extern Point BOARD_CONTINUE_BUTTON2_COORD;
extern Point GOHOME_LABEL_COORD;
extern Size GOHOME_LABEL_SIZE;
extern float GOHOME_FONT_SIZE;
extern Point SOUNDS_MUSIC_BUTTON_COORD;
extern float SOUNDS_MUSIC_BUTTON_OFFSET;
extern Point SOUNDS_FX_BUTTON_COORD;
extern Point SOUNDS_BAR_BUTTON_COORD;
extern Point SOUNDS_THUMB_BUTTON_COORD;
extern float SOUNDS_SLIDER_MIN_X;
extern float SOUNDS_SLIDER_SIZE_X;
extern Point SOUNDS_BACK_BUTTON_COORD;
// The sound panel's voice row ("Leer las preguntas en voz alta"): its font size, which follows the
// panel picture's own labels (so the sprite scale, not FONT_SCALE), and the widest it may be, in pixels.
extern float SOUNDS_VOICE_FONT_SIZE;
extern float SOUNDS_VOICE_MAX_WIDTH;
extern Color3B SHADOW_COLOR;

// Menus and setup screens.
extern Point MENU_COORD;
extern Point MENU_COORD_PROMO;
extern Point OPTIONS_MENU_COORD;
extern float MENU_MARGIN;
extern float MENU_MARGIN_PROMO;
extern float MENU_FONT_SIZE;
extern float MENU_FONT_SIZE_S;
extern float MENU_FONT_SIZE_M;
extern Point NEWGAME_BUTTON_COORD;
extern Point RESUMEGAME_BUTTON_COORD;
extern Point RESUME_TEXT_COORD;
extern Point SINGLEPLAYER_BUTTON_COORD;
extern Point MULTIPLAYER_BUTTON_COORD;
extern float NUMBER_PLAYERS_OFFSET;
extern Point PLAYER_LABEL_COORD;
extern Point INPUT_NAME_FIELD_COORD;
extern Point INPUT_SINGLE_NAME_FIELD_COORD;
extern Size INPUT_NAME_SIZE;
extern Point LEVEL_SELECT_COORD;
extern Point PINS_SELECT_COORD;
extern Point PINS_SINGLE_SELECT_COORD;
extern float PINS_SELECT_OFFSET;
extern float PIN_SELECT_SCALE;
extern Point OK_BUTTON_COORD;
extern Point GENERICTEXT_TITLE_COORD;
extern float GENERICTEXT_TITLE_FONT_SIZE;
extern Point GENERICTEXT_CONTENT_COORD;
extern Size GENERICTEXT_CONTENT_SIZE;
extern float GENERICTEXT_CONTENT_WIDTH;
extern float GENERICTEXT_CONTENT_HEIGHT;
extern float GENERICTEXT_CONTENT_OFFSET;
extern float GENERICTEXT_CONTENT_FONT_SIZE;
extern Point SHOP_VC_COORD;
extern Point SHOP_CONTINUE_BUTTON_COORD;
extern Rect SHOP_TAB_RECTS[3];
extern Point SHOP_CONTENT_COORD;
extern Size SHOP_CONTENT_SIZE;
extern float SHOP_CONTENT_WIDTH;
extern float SHOP_CONTENT_HEIGHT;
extern Point SHOP_CLOSE_BUTTON_COORD;
extern Point SHOP_PACK_CONTENT_COORD;
extern Size SHOP_PACK_CONTENT_SIZE;
extern float SHOP_PACK_CONTENT_WIDTH;
extern float SHOP_PACK_CONTENT_HEIGHT;
extern float SHOP_PACK_CONTENT_OFFSET;

// Login screens.
extern Point LOGIN_FB_BUTTON_COORD;
extern Point LOGIN_TG_BUTTON_COORD;
extern Point LOGIN_CANCEL_BUTTON_COORD;
extern Point LOGIN_PASS_BUTTON_COORD;
extern Point LOGIN_PASS_CANCEL_BUTTON_COORD;
extern Point LOGIN_PASS_NEW_BUTTON_COORD;
extern Point LOGIN_PASS_EXISTENT_BUTTON_COORD;
extern Point LOGIN_CREATE_BUTTON_COORD;
extern Point LOGIN_CREATE_CANCEL_BUTTON_COORD;
extern Point LOGIN_CREATE_EXISTENT_BUTTON_COORD;
extern Point LOGIN_CREATE_FORGOTPASS_BUTTON_COORD;
extern Point LOGIN_LOGIN_BUTTON_COORD;
extern Point LOGIN_LOGIN_CANCEL_BUTTON_COORD;
extern Point LOGIN_LOGIN_NEW_BUTTON_COORD;
extern Point LOGIN_LOGIN_FORGOTPASS_BUTTON_COORD;
extern Point LOGIN_CREATE_PASS_FIELD_COORD;
extern Point LOGIN_CREATE_PASS2_FIELD_COORD;
extern Point LOGIN_CREATE_MAIL_FIELD_COORD;
extern Point LOGIN_LOGIN_MAIL_FIELD_COORD;
extern Point LOGIN_LOGIN_PASS_FIELD_COORD;
extern Point LOGIN_PASS_MAIL_FIELD_COORD;
extern Point POM_MENU_COORD_2;
extern Size LOGIN_FIELD_SIZE;
extern float LOGIN_FIELD_FONT_SIZE;
extern Color3B LOGIN_ERROR_COLOR;

// Audio: the music volume (0 to 1); the audio manager keeps it up to date.
extern float MUSIC_AUDIO_VOLUME;

} // namespace Common
