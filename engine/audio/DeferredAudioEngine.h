#pragma once
// An audio engine that plays on a backend chosen later. Until then a silent recording engine stands
// in; switchTo() hands over to the real device and carries over what must survive: the loaded and
// playing music (restarted from its start), its volume and pause, the effects volume and the
// preloaded files. Effects playing at the switch are dropped. Its own effect ids are never reused,
// so an id from before the switch can never stop an effect started after it.
// Lets the program open the sound device after the first frame is on the screen.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioEngine.h"

class DeferredAudioEngine : public AudioEngine {
public:
    DeferredAudioEngine();
    ~DeferredAudioEngine() override;

    // Takes the backend over; later calls go to it.
    void switchTo(std::unique_ptr<AudioEngine> backend);
    AudioEngine& backend() { return *backend_; }

    const char* backendName() const override { return backend_->backendName(); }
    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return backend_->isBackgroundMusicPlaying(); }
    float getBackgroundMusicVolume() const override { return backend_->getBackgroundMusicVolume(); }
    void setBackgroundMusicVolume(float volume) override { backend_->setBackgroundMusicVolume(volume); }
    unsigned int playEffect(const std::string& file, bool loop) override;
    unsigned int playEffectSamples(const std::string& name, const int16_t* samples, size_t count, int rate) override;
    int deviceSampleRate() const override { return backend_->deviceSampleRate(); }
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void stopEffect(unsigned int id) override;
    void pauseAllEffects() override { backend_->pauseAllEffects(); }
    void resumeAllEffects() override { backend_->resumeAllEffects(); }
    void stopAllEffects() override { backend_->stopAllEffects(); }
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    float getEffectsVolume() const override { return backend_->getEffectsVolume(); }
    void setEffectsVolume(float volume) override { backend_->setEffectsVolume(volume); }
    void end() override { backend_->end(); }

private:
    unsigned int backendId(unsigned int id) const;

    std::unique_ptr<AudioEngine> backend_;
    std::map<unsigned int, unsigned int> ids_; // ours -> the current backend's
    unsigned int nextId_ = 1;
    std::set<std::string> effects_;
    std::string music_;       // the track loaded or playing
    bool musicLoop_ = false;
    bool musicStarted_ = false; // played and not stopped
    bool musicPaused_ = false;
};
