#pragma once
// The engine's sound: one background music track and short effects. Files are named as the game
// names them ("tiro_de_dados.wav") and looked up in the package's audio folder by the backend.
// Volumes are 0..1 (values outside are clamped). Calls come from the main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // "sdl_mixer" or "recording", for logs and tools.
    virtual const char* backendName() const = 0;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    // Replaces whatever music plays. A file that cannot be loaded is logged and nothing plays.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    // releaseData frees the loaded track; otherwise it stays ready for the next play.
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // True while a track plays; false when stopped, finished or paused.
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // Starts an effect and returns its id, never 0 for a started effect; 0 when it cannot be
    // played (logged). Ids are not reused, so stopping an old id never stops a newer effect.
    virtual unsigned int playEffect(const std::string& file, bool loop) = 0;
    // Plays mono 16-bit samples made while the game runs (a spoken question) as a one-shot effect named
    // `name`; a new one under the same name replaces the old. The engine copies the samples. 0 when
    // it cannot play them (the default, for backends without it).
    virtual unsigned int playEffectSamples(const std::string& /*name*/, const int16_t* /*samples*/, size_t /*count*/,
                                           int /*rate*/) {
        return 0;
    }
    // The sample rate the device plays at, so that samples can be made at it off the main thread
    // (converting them here would take the frame's time); 0 when any rate will do.
    virtual int deviceSampleRate() const { return 0; }
    // Unknown or finished ids are ignored.
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    // Stops the file's playing effects and frees it.
    virtual void unloadEffect(const std::string& file) = 0;
    // One volume for every effect, playing or to come.
    virtual float getEffectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // Stops everything and releases the device; later calls do nothing.
    virtual void end() = 0;
};

// The process-wide audio engine (not owned), installed by the program at start-up. Until one is
// installed a silent recording engine stands in (one log line says so), so that the game never
// talks to a null engine.
AudioEngine& sharedAudioEngine();
void setSharedAudioEngine(AudioEngine* engine);

// Clamps a volume to 0..1 (NaN counts as 0).
float clampVolume(float volume);
