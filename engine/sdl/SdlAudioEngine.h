#pragma once
// The audio engine on SDL_mixer: effects (WAV, OGG) on mixer channels, music (WAV, OGG, MIDI through
// the General MIDI sound font) on the music stream. Files are looked up in the given sound folder.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

class SdlAudioEngine : public AudioEngine {
public:
    // Opens the default audio device. Null, with the reason in `error`, when there is none or when
    // another SdlAudioEngine already holds it (SDL_mixer has one device per process).
    static std::unique_ptr<SdlAudioEngine> open(const std::string& soundDir, std::string& error);
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    const char* backendName() const override { return "sdl_mixer"; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    unsigned int playEffect(const std::string& file, bool loop) override;
    unsigned int playEffectSamples(const std::string& name, const int16_t* samples, size_t count, int rate) override;
    int deviceSampleRate() const override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopEffect(unsigned int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    void end() override;

    // An effect that has neither finished nor been stopped (paused ones count).
    bool isEffectActive(unsigned int id) const;
    bool isEffectPaused(unsigned int id) const;
    const std::string& soundDir() const { return soundDir_; }

private:
    explicit SdlAudioEngine(std::string soundDir);
    std::string pathFor(const std::string& file, const char* what);
    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Music* musicFor(const std::string& file);
    int channelOf(unsigned int id) const;
    unsigned int playChunk(Mix_Chunk* chunk, const std::string& file, bool loop);
    void failOnce(const std::string& file, const std::string& text);

    std::string soundDir_;
    bool open_ = true;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> music_;
    std::string currentMusic_;
    std::vector<unsigned int> channelIds_;      // the id of the latest effect started on each channel
    std::vector<std::string> channelFiles_;
    std::set<std::string> failed_;              // files already reported
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    unsigned int nextId_ = 1;
};

// The backend the program uses: SDL_mixer on the default device, or, when no device can be opened,
// a recording engine that plays nothing (one log line says so). An empty soundDir means
// <package>/audio.
std::unique_ptr<AudioEngine> createAudioEngine(const std::string& soundDir = "");
