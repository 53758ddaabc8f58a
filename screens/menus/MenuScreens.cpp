/*
 * Maps scene ids to small factories, so that SceneManager can show a screen by its id without the
 * caller including its class. Registering only stores the lambdas; a scene is built when its
 * lambda is called. The constant at the end runs registerAll() during static initialisation.
 */
#include "screens/menus/MenuScreens.h"

#include "foundation/SceneManager.h"
#include "screens/game/GameScene.h"
#include "screens/menus/MainMenuScene.h"
#include "screens/menus/ModeMenuScene.h"
#include "screens/menus/NumberPlayersScene.h"
#include "screens/menus/OptionsMenu.h"
#include "screens/menus/PlayerNameScene.h"
#include "screens/menus/PromoScene.h"
#include "screens/menus/ShopScene.h"
#include "screens/menus/SplashScenes.h"

namespace MenuScreens {

// Because this also runs before main(), it must not depend on objects that another source file
// initialises at start-up.
void registerAll() {
    using Common::SceneId;
    SceneManager::registerScreen(Common::SCENE_LANDSCAPE_SPLASH, [] { return Landscape_Splash_Screen_Scene::scene(); });
    SceneManager::registerScreen(Common::SCENE_SPLASH, [] { return SplashScene::scene(); });
    // The explicit RefPtr<Scene> gives the lambda the base type as its result instead of the
    // screen's own class.
    SceneManager::registerScreen(Common::SCENE_MAIN_MENU, [] { return RefPtr<Scene>(MainMenuScene::create()); });
    SceneManager::registerScreen(Common::SCENE_PROMO, [] { return RefPtr<Scene>(PromoScene::create()); });
    SceneManager::registerScreen(Common::SCENE_MODE_MENU, [] { return RefPtr<Scene>(ModeMenuScene::create()); });
    SceneManager::registerScreen(Common::SCENE_NUMBER_PLAYERS, [] { return RefPtr<Scene>(NumberPlayersScene::create()); });
    SceneManager::registerScreen(Common::SCENE_PLAYER_NAME, [] { return RefPtr<Scene>(PlayerNameScene::create()); });
    SceneManager::registerScreen(Common::SCENE_OPTIONS, [] { return RefPtr<Scene>(OptionsMenu::create()); });
    // The shop serves as the pack screen here; the main menu's own entry calls
    // ShopScene::pushOverMainMenu() instead of asking for this id.
    SceneManager::registerScreen(Common::SCENE_PACKS, [] { return RefPtr<Scene>(ShopScene::create()); });
    SceneManager::registerScreen(Common::SCENE_GAME, [] { return RefPtr<Scene>(GameScene::create()); });
}

namespace {
// At start-up, so the program finds every screen.
[[maybe_unused]] const bool registered = (registerAll(), true);
} // namespace

} // namespace MenuScreens
