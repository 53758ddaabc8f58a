#include "engine/audio/DeferredAudioEngine.h"

#include <chrono>

#include "engine/audio/RecordingAudioEngine.h"

namespace {
// Effects kept for the switch at most; a flood of them before it keeps the newest.
constexpr size_t EARLY_LIMIT = 256;
} // namespace

DeferredAudioEngine::DeferredAudioEngine() {
    auto stand = std::make_unique<RecordingAudioEngine>();
    stand->setRecordLimit(RecordingAudioEngine::STAND_IN_RECORD_LIMIT);
    // A second, non-owning view of backend_ that is valid only until the switch; a null standIn_
    // afterwards means that the switch has happened.
    standIn_ = stand.get();
    backend_ = std::move(stand);
    const auto start = std::chrono::steady_clock::now();
    clock_ = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

DeferredAudioEngine::~DeferredAudioEngine() {
    // Destroying a std::thread that is still joinable would terminate the program.
    if (worker_.joinable()) worker_.join();
}

void DeferredAudioEngine::setClock(std::function<double()> clock) {
    if (clock) clock_ = std::move(clock);
}

void DeferredAudioEngine::switchTo(std::unique_ptr<AudioEngine> next) {
    if (!next) return;
    // The stand-in's effects that are still to be heard.
    struct Carry {
        unsigned int id;
        std::string file;
        bool loop;
        bool paused;
    };
    std::vector<Carry> carry;
    if (standIn_) {
        const double now = clock_();
        for (const EarlyEffect& e : early_) {
            const auto state = standIn_->effectState(backendId(e.id));
            const bool live = state == RecordingAudioEngine::EffectState::Playing ||
                              state == RecordingAudioEngine::EffectState::Paused;
            // A loop is carried over however old it is. A one-shot is carried only if it began at
            // most LATE_SECONDS ago, so that old sounds are not heard long after their moment.
            if (live && (e.loop || now - e.at <= LATE_SECONDS))
                carry.push_back({e.id, e.file, e.loop, state == RecordingAudioEngine::EffectState::Paused});
        }
    }
    early_.clear();
    standIn_ = nullptr;
    std::set<std::string> effects;
    std::string music;
    std::set<std::string> loadedByWorker;
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        effects = effects_;
        music = music_;
        loadedByWorker.swap(openLoaded_);
    }
    const float musicVolume = backend_->getBackgroundMusicVolume();
    const float effectsVolume = backend_->getEffectsVolume();
    backend_->stopAllEffects();
    backend_->stopBackgroundMusic(true);
    backend_ = std::move(next);
    ids_.clear();
    backend_->setBackgroundMusicVolume(musicVolume);
    backend_->setEffectsVolume(effectsVolume);
    // What the worker loaded is there already; what was unloaded since goes again.
    for (const auto& f : loadedByWorker)
        if (!effects.count(f)) backend_->unloadEffect(f);
    for (const auto& f : effects)
        if (!loadedByWorker.count(f)) backend_->preloadEffect(f);
    if (!music.empty()) backend_->preloadBackgroundMusic(music);
    if (musicStarted_) {
        backend_->playBackgroundMusic(music, musicLoop_);
        // Paused music is started and then paused, so that a later resume has a track to continue.
        if (musicPaused_) backend_->pauseBackgroundMusic();
    }
    for (const Carry& c : carry) {
        const unsigned int real = backend_->playEffect(c.file, c.loop);
        // The id stays unmapped, so later calls with it are ignored.
        if (real == 0) continue;
        ids_[c.id] = real;
        if (c.paused) backend_->pauseEffect(real);
    }
}

void DeferredAudioEngine::openInBackground(Opener open, std::function<void()> opened) {
    if (!open || worker_.joinable() || !standIn_) return;
    openedHook_ = std::move(opened);
    startWorker(std::move(open));
}

// Any earlier worker must have been joined, because assigning to a joinable std::thread terminates
// the program. A null opener asks for another pass over the engine kept in opened_.
void DeferredAudioEngine::startWorker(Opener open) {
    openDone_.store(false);
    worker_ = std::thread([this, open = std::move(open)] {
        std::unique_ptr<AudioEngine> made;
        std::set<std::string> loaded;
        std::string track;
        if (open) {
            made = open();
        } else { // a later pass over the device opened before
            std::lock_guard<std::mutex> lock(openedMutex_);
            made = std::move(opened_);
            loaded = std::move(openLoaded_);
            track = openTrack_;
        }
        // Each round copies the names still to load under the lock and loads them with the lock
        // released, so the caller can go on naming files meanwhile. If "a" is being loaded when
        // "b" is named, the next round finds "b"; a round that finds nothing ends the pass.
        for (;;) {
            std::vector<std::string> effects;
            std::string music;
            {
                std::lock_guard<std::mutex> lock(openedMutex_);
                for (const auto& f : effects_)
                    if (!loaded.count(f)) effects.push_back(f);
                if (music_ != track) music = music_;
                // The check for remaining work and the hand-over share one lock, so no file can be
                // named between them. A null engine is handed over as well, which lets adoptOpened
                // see that the opening failed.
                if (!made || (effects.empty() && music.empty())) {
                    opened_ = std::move(made);
                    openLoaded_ = std::move(loaded);
                    openTrack_ = track;
                    openDone_.store(true, std::memory_order_release);
                    break;
                }
            }
            for (const auto& f : effects) {
                made->preloadEffect(f);
                loaded.insert(f);
            }
            if (!music.empty()) {
                made->preloadBackgroundMusic(music);
                track = music;
            }
        }
        // Runs on the worker thread at the end of every pass, repeated passes included. Joining
        // the worker waits for it, so it must not wait for the thread that joins.
        if (openedHook_) openedHook_();
    });
}

