/*
 * Turns window and program events into ordered steps on audio, scenes, touches and listeners,
 * through one instance created on first use. Flags let launch and shutdown act once and make
 * background and foreground alternate. Hooks that were not installed are skipped.
 */
#include "foundation/AppLifecycle.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "foundation/SceneManager.h"

namespace {
// Returns a reference to the pointer itself, so getInstance() can fill it and resetForTests() can
// clear it.
AppLifecycle*& instance() {
    static AppLifecycle* lifecycle = nullptr;
    return lifecycle;
}
} // namespace

AppLifecycle* AppLifecycle::getInstance() {
    if (!instance()) instance() = new AppLifecycle();
    return instance();
}

void AppLifecycle::resetForTests() {
    delete instance();
    instance() = nullptr;
}

void AppLifecycle::addListener(Listener* listener) {
    // Null and repeated listeners are ignored, so nobody is told twice in a round.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void AppLifecycle::removeListener(Listener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class F>
void AppLifecycle::tell(F f) {
    // A listener may unregister itself (or another) while being told.
    std::vector<Listener*> now = listeners_;
    // Walks the copy but checks the live list before each call, so a listener removed during the
    // round, perhaps already destroyed, is not touched. One added during the round waits for the
    // next.
    for (Listener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(l);
}

bool AppLifecycle::launch(Common::SceneId first) {
    if (launched_) return false;
    launched_ = true;
    SceneManager::getInstance()->showScene(first, true, nullptr);
    return true;
}

void AppLifecycle::enterBackground() {
    if (background_) return;
    // Set before the steps below, so a nested call from a hook or listener returns at once.
    background_ = true;
    Director::getInstance()->getTouchDispatcher()->cancelAll();
    if (audio_.pause) audio_.pause();
    SceneManager::getInstance()->pause();
    tell([](Listener* l) { l->onEnterBackground(); });
}

void AppLifecycle::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (audio_.resume) audio_.resume();
    SceneManager::getInstance()->resume();
    tell([](Listener* l) { l->onEnterForeground(); });
}

void AppLifecycle::focusLost() {
    Director::getInstance()->getTouchDispatcher()->cancelAll();
    tell([](Listener* l) { l->onFocusLost(); });
}

void AppLifecycle::renderTargetsLost() {
    Log::print("The renderer lost its textures; reloading every texture");
    if (reloadTextures_) reloadTextures_();
}

void AppLifecycle::windowClosed() { Director::getInstance()->end(); }

void AppLifecycle::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (audio_.shutdown) audio_.shutdown();
}
