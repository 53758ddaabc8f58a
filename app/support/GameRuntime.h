#pragma once
// What both programs set up before a screen is built: the package's pictures as the engine's image
// provider at the layout's sprite scale, the audio engine (SDL_mixer, or silence with one log line),
// the audio manager's lifecycle hooks, and the main menu's music. Programs only: it links SDL.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/art/ArtCatalogue.h"
#include "engine/audio/AudioEngine.h"

class GameRuntime {
public:
    GameRuntime() = default;
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    // Starts, on a worker thread, what the first screen needs and the window does not: the picture
    // catalogue, then `more` (the question bank, say), then the pictures of the screens rasterised
    // at the expected sprite scale on the catalogue's pool, one screen after the other in the order
    // given (the first screen's first), which goes on while the screens are built (the catalogue
    // may be used from any thread). The main thread must not touch what `more` touches until
    // waitForWarmUp().
    void startWarmUp(const std::vector<std::string>& screens, float expectedSpriteScale, std::function<void()> more = {});
    // Waits until the catalogue is loaded and `more` has run (nothing when no warm-up was started).
    void waitForWarmUp();
    // Waits for the whole warm-up, the pictures too.
    void finishWarmUp();
    // Loads <package>/art/catalogue.json (unless the warm-up did) and installs it; a missing or damaged
    // catalogue is logged and the pictures show placeholders. Call after the layout is computed
    // (SceneManager::getInstance).
    bool installArt();
    // Installs the shared audio engine and wires the lifecycle's audio hooks (pause, resume,
    // shutdown) to the audio manager. The runtime owns the engine.
    enum class Sound {
        Silent,   // the recording engine only (tools)
        Now,      // the audio device opens here (or the silent stand-in, logged)
        Deferred, // silent until the device openAudioDevice() starts opening is ready
    };
    void installAudio(Sound sound);
    // The first form: silent, or the device now.
    void installAudio(bool silent) { installAudio(silent ? Sound::Silent : Sound::Now); }
    // Starts opening the audio device on a thread of its own (the program calls it after its first
    // frame, once the gamepads have started their SDL part); the deferred engine stays silent until
    // the main loop's next drain of host results after the open, which hands it over to the device
    // (or to the silent stand-in, logged, when there is none). Nothing for the other kinds or a
    // second time.
    void openAudioDevice();
    // Waits for an open still running and hands over to it. The program calls it before anything
    // else starts or stops an SDL subsystem (the loop's gamepads, at its end).
    void finishAudioOpen();
    // The scene manager's main-menu hook: the music starts on the first entry after the splash.
    void installMainMenuMusic();
    // Starts the music as the first entry to the main menu does (switch on, then the stored volume,
    // which switches it off again when that is 0).
    static void startMusic();

    // Forgets the catalogue's images of the screen's pictures that no other screen shows: the
    // splashes' pictures were rasterised ahead at launch and are not shown again once skipped.
    // Textures already made are not touched. Main thread, after installArt().
    void forgetScreenArt(const std::string& screen);

    ArtCatalogue& art() { return art_; }

private:
    bool loadArt();

    ArtCatalogue art_;
    std::unique_ptr<AudioEngine> audio_;
    class DeferredAudioEngine* deferred_ = nullptr; // audio_, when deferred
    bool artInstalled_ = false;
    bool artLoaded_ = false;
    bool artOk_ = false;
    std::thread warmUp_;
    std::mutex warmMutex_;
    std::condition_variable warmReady_;
    bool warmPrepared_ = true; // catalogue loaded and `more` run
};
