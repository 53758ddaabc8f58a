/*
 * Listens to the game's events, tracks whose turn it is and which categories the first human has
 * failed, and turns that into awards. init registers the handlers, loads the saved flags and
 * clears the tracking; handle and checkPlayer then feed the state of the current game, and award
 * marks, saves and shows a new title. gameUnderway separates games: once it is set, the next
 * player added clears the tracking.
 */
#include "achievements/WinClapManager.h"

#include "achievements/AchievementList.h"
#include "achievements/PlayerCheck.h"
#include "achievements/WinClapFile.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "rules/Player.h"

namespace {

// Both init and resetForTests walk this list, so what is registered is also removed. A new case in
// handle needs its event here too, or it is not delivered.
const Common::Event EVENTS[] = {
    Common::EVENT_ADD_PLAYER,    Common::EVENT_TURN_STARTED,   Common::EVENT_GAME_WON,
    Common::EVENT_PRIZE_WON,     Common::EVENT_ANSWER_RIGHT,   Common::EVENT_ANSWER_TIMEOUT,
    Common::EVENT_ANSWER_WRONG,  Common::EVENT_QUESTION_SHOWN, Common::EVENT_CHOOSE_CATEGORY,
};

// Null when the key is absent. The payload's pointers carry no type, so T must be exactly what the
// sender stored under that key.
template <class T>
const T* value(const std::map<std::string, const void*>& payload, const char* key) {
    auto it = payload.find(key);
    return it == payload.end() ? nullptr : static_cast<const T*>(it->second);
}

WinClapManager*& instance() {
    static WinClapManager* manager = nullptr;
    return manager;
}

} // namespace

WinClapManager* WinClapManager::getInstance() {
    if (!instance()) instance() = new WinClapManager();
    return instance();
}

// The object is assigned over, not deleted, so pointers from getInstance stay valid. This also
// clears registered, so the next init adds the handlers again.
void WinClapManager::resetForTests() {
    WinClapManager* m = instance();
    if (!m) return;
    for (Common::Event e : EVENTS) EventManager::getInstance()->removeHandler(e, m);
    *m = WinClapManager();
}

void WinClapManager::init() {
    if (!registered) {
        for (Common::Event e : EVENTS) EventManager::getInstance()->addHandler(e, this);
        Achievements::installPlayerCheck(&WinClapManager::checkPlayer);
        registered = true;
        Files::removeStaleTemps(Files::writablePath(WinClapFile::FILE_NAME));
    }
    // A failed load leaves the map empty; refilling it means a later save writes all the titles
    // and not just the earned ones.
    if (!loadAchievements()) achievements = WinClapFile::fresh();
    startGame();
}

// Clears only what belongs to one game; earned titles are untouched. Clearing gameUnderway lets
// the second and later players of the same game be added without another reset.
void WinClapManager::startGame() {
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) unbeaten[static_cast<Common::Color>(c)] = true;
    playerName.clear();
    hasNpc = false;
    npcLevel = Common::GAME_LEVEL_ASTUTO;
    isPlayerTurn = false;
    gameUnderway = false;
}

bool WinClapManager::loadAchievements() {
    achievements.clear();
    const std::string path = Files::writablePath(WinClapFile::FILE_NAME);
    std::string text, why;
    Files::ReadLimits limits;
    limits.maxBytes = WinClapFile::MAX_BYTES;
    Files::ReadStatus status = Files::readFile(path, text, limits, why);
    if (status == Files::ReadStatus::Missing) return false;
    if (status != Files::ReadStatus::Ok) {
        Log::print("Achievements: %s cannot be read (%s); achievements are kept in memory only this session",
                   path.c_str(), why.c_str());
        // A missing file has already returned above, so it can still be created by the first save.
        // Only resetForTests sets this back to true.
        writable = false;
        return false;
    }
    achievements = WinClapFile::parse(text);
    // Compares the whole text, so a file with CR line ends, a missing title or another line order
    // is also rewritten.
    if (WinClapFile::serialize(achievements) != text) {
        Log::print("Achievements: %s held lines that are not achievements; written back clean", path.c_str());
        saveAchievements();
    }
    return true;
}

bool WinClapManager::saveAchievements() {
    if (!writable) return false;
    const std::string path = Files::writablePath(WinClapFile::FILE_NAME);
    // An empty path counts as a failed write. writable stays true, so the next award tries again;
    // only the log line is limited to one.
    if (!path.empty() && Files::writeAtomic(path, WinClapFile::serialize(achievements))) return true;
    if (!reportedWriteFailure) {
        Log::print("Achievements: %s could not be written; achievements are kept in memory only", path.c_str());
        reportedWriteFailure = true;
    }
    return false;
}

void WinClapManager::checkPlayer(Player* player) {
    WinClapManager* m = getInstance();
    if (!player) return;
    // True only for the first player loaded after an earlier game; startGame clears the flag, so
    // the players that follow add to the same tracking.
    if (m->gameUnderway) m->startGame();
    // Whose turn it is comes from the loaded game's own announcements that follow.
    m->isPlayerTurn = false;
    if (player->isNPC()) {
        m->hasNpc = true;
        m->npcLevel = player->getNPCLevel();
    } else if (m->playerName.empty()) {
        m->playerName = player->getName();
    }
}

void WinClapManager::showReward(const char* title) {
    const std::string cls = Host::rewardClass();
    if (cls.empty()) {
        Log::print("Achievements: no reward service; \"%s\" is earned without a reward shown", title);
        return;
    }
    // The call-back holds its own copy, so it does not depend on the caller's pointer when the
    // answer arrives.
    const std::string shown = title;
    Host::HostBridge::getInstance()->request(
        cls, Host::REWARD_METHOD, Host::SIG_S_VOID, {shown}, {}, [shown](const Host::HostResult& r) {
            if (r.noHost())
                Log::print("Achievements: the reward service cannot show \"%s\"", shown.c_str());
            else
                Log::print("Achievements: reward for \"%s\" shown", shown.c_str());
        });
}

