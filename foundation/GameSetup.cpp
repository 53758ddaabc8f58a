/*
 * Holds the setup of the next game in statics and fills them in. Both functions that write them
 * clear all the player entries first, so no name or level from an earlier setup survives in a
 * slot. setOnePlayerGame leaves gamePaused alone, while resetToLoadValues clears it too.
 */
#include "foundation/GameSetup.h"

bool GameSetup::isMultiPlayer = false;
bool GameSetup::isGameOnline = false;
bool GameSetup::isGameLoaded = false;
int GameSetup::playerSettingsCount = 0;
GameSetup::PlayerSetting GameSetup::playerSettings[GameSetup::MAX_PLAYERS];
bool gamePaused = false;

void GameSetup::resetToLoadValues() {
    isMultiPlayer = false;
    isGameOnline = false;
    isGameLoaded = false;
    playerSettingsCount = 0;
    for (auto& p : playerSettings) p = PlayerSetting{};
    gamePaused = false;
}

const char* GameSetup::levelName(Common::GameLevel level) {
    switch (level) {
    case Common::GAME_LEVEL_ASTUTO: return "Astuto";
    case Common::GAME_LEVEL_SABIO: return "Sabio";
    default: return "Culto";
    }
}

void GameSetup::setOnePlayerGame(const std::string& playerName, Common::GameLevel level, Common::Color color) {
    for (auto& p : playerSettings) p = PlayerSetting{};
    isMultiPlayer = false;
    isGameOnline = false;
    isGameLoaded = false;
    playerSettingsCount = 2;
    playerSettings[0].name = playerName;
    playerSettings[0].npc = false;
    // Must come before the computer's colour is worked out from it: COLOR_GREY becomes green here,
    // which gives the computer yellow. Orange, 5, passes and wraps round to green, 0, for the
    // computer.
    if (!Common::isCategory(color)) color = Common::COLOR_GREEN;
    playerSettings[0].color = color;
    playerSettings[1].name = levelName(level);
    playerSettings[1].npc = true;
    playerSettings[1].npcLevel = level;
    // The computer takes the colour after the player's, as the player setup does.
    playerSettings[1].color = static_cast<Common::Color>((color + 1) % Common::CATEGORY_COUNT);
}
