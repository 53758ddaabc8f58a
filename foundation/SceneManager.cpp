/*
 * Turns a scene id into the director's running scene. A request passes the id check, the
 * registration check, the main-menu hook and the builder before the director is given a scene, so
 * a refused one leaves the running screen and the recorded scene as they were. Registration is
 * static and goes straight to the engine's factory, while the current scene, the pause flag and
 * the hook live in a lazily created instance.
 */
#include "foundation/SceneManager.h"

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/platform/Log.h"
#include "foundation/FrameClock.h"
#include "foundation/Layout.h"
#include "foundation/SceneFactories.h"

namespace {
SceneManager*& instance() {
    static SceneManager* manager = nullptr;
    return manager;
}
} // namespace

SceneManager* SceneManager::getInstance() {
    if (!instance()) {
        // The pointer is stored before init runs, so a getInstance call made during init gets this
        // object instead of creating another.
        instance() = new SceneManager();
        instance()->init();
    }
    return instance();
}

void SceneManager::resetForTests() {
    delete instance();
    instance() = nullptr;
}

void SceneManager::init() {
    sceneRunning_ = false;
    Director* d = Director::getInstance();
    d->setAnimationInterval(FrameClock::TICK_SECONDS);
    Size px = d->getWinSizeInPixels();
    Common::init(px.width, px.height, d->getContentScaleFactor());
}

bool SceneManager::isTableId(int id) { return id >= Common::SCENE_LANDSCAPE_SPLASH && id <= Common::SCENE_LOGIN && id != 5; }

const char* SceneManager::sceneName(int id) {
    switch (id) {
    case Common::SCENE_LANDSCAPE_SPLASH: return "SCENE_LANDSCAPE_SPLASH";
    case Common::SCENE_SPLASH: return "SCENE_SPLASH";
    case Common::SCENE_GAME: return "SCENE_GAME";
    case Common::SCENE_MAIN_MENU: return "SCENE_MAIN_MENU";
    case Common::SCENE_PLAYER_NAME: return "SCENE_PLAYER_NAME";
    case Common::SCENE_OPTIONS: return "SCENE_OPTIONS";
    case Common::SCENE_PACKS: return "SCENE_PACKS";
    case Common::SCENE_NUMBER_PLAYERS: return "SCENE_NUMBER_PLAYERS";
    case Common::SCENE_PROMO: return "SCENE_PROMO";
    case Common::SCENE_MODE_MENU: return "SCENE_MODE_MENU";
    case Common::SCENE_ONLINE_MENU: return "SCENE_ONLINE_MENU";
    case Common::SCENE_LOGIN: return "SCENE_LOGIN";
    case Common::SCENE_NONE: return "SCENE_NONE";
    default: return "SCENE_UNKNOWN";
    }
}

bool SceneManager::registerScreen(Common::SceneId id, SceneFactory::Builder factory) {
    // An empty builder is refused too, so it cannot replace a working registration.
    if (!isTableId(id) || !factory) {
        Log::print("SceneManager: cannot register a screen for scene id %d", static_cast<int>(id));
        return false;
    }
    SceneFactories::registerScene(id, std::move(factory));
    return true;
}

void SceneManager::unregisterScreen(Common::SceneId id) { SceneFactory::getInstance()->unregisterScene(id); }

bool SceneManager::hasScreen(Common::SceneId id) { return SceneFactory::getInstance()->hasScene(id); }

void SceneManager::showScene(Common::SceneId id, bool fade, void*) {
    if (!isTableId(id)) {
        Log::print("SceneManager: scene id %d is not a screen; request ignored", static_cast<int>(id));
        return;
    }
    if (!hasScreen(id)) {
        Log::print("SceneManager: %s has no screen yet; request ignored", sceneName(id));
        return;
    }
    // currentScene_ still names the previous screen here. It starts as SCENE_LANDSCAPE_SPLASH, so
    // without the sceneRunning_ test a main menu shown first would count as coming from a splash.
    if (id == Common::SCENE_MAIN_MENU && mainMenuHook_)
        mainMenuHook_(sceneRunning_ && (currentScene_ == Common::SCENE_SPLASH || currentScene_ == Common::SCENE_LANDSCAPE_SPLASH));
    RefPtr<Scene> scene = SceneFactory::getInstance()->build(id);
    if (!scene) {
        Log::print("SceneManager: %s could not be built; request ignored", sceneName(id));
        return;
    }
    Director* d = Director::getInstance();
    // With nothing running there is no scene to replace or fade from, so the first screen ignores
    // fade.
    if (!sceneRunning_) {
        d->runWithScene(scene);
        sceneRunning_ = true;
    } else if (fade) {
        d->replaceScene(TransitionFade::create(FADE_SECONDS, scene));
    } else {
        d->replaceScene(scene);
    }
    // Set at hand-over, so during a fade it already names the incoming screen.
    currentScene_ = id;
}

void SceneManager::pause() {
    paused_ = true;
    Director::getInstance()->stopAnimation();
}

void SceneManager::resume() {
    paused_ = false;
    Director::getInstance()->startAnimation();
}

void SceneManager::quit() { Director::getInstance()->end(); }

// Goes through the static registerScreen, so static initialisation does not create the manager,
// whose init needs the director's window size.
SceneRegistration::SceneRegistration(Common::SceneId id, SceneFactory::Builder factory) {
    SceneManager::registerScreen(id, std::move(factory));
}
