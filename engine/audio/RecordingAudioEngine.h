#pragma once
// An audio engine that plays nothing and records every call with the time it was made, keeping the
// state a real engine would have (music playing or paused, effect ids and their states, volumes).
// Used by tests, and in place of the SDL backend when the machine has no audio device.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

class RecordingAudioEngine : public AudioEngine {
public:
    // When it stands in for a missing device it records for hours: keep only the latest calls.
    static constexpr size_t STAND_IN_RECORD_LIMIT = 4096;

    struct Call {
        double time = 0;     // seconds, from the clock
        std::string op;      // the method's name: "playEffect", "setEffectsVolume", ...
        std::string file;
        unsigned int id = 0; // the effect id given or returned
        float value = 0;     // a volume
        bool flag = false;   // loop / releaseData
    };
    enum class EffectState { Unknown, Playing, Paused, Stopped };

    RecordingAudioEngine();

    // The time source for records; by default seconds since construction. Tests give the virtual clock.
    void setClock(std::function<double()> clock);
    // 0 = keep every call.
    void setRecordLimit(size_t limit);

    const char* backendName() const override { return "recording"; }

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    unsigned int playEffect(const std::string& file, bool loop) override;
    // Recorded as "playEffectSamples" with the name and the duration in seconds as the value.
    unsigned int playEffectSamples(const std::string& name, const int16_t* samples, size_t count, int rate) override;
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

    // What was recorded, oldest first.
    const std::deque<Call>& calls() const { return calls_; }
    size_t count(const std::string& op) const;
    // The latest call of that name; null when there is none.
    const Call* last(const std::string& op) const;
    void clearCalls() { calls_.clear(); }

    const std::string& musicFile() const { return musicFile_; }
    bool musicLooping() const { return musicLoop_; }
    bool musicPaused() const { return musicPaused_; }
    EffectState effectState(unsigned int id) const;
    std::string effectFile(unsigned int id) const;
    // Ids of effects playing (not paused), oldest first.
    std::vector<unsigned int> playingEffects() const;
    bool isPreloaded(const std::string& file) const;
    bool ended() const { return ended_; }

private:
    struct Effect {
        std::string file;
        bool loop = false;
        EffectState state = EffectState::Playing;
    };
    void record(const char* op, const std::string& file = "", unsigned int id = 0, float value = 0, bool flag = false);
    void setState(unsigned int id, EffectState from, EffectState to);

    std::function<double()> clock_;
    size_t limit_ = 0;
    std::deque<Call> calls_;

    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    unsigned int nextId_ = 1;
    std::map<unsigned int, Effect> effects_; // started and not stopped
    std::set<std::string> preloaded_;
    bool ended_ = false;
};
