#include "engine/audio/DeferredAudioEngine.h"

#include "engine/audio/RecordingAudioEngine.h"

DeferredAudioEngine::DeferredAudioEngine() {
    auto stand = std::make_unique<RecordingAudioEngine>();
    stand->setRecordLimit(RecordingAudioEngine::STAND_IN_RECORD_LIMIT);
    backend_ = std::move(stand);
}

DeferredAudioEngine::~DeferredAudioEngine() = default;

void DeferredAudioEngine::switchTo(std::unique_ptr<AudioEngine> next) {
    if (!next) return;
    const float musicVolume = backend_->getBackgroundMusicVolume();
    const float effectsVolume = backend_->getEffectsVolume();
    backend_->stopAllEffects();
    backend_->stopBackgroundMusic(true);
    backend_ = std::move(next);
    ids_.clear();
    backend_->setBackgroundMusicVolume(musicVolume);
    backend_->setEffectsVolume(effectsVolume);
    for (const auto& f : effects_) backend_->preloadEffect(f);
    if (!music_.empty()) backend_->preloadBackgroundMusic(music_);
    if (musicStarted_) {
        backend_->playBackgroundMusic(music_, musicLoop_);
        if (musicPaused_) backend_->pauseBackgroundMusic();
    }
}

void DeferredAudioEngine::preloadBackgroundMusic(const std::string& file) {
    if (!musicStarted_) music_ = file;
    backend_->preloadBackgroundMusic(file);
}

void DeferredAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoop_ = loop;
    musicStarted_ = true;
    musicPaused_ = false;
    backend_->playBackgroundMusic(file, loop);
}

void DeferredAudioEngine::stopBackgroundMusic(bool releaseData) {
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
    return it == ids_.end() ? 0 : it->second;
}

unsigned int DeferredAudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned int real = backend_->playEffect(file, loop);
    if (real == 0) return 0;
    unsigned int id = nextId_++;
    ids_[id] = real;
    // Finished one-shot effects are forgotten by the backend; keep the map from growing for ever.
    if (ids_.size() > 4096) ids_.erase(ids_.begin());
    return id;
}

unsigned int DeferredAudioEngine::playEffectSamples(const std::string& name, const int16_t* samples, size_t count,
                                                    int rate) {
    unsigned int real = backend_->playEffectSamples(name, samples, count, rate);
    if (real == 0) return 0;
    unsigned int id = nextId_++;
    ids_[id] = real;
    if (ids_.size() > 4096) ids_.erase(ids_.begin());
    return id;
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
}

void DeferredAudioEngine::preloadEffect(const std::string& file) {
    effects_.insert(file);
    backend_->preloadEffect(file);
}

void DeferredAudioEngine::unloadEffect(const std::string& file) {
    effects_.erase(file);
    backend_->unloadEffect(file);
}
