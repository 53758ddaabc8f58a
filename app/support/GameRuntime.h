#pragma once
// What both programs set up before a screen is built: the package's pictures as the engine's image
// provider at the layout's sprite scale, the audio engine (SDL_mixer, or silence with one log line),
// the audio manager's lifecycle hooks, and the main menu's music. Programs only: it links SDL.
#include <memory>

#include "engine/art/ArtCatalogue.h"
#include "engine/audio/AudioEngine.h"

class GameRuntime {
public:
    GameRuntime() = default;
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    // Loads <package>/art/catalogue.json and installs it; a missing or damaged catalogue is logged and
    // the pictures show placeholders. Call after the layout is computed (SceneManager::getInstance).
    bool installArt();
    // Opens the audio device (or the silent stand-in) and installs it as the shared engine; wires the
    // lifecycle's audio hooks (pause, resume, shutdown) to the audio manager. The runtime owns the engine.
    void installAudio(bool silent);
    // The scene manager's main-menu hook: the music starts on the first entry after the splash.
    void installMainMenuMusic();
    // Starts the music as the first entry to the main menu does (switch on, then the stored volume,
    // which switches it off again when that is 0).
    static void startMusic();

    ArtCatalogue& art() { return art_; }

private:
    ArtCatalogue art_;
    std::unique_ptr<AudioEngine> audio_;
    bool artInstalled_ = false;
};
