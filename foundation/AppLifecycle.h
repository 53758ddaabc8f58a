#pragma once
// What the program does at each moment of its life, whatever window system reports it: launch (the
// first window surface), background (minimised or hidden), foreground (restored), the window closed,
// the window's focus lost, and the renderer lost (every texture is reloaded). The desktop program
// calls these from its event loop; tests call them directly.
//
// Audio sits above this layer, so the program installs what background and foreground do to it
// (AudioHooks); screens that care about focus or the background register a Listener.
#include <functional>
#include <vector>

#include "foundation/Common.h"

class AppLifecycle {
public:
    // Told after the lifecycle has acted. Screens register while on screen and unregister when they
    // leave (the game screen opens its pause menu on onFocusLost). Not owned.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onFocusLost() {}
        virtual void onEnterBackground() {}
        virtual void onEnterForeground() {}
    };

    struct AudioHooks {
        std::function<void()> pause;    // background: AudioManager::pause
        std::function<void()> resume;   // foreground: AudioManager::resume
        std::function<void()> shutdown; // the program ends: the audio engine is shut down
    };

    static AppLifecycle* getInstance();
    // Drops hooks, listeners and state (tests).
    static void resetForTests();

    void setAudioHooks(AudioHooks hooks) { audio_ = std::move(hooks); }
    // Reloads every texture (the renderer's copies were lost); installed by the program, which owns
    // the renderer.
    void setReloadTexturesHook(std::function<void()> hook) { reloadTextures_ = std::move(hook); }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // The first surface: SceneManager::getInstance() (layout for the director's frame size), then
    // showScene(first, fade). A second call does nothing and returns false.
    bool launch(Common::SceneId first = Common::SCENE_LANDSCAPE_SPLASH);
    bool hasLaunched() const { return launched_; }

    // Audio paused, then the frame loop stopped (no clock, no actions, no drawing); a second call
    // while in the background does nothing. Touches in progress are cancelled.
    void enterBackground();
    // Audio resumed, then the frame loop started again; nothing when not in the background.
    void enterForeground();
    bool isInBackground() const { return background_; }
    // The window lost the keyboard focus (another window came to the front): listeners are told.
    void focusLost();
    // The renderer lost its textures (device or render-target reset): every texture is reloaded.
    void renderTargetsLost();
    // The window was closed: the same end as the main menu's exit (the director ends); the audio
    // is shut down by shutdown().
    void windowClosed();
    // The program is about to return: shuts the audio engine down once.
    void shutdown();

private:
    AppLifecycle() = default;
    template <class F>
    void tell(F f);

    AudioHooks audio_;
    std::function<void()> reloadTextures_;
    std::vector<Listener*> listeners_;
    bool launched_ = false;
    bool background_ = false;
    bool shutDown_ = false;
};
