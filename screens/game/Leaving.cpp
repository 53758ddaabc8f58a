/*
 * Leaves the game screen through SceneManager, to the main menu when that screen is registered.
 * Without one, a finished game is replaced by a new one, while leaving midway quits the program.
 */
#include "screens/game/Leaving.h"

#include "engine/platform/Log.h"
#include "foundation/GameSetup.h"
#include "foundation/SceneManager.h"

namespace Leaving {

void afterTheGame() {
    SceneManager* scenes = SceneManager::getInstance();
    if (SceneManager::hasScreen(Common::SCENE_MAIN_MENU)) {
        scenes->showScene(Common::SCENE_MAIN_MENU, true);
        return;
    }
    Log::print("Game over and no main menu yet: a new game starts with the same players");
    // Cleared before the scene is shown, so the next game starts from the setup records instead of
    // resuming a save.
    GameSetup::isGameLoaded = false;
    scenes->showScene(Common::SCENE_GAME, true);
}

void midGame() {
    SceneManager* scenes = SceneManager::getInstance();
    if (SceneManager::hasScreen(Common::SCENE_MAIN_MENU)) {
        scenes->showScene(Common::SCENE_MAIN_MENU, true);
        return;
    }
    Log::print("Leaving the game and no main menu yet: the program ends; the game is saved");
    scenes->quit();
}

} // namespace Leaving