// Meant to be called repeatedly; true is returned only by the call that switches. Until the worker
// has set openDone_ it returns without blocking, and after that the join waits at most for the
// hook.
bool DeferredAudioEngine::adoptOpened() {
    if (!worker_.joinable() || !openDone_.load(std::memory_order_acquire)) return false;
    worker_.join();
    bool again = false;
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        if (!opened_) return false;
        // Files named since the worker's last look are loaded by another pass, not here.
        for (const auto& f : effects_) again = again || !openLoaded_.count(f);
        again = again || (!music_.empty() && music_ != openTrack_);
    }
    if (again) {
        // opened_ still holds the engine, and the next pass takes it from there.
        startWorker(nullptr);
        return false;
    }
    std::unique_ptr<AudioEngine> made;
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        made = std::move(opened_);
    }
    switchTo(std::move(made));
    return true;
}

// Blocks until the worker ends. Files named after its last look need no further pass, because
// switchTo preloads whatever the worker did not load.
void DeferredAudioEngine::finishOpening() {
    if (!worker_.joinable()) return;
    worker_.join();
    std::unique_ptr<AudioEngine> made;
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        made = std::move(opened_);
    }
    switchTo(std::move(made));
}

void DeferredAudioEngine::end() {
    // A device opened while the program ends is released at once rather than switched to.
    if (worker_.joinable()) worker_.join();
    std::unique_ptr<AudioEngine> made;
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        made = std::move(opened_);
    }
    if (made) made->end();
    backend_->end();
}

void DeferredAudioEngine::preloadBackgroundMusic(const std::string& file) {
    // Once music has started, music_ names the track that switchTo must play, so preloading
    // another one must not replace it.
    if (!musicStarted_) {
        std::lock_guard<std::mutex> lock(openedMutex_);
        music_ = file;
    }
    backend_->preloadBackgroundMusic(file);
}

void DeferredAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        music_ = file;
    }
    musicLoop_ = loop;
    musicStarted_ = true;
    musicPaused_ = false;
    backend_->playBackgroundMusic(file, loop);
}

void DeferredAudioEngine::stopBackgroundMusic(bool releaseData) {
    // music_ keeps its name, so the track is still preloaded at a switch but not played.
    musicStarted_ = false;
    musicPaused_ = false;
    backend_->stopBackgroundMusic(releaseData);
}

void DeferredAudioEngine::pauseBackgroundMusic() {
    if (musicStarted_) musicPaused_ = true;
    backend_->pauseBackgroundMusic();
}

void DeferredAudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    backend_->resumeBackgroundMusic();
}

unsigned int DeferredAudioEngine::backendId(unsigned int id) const {
    auto it = ids_.find(id);
    // 0 can stand for an unknown id because a started effect never has it; the pause, resume and
    // stop calls skip the backend on 0.
    return it == ids_.end() ? 0 : it->second;
}

unsigned int DeferredAudioEngine::remember(unsigned int real, const std::string& file, bool loop) {
    unsigned int id = nextId_++;
    ids_[id] = real;
    // Finished one-shot effects are forgotten by the backend; keep the map from growing for ever.
    if (ids_.size() > 4096) ids_.erase(ids_.begin());
    if (standIn_ && !file.empty()) {
        const double now = clock_();
        // One-shots too old to be carried over go first. If the list is still full, the entry at
        // the front, which is the oldest, makes room: the 257th recent effect pushes out the
        // first.
        std::erase_if(early_, [now](const EarlyEffect& e) { return !e.loop && now - e.at > LATE_SECONDS; });
        if (early_.size() >= EARLY_LIMIT) early_.erase(early_.begin());
        early_.push_back({id, file, loop, now});
    }
    return id;
}

unsigned int DeferredAudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned int real = backend_->playEffect(file, loop);
    if (real == 0) return 0;
    return remember(real, file, loop);
}

unsigned int DeferredAudioEngine::playEffectSamples(const std::string& name, const int16_t* samples, size_t count,
                                                    int rate) {
    unsigned int real = backend_->playEffectSamples(name, samples, count, rate);
    if (real == 0) return 0;
    return remember(real, "", false); // the samples are not kept: they do not carry over a switch
}

void DeferredAudioEngine::pauseEffect(unsigned int id) {
    if (unsigned int real = backendId(id)) backend_->pauseEffect(real);
}

void DeferredAudioEngine::resumeEffect(unsigned int id) {
    if (unsigned int real = backendId(id)) backend_->resumeEffect(real);
}

void DeferredAudioEngine::stopEffect(unsigned int id) {
    if (unsigned int real = backendId(id)) backend_->stopEffect(real);
    ids_.erase(id);
    std::erase_if(early_, [id](const EarlyEffect& e) { return e.id == id; });
}

void DeferredAudioEngine::preloadEffect(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        // Recorded as well as forwarded, because the current backend may be replaced: the worker
        // or switchTo loads the recorded names into the next one.
        effects_.insert(file);
    }
    backend_->preloadEffect(file);
}

void DeferredAudioEngine::unloadEffect(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(openedMutex_);
        // If the worker has already loaded the file, switchTo finds it missing from this set and
        // unloads it from the new backend.
        effects_.erase(file);
    }
    backend_->unloadEffect(file);
}
