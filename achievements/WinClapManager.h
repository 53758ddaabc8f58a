#pragma once
// Follows the game's announcements on the event bus and awards the fourteen one-time achievements to
// player one: the first human added to a game (on resume, the first loaded human). Earned titles are
// kept in "winclap.bin" in the writable directory, written atomically when a title is earned. Each
// award asks the host's reward service to show it (on the desktop, a banner over the running scene);
// the game is not paused for it, so nothing waits on the host's answer.
#include <map>
#include <string>
#include <vector>

#include "foundation/Common.h"
#include "foundation/EventManager.h"

class Player;

class WinClapManager : public EventManager::EventHandlerIF {
public:
    // The instance, created on first use and kept for the process.
    static WinClapManager* getInstance();
    // Unregisters from the bus and forgets every flag (tests).
    static void resetForTests();

    // Every time the main menu is shown: the first time it registers for the game's events; every
    // time it reloads the earned titles and starts a fresh game's tracking (player, level, categories).
    void init();
    // Reads "winclap.bin" (WinClapFile says how); a damaged or foreign file is written back clean.
    // False when there is no readable file: every title is then not earned (in memory only, and a file
    // that is there but cannot be read is never written over).
    bool loadAchievements();
    // Replaces "winclap.bin" with every entry; false (logged once per session) when it cannot be written.
    bool saveAchievements();
    // For each player of a resumed game, in saved order (installed as the game's player check): a
    // computer sets the level, the first human becomes the tracked player.
    static void checkPlayer(Player* player);
    // Asks the host's reward service to show the reward for a title. Skipped when the service is not
    // there; nothing waits for its answer.
    void showReward(const char* title);

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;

    // The "Logros" panel: its title and one paragraph per achievement (title, whether it is earned,
    // what earns it), for GenericText::setContent.
    static constexpr const char* PANEL_TITLE = "Logros";
    std::vector<std::string> panelLines() const;

    // State, for the panel and the tests.
    bool isEarned(const std::string& title) const;
    size_t earnedCount() const;
    const std::string& getPlayerName() const { return playerName; }
    bool hasComputerOpponent() const { return hasNpc; }
    Common::GameLevel getNpcLevel() const { return npcLevel; }
    bool getIsPlayerTurn() const { return isPlayerTurn; }
    bool isUnbeaten(Common::Color color) const;
    // Titles awarded since the instance was made or reset, in order (tests, diagnostics).
    const std::vector<std::string>& awardedThisSession() const { return awarded; }

private:
    WinClapManager() = default;
    void startGame();
    void award(const char* title);
    void endOfGameAward();
    void noteTurn(const char* name);

    std::map<std::string, bool> achievements;
    std::map<Common::Color, bool> unbeaten;
    std::string playerName;
    Common::GameLevel npcLevel = Common::GAME_LEVEL_ASTUTO;
    bool hasNpc = false;      // a computer opponent was added to this game
    bool isPlayerTurn = false;
    bool gameUnderway = false; // a turn of this game was seen: the next player added starts a new game
    bool registered = false;
    bool writable = true;      // false once the file could not be read or written this session
    bool reportedWriteFailure = false;
    std::vector<std::string> awarded;
};
