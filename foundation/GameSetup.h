#pragma once
// The process-wide records that carry a new game's setup from the menus to the game screen. They are
// plain statics, read and written on the main thread only. The game screen's class derives from
// GameSetup, so the names read GameScene::isMultiPlayer, GameScene::playerSettings and so on.
#include <string>

#include "foundation/Common.h"

struct GameSetup {
    static constexpr int MAX_PLAYERS = 6;

    // One player of the next new game. Entries 0 .. playerSettingsCount - 1 are used, in playing order.
    struct PlayerSetting {
        std::string name;
        bool npc = false;                                      // the computer opponent
        Common::GameLevel npcLevel = Common::GAME_LEVEL_ASTUTO; // meaningful only when npc
        Common::Color color = Common::COLOR_GREEN;             // COLOR_GREY = not chosen yet
    };

    static bool isMultiPlayer;
    static bool isGameOnline;
    // True: the game screen resumes the saved game instead of starting a new one.
    static bool isGameLoaded;
    static int playerSettingsCount;
    static PlayerSetting playerSettings[MAX_PLAYERS];

    // Puts every record back to its load value (names empty, counts and flags zero); also clears gamePaused.
    static void resetToLoadValues();
    // A new one-player game as the player setup leaves it: the human with the given pin colour, then
    // the computer at the given level, named after it ("Culto"), with the colour after the human's.
    // Clears isMultiPlayer, isGameOnline and isGameLoaded.
    static void setOnePlayerGame(const std::string& playerName, Common::GameLevel level,
                                 Common::Color color = Common::COLOR_GREEN);
    // "Astuto", "Culto", "Sabio"; "Culto" for a value outside the three.
    static const char* levelName(Common::GameLevel level);
};

// True while the in-game pause menu is open; the game screen clears it when it is created.
extern bool gamePaused;
