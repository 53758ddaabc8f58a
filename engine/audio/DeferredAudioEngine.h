#pragma once
// An audio engine that plays on a backend chosen later. Until then a silent recording engine stands
// in; switchTo() hands over to the real device and carries over what must survive: the loaded and
// playing music (restarted from its start), its volume and pause, the effects volume and the
// preloaded files. Effects started on the stand-in and not stopped are started again on the device
// (paused ones paused) when they are looping or were asked for at most LATE_SECONDS before the
// switch; older one-shots have had their moment and are dropped, as are generated samples. Its own
// effect ids are never reused and follow a carried effect, so an id from before the switch stops that
// effect and can never stop one started after it.
//
// Lets the program open the sound device after the first frame is on the screen, and off the main
// thread: opening it can take a tenth of a second or more (the system's sound server is looked for
// first), which would hold the frames and the player's keys. The same thread then loads the effects
// and the music preloaded so far (more may be named while it works), so the switch itself loads only
// what was named after that.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"

class RecordingAudioEngine;

class DeferredAudioEngine : public AudioEngine {
public:
    // How late a one-shot effect asked for before the switch may still start on the device.
    static constexpr double LATE_SECONDS = 0.5;
    using Opener = std::function<std::unique_ptr<AudioEngine>()>;

    DeferredAudioEngine();
    // Waits for a background open still running; the device it opened is closed unused.
    ~DeferredAudioEngine() override;

    // Takes the backend over; later calls go to it. Main thread.
    void switchTo(std::unique_ptr<AudioEngine> backend);
    AudioEngine& backend() { return *backend_; }

    // Runs `open` on a thread of its own and returns at once; the stand-in keeps taking every call
    // meanwhile. When `open` and the loading have run, `opened` runs on that thread, as the last
    // thing it does (it must be safe there: post the hand-over to the main loop), and adoptOpened()
    // on the main thread switches to what it made.
    // Nothing else may start or stop an SDL subsystem while the open runs (SDL's counts of them are
    // not locked): finishOpening() before doing so. Ignored while an open runs or after a switch.
    void openInBackground(Opener open, std::function<void()> opened = {});
    // Main thread: switches to the backend the background open made, once it is done; true when it
    // did. Files preloaded since the thread last looked send it back to load them first (`opened`
    // runs again when it is done), so the switch loads nothing on the main thread.
    bool adoptOpened();
    // Waits for a background open to finish and switches to its backend, loading what is still to
    // load here (nothing when no open runs).
    void finishOpening();
    // True from openInBackground() until the switch to what it opened.
    bool opening() const { return worker_.joinable(); }
    // The time source for the lateness of effects; seconds, by default the steady clock. Tests.
    void setClock(std::function<double()> clock);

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
    // Waits for a background open first, so that the device it opens is released too.
    void end() override;

private:
    unsigned int backendId(unsigned int id) const;
    unsigned int remember(unsigned int real, const std::string& file, bool loop);
    // A worker that opens with `open`, or (null) goes on loading onto the device opened before.
    void startWorker(Opener open);

    // An effect started on the stand-in, for the switch to start it again.
    struct EarlyEffect {
        unsigned int id = 0; // ours
        std::string file;
        bool loop = false;
        double at = 0;
    };

    std::unique_ptr<AudioEngine> backend_;
    RecordingAudioEngine* standIn_ = nullptr; // backend_ until the first switch
    std::vector<EarlyEffect> early_;
    std::function<double()> clock_;
    std::thread worker_;
    std::mutex openedMutex_; // opened_, openLoaded_, and the names below while a worker may read them
    std::unique_ptr<AudioEngine> opened_; // what the worker opened, until adopted
    std::set<std::string> openLoaded_;    // the effects the worker preloaded on it
    std::string openTrack_;               // and the music
    std::function<void()> openedHook_;    // run by the worker after each pass
    std::atomic<bool> openDone_{false};
    std::map<unsigned int, unsigned int> ids_; // ours -> the current backend's
    unsigned int nextId_ = 1;
    std::set<std::string> effects_; // preloaded and not unloaded
    std::string music_;             // the track loaded or playing
    bool musicLoop_ = false;
    bool musicStarted_ = false; // played and not stopped
    bool musicPaused_ = false;
};
