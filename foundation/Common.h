#pragma once
// The game's shared vocabulary: category colours, computer levels, screens, pack tabs, music styles
// and the catalogue of event numbers carried by the event bus.

namespace Common {

// Category colour of a square, question, star or pin. Colour sets travel as bit sets (bit c = 1 << c).
enum Color : int {
    COLOR_GREEN = 0,
    COLOR_YELLOW = 1,
    COLOR_BLUE = 2,
    COLOR_PINK = 3,
    COLOR_BROWN = 4,
    COLOR_ORANGE = 5,
    COLOR_GREY = 6, // free-choice square; also "no colour chosen yet"
};

constexpr int CATEGORY_COUNT = 6;
constexpr unsigned int ALL_COLORS_MASK = (1u << CATEGORY_COUNT) - 1;

inline bool isCategory(int c) { return c >= COLOR_GREEN && c <= COLOR_ORANGE; }

// Difficulty of a computer opponent; its display name is also the computer player's name.
enum GameLevel : int {
    GAME_LEVEL_ASTUTO = 0,
    GAME_LEVEL_CULTO = 1,
    GAME_LEVEL_SABIO = 2,
};

enum SceneId : int {
    SCENE_LANDSCAPE_SPLASH = 0,
    SCENE_SPLASH = 1,
    SCENE_GAME = 2,
    SCENE_MAIN_MENU = 3,
    SCENE_PLAYER_NAME = 4,
    SCENE_OPTIONS = 6,
    SCENE_PACKS = 7,
    SCENE_NUMBER_PLAYERS = 8,
    SCENE_PROMO = 9,
    SCENE_MODE_MENU = 10,
    SCENE_ONLINE_MENU = 11,
    SCENE_LOGIN = 12,
    SCENE_NONE = 13,
};

enum ShopTab : int {
    TAB_FEATURED = 0,
    TAB_DIFFICULTY = 1,
    TAB_THEMES = 2,
};

enum MusicStyle : int {
    MUSIC_JAZZ = 0,
    MUSIC_ROCK = 1,
    MUSIC_CHILLOUT = 2,
    MUSIC_RANDOM = 3,
};

enum Event : int {
    EVENT_VC_CHANGED = 0,
    EVENT_PRIZE_RESTORED = 1,
    EVENT_PLAYER_ADDED = 2,
    EVENT_PIN_MOVED = 3,
    EVENT_TURN_STARTED = 4,
    EVENT_GAME_WON = 5,
    EVENT_ANSWER_RIGHT = 6,
    EVENT_ANSWER_WRONG = 7,
    EVENT_QUESTION_SHOWN = 8,
    EVENT_CHOOSE_CATEGORY = 9,
    EVENT_CLOSE_QUIZ = 10,
    EVENT_ANSWER_TIMEOUT = 11,
    EVENT_DICE_ROLLED = 12,
    EVENT_PRIZE_WON = 13,
    EVENT_CHOOSE_LAP_PRIZE = 14,
    EVENT_LAP_PRIZE_WON = 15,
    EVENT_CHOOSE_ROBBERY = 16,
    EVENT_PRIZE_ROBBED = 17,
    // 18 is not used.
    EVENT_MOVE_DONE = 19,
    EVENT_FEEDBACK_DONE = 20,
    EVENT_ADD_PLAYER = 21,
    EVENT_CATEGORY_CHOSEN = 22,
    EVENT_ROLL_REQUEST = 23,
    EVENT_ANSWER_GIVEN = 24,
    EVENT_TIMER_TICK = 25,
    EVENT_LAP_PRIZE_CHOSEN = 26,
    EVENT_DICE_SHOWN = 27,
    EVENT_LAP_PRIZE_SHOWN = 28,
    EVENT_ROBBERY_CHOSEN = 29,
    EVENT_ROBBERY_SHOWN = 30,
    EVENT_SETUP_SINGLE_PLAYER = 31,
    EVENT_SETUP_MULTI_PLAYER = 32,
    EVENT_AUDIO_RESUME = 33,
    EVENT_AUDIO_PAUSE = 34,
    EVENT_AUDIO_STOP = 35,
    // Sound cues: the even number starts an effect, the odd one after it ends it.
    EVENT_SOUND_DICE = 36,
    EVENT_SOUND_DICE_END = 37,
    EVENT_SOUND_STAR = 38,
    EVENT_SOUND_STAR_END = 39,
    EVENT_SOUND_NPC_STAR = 40,
    EVENT_SOUND_NPC_STAR_END = 41,
    EVENT_SOUND_GAME_WON = 42,
    EVENT_SOUND_GAME_WON_END = 43,
    EVENT_SOUND_RIGHT = 44,
    EVENT_SOUND_RIGHT_END = 45,
    EVENT_SOUND_WRONG = 46,
    EVENT_SOUND_WRONG_END = 47,
    EVENT_SOUND_TICK_TOCK = 48,
    EVENT_SOUND_TICK_TOCK_END = 49,
    EVENT_SOUND_PRIZE_TIME_UP = 50,
    EVENT_SOUND_PRIZE_TIME_UP_END = 51,
    EVENT_SOUND_OPTION = 52,
    EVENT_SOUND_OPTION_END = 53,
    EVENT_SOUND_YOU_WON_STAR = 54,
    EVENT_SOUND_YOU_WON_STAR_END = 55,
};

constexpr int EVENT_COUNT = 56;

// English name of an event number ("EVENT_ROLL_REQUEST"), for logs and tools; "EVENT_UNKNOWN" otherwise.
const char* eventName(int event);

} // namespace Common