void WinClapManager::award(const char* title) {
    auto it = achievements.find(title);
    // This makes a title one-time: FIRST_TIME is requested at each right answer of the tracked
    // player and stops here once earned.
    if (it != achievements.end() && it->second) return;
    achievements[title] = true;
    awarded.push_back(title);
    Log::print("Achievements: \"%s\" earned", title);
    // Comes after the flag is set, because the whole map is written. The reward is requested even
    // when saving fails.
    saveAchievements();
    showReward(title);
}

// Gives at most one title per won game, trying all categories, then each category, then the
// computer's level, then the podium. For example, a player who has ALL_CATEGORIES and "Marlovan"
// and failed only the second category is given "Travisol", if it is still missing.
void WinClapManager::endOfGameAward() {
    // A null title counts as not available, so a failed lookup is never passed to award.
    auto notEarned = [this](const char* t) { return t && !isEarned(t); };
    bool all = true;
    for (const auto& [c, ok] : unbeaten) all = all && ok;
    if (all && notEarned(Achievements::ALL_CATEGORIES)) return award(Achievements::ALL_CATEGORIES);
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        const char* t = Achievements::categoryTitle(static_cast<Common::Color>(c));
        if (isUnbeaten(static_cast<Common::Color>(c)) && notEarned(t)) return award(t);
    }
    if (hasNpc && notEarned(Achievements::levelTitle(npcLevel))) return award(Achievements::levelTitle(npcLevel));
    if (notEarned(Achievements::PODIUM)) award(Achievements::PODIUM);
}

void WinClapManager::noteTurn(const char* name) {
    gameUnderway = true;
    // Without a name or a tracked player it is nobody's turn, and the answers that follow change
    // nothing.
    isPlayerTurn = name && !playerName.empty() && playerName == name;
}

void WinClapManager::handle(Common::Event event, std::map<std::string, const void*>& payload) {
    const char* name = value<char>(payload, "name");
    const Common::Color* color = value<Common::Color>(payload, "color");
    switch (event) {
    case Common::EVENT_ADD_PLAYER: {
        // Only the first player added after a played game resets the tracking.
        if (gameUnderway) startGame();
        const bool* npc = value<bool>(payload, "npc");
        if (npc && *npc) {
            const Common::GameLevel* level = value<Common::GameLevel>(payload, "npcLevel");
            hasNpc = true;
            // A missing or out-of-range level becomes the lowest, so levelTitle has a title for
            // it.
            npcLevel = level && *level >= 0 && *level <= 2 ? *level : Common::GAME_LEVEL_ASTUTO;
        } else if (name && playerName.empty()) {
            playerName = name;
        }
        // Each added player overwrites this, so the last one added decides it until a turn event
        // arrives.
        isPlayerTurn = name && !playerName.empty() && playerName == name;
        break;
    }
    case Common::EVENT_TURN_STARTED:
    case Common::EVENT_QUESTION_SHOWN:
    case Common::EVENT_CHOOSE_CATEGORY: noteTurn(name); break;
    case Common::EVENT_ANSWER_WRONG:
        // Other players' mistakes leave the tracked player's categories alone.
        if (isPlayerTurn && color && Common::isCategory(*color)) unbeaten[*color] = false;
        break;
    case Common::EVENT_ANSWER_TIMEOUT:
        if (!isPlayerTurn) break;
        // Running out of time fails the category just as a wrong answer does, even when TIME_OUT
        // is already earned.
        if (color && Common::isCategory(*color)) unbeaten[*color] = false;
        award(Achievements::TIME_OUT);
        break;
    case Common::EVENT_ANSWER_RIGHT:
        if (isPlayerTurn) award(Achievements::FIRST_TIME);
        break;
    case Common::EVENT_PRIZE_WON:
        if (isPlayerTurn) award(Achievements::STAR);
        break;
    case Common::EVENT_GAME_WON:
        // The turn must be the tracked player's, and the winner's name must match if the event
        // carries one.
        if (isPlayerTurn && (!name || playerName == name)) endOfGameAward();
        // The next player added belongs to a new game.
        gameUnderway = true;
        break;
    default: break;
    }
}

bool WinClapManager::isEarned(const std::string& title) const {
    auto it = achievements.find(title);
    return it != achievements.end() && it->second;
}

size_t WinClapManager::earnedCount() const {
    size_t n = 0;
    // Counts over the table, not the map, so the total cannot exceed the number shown beside it in
    // the panel.
    for (const auto& a : Achievements::LIST) n += isEarned(a.title) ? 1 : 0;
    return n;
}

bool WinClapManager::isUnbeaten(Common::Color color) const {
    auto it = unbeaten.find(color);
    // A category with no entry counts as not failed.
    return it == unbeaten.end() || it->second;
}

std::vector<std::string> WinClapManager::panelLines() const {
    std::vector<std::string> lines;
    lines.push_back("Logros obtenidos: " + std::to_string(earnedCount()) + " de " +
                    std::to_string(Achievements::ACHIEVEMENT_COUNT) + ".");
    // Follows the table's order, not the map's byte order. With the count and the closing note
    // that makes 16 lines.
    for (const auto& a : Achievements::LIST)
        lines.push_back(std::string(a.title) + (isEarned(a.title) ? " (obtenido): " : " (pendiente): ") + a.earnedBy);
    lines.push_back("Cada partida ganada da a lo sumo uno de los logros de partida: el primero de la lista que "
                    "falte. Fallar es responder mal o dejar que se acabe el tiempo.");
    return lines;
}
