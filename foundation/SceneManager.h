#pragma once
// Every screen asks for the next one through SceneManager::showScene(id). Screens are built anew each
// time from a factory registered per Common::SceneId (kept in the engine's SceneFactory, so
// SceneFactories::registerSceneClass<T>(id) registers the same way); an id without a registered
// screen (the menus that do not exist yet) logs one line and is ignored, so the running screen stays.
//
// Registering a screen: in the screen's own .cpp, at namespace scope,
//     static SceneRegistration registration(Common::SCENE_GAME, [] { return RefPtr<Scene>(GameScene::create()); });
// The programs link the screen libraries whole (brivanta_link_screens in cmake/Brivanta.cmake), so
// such registrations run even though nothing else names that object file.
#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFactory.h"
#include "foundation/Common.h"

// A screen's builder (SceneFactory::Builder): makes a new scene, owned by the caller (the scene
// manager hands it to the director). May return null when the screen cannot be built; the request
// is then logged and ignored.

class SceneManager {
public:
    // Length of the fade through black between screens.
    static constexpr float FADE_SECONDS = 0.5f;

    // The instance; the first call configures the director (1/60 s frames) and computes the layout
    // for the director's current frame size (Common::init), so the window must be set up before.
    static SceneManager* getInstance();
    // Forgets the instance's state (current scene, first scene handed over, main-menu hook); the
    // registered factories stay. For tests, with a fresh director.
    static void resetForTests();

    // Registers (or replaces) the factory of a screen. False, logged, for an id outside the table
    // (5, SCENE_NONE or anything else). May run during static initialisation.
    static bool registerScreen(Common::SceneId id, SceneFactory::Builder factory);
    // Removes a registration (tests).
    static void unregisterScreen(Common::SceneId id);
    static bool hasScreen(Common::SceneId id);
    // True for the ids of the scene table: 0-4 and 6-12.
    static bool isTableId(int id);
    // "SCENE_GAME", or "SCENE_UNKNOWN".
    static const char* sceneName(int id);

    // Builds the screen for id and makes it the running scene: the first screen at once, later ones
    // with a 0.5 s fade through black when fade is set, else at once. param is ignored (pass null).
    // An id outside the table or without a screen is logged and ignored. Main thread only.
    void showScene(Common::SceneId id, bool fade, void* param = nullptr);

    // Stops and restarts the director's frame loop (no call-backs, actions or drawing in between).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Ends the director at the next frame, which ends the program.
    void quit();

    Common::SceneId getCurrentScene() const { return currentScene_; }
    bool isSceneRunning() const { return sceneRunning_; }

    // Runs before the main menu is built, on every entry; firstAfterSplash is true when the previous
    // screen was a splash (SCENE_SPLASH, or SCENE_LANDSCAPE_SPLASH when the player skipped): the
    // program starts the music there. Installed by the program, which
    // sees the audio and achievement managers that this layer may not include.
    void setMainMenuHook(std::function<void(bool firstAfterSplash)> hook) { mainMenuHook_ = std::move(hook); }

private:
    SceneManager() = default;
    void init();

    Common::SceneId currentScene_ = Common::SCENE_LANDSCAPE_SPLASH;
    bool sceneRunning_ = false;
    bool paused_ = false;
    std::function<void(bool)> mainMenuHook_;
};

// A screen's registration as a static object (see above).
struct SceneRegistration {
    SceneRegistration(Common::SceneId id, SceneFactory::Builder factory);
};
