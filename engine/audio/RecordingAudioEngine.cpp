/*
 * Appends the calls it gets to a log, then updates a small model of music, effects and volumes
 * from which the queries answer. Nothing is sounded, so an effect never finishes by itself: it
 * stays in the map until it is stopped, its file is unloaded or the engine is ended. After end()
 * calls are still logged, but they start nothing and change no volume. There is no locking, so
 * callers on several threads must take turns.
 */
#include "engine/audio/RecordingAudioEngine.h"

#include <chrono>

RecordingAudioEngine::RecordingAudioEngine() {
    auto start = std::chrono::steady_clock::now();
    // The start time is captured by value, so the clock does not depend on this object's address.
    clock_ = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

void RecordingAudioEngine::setClock(std::function<double()> clock) {
    // An empty function is ignored, because record() calls clock_ without checking it.
    if (clock) clock_ = std::move(clock);
}

void RecordingAudioEngine::setRecordLimit(size_t limit) {
    // A lower limit takes effect at once: with 5 calls logged, a limit of 3 drops the two oldest.
    limit_ = limit;
    while (limit_ && calls_.size() > limit_) calls_.pop_front();
}

void RecordingAudioEngine::record(const char* op, const std::string& file, unsigned int id, float value, bool flag) {
    calls_.push_back(Call{clock_(), op, file, id, value, flag});
    // One pop is enough, since setRecordLimit() has already trimmed the log and each call adds a
    // single entry.
    if (limit_ && calls_.size() > limit_) calls_.pop_front();
}

size_t RecordingAudioEngine::count(const std::string& op) const {
    size_t n = 0;
    for (const auto& c : calls_)
        if (c.op == op) ++n;
    return n;
}

// The pointer leads into the log itself, so it is good only until that call is dropped by the
// limit or by clearCalls().
const RecordingAudioEngine::Call* RecordingAudioEngine::last(const std::string& op) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->op == op) return &*it;
    return nullptr;
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record("preloadBackgroundMusic", file);
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record("playBackgroundMusic", file, 0, 0, loop);
    if (ended_) return;
    musicFile_ = file;
    musicLoop_ = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic", musicFile_, 0, 0, releaseData);
    // The file name and loop flag stay as they were, even with releaseData set, so musicFile()
    // still names the last track.
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic", musicFile_);
    // Without started music the flag stays clear, so paused always implies a started track.
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic", musicFile_);
    musicPaused_ = false;
}

bool RecordingAudioEngine::isBackgroundMusicPlaying() const { return musicPlaying_ && !musicPaused_; }

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    // The log gets the volume as asked for, the state gets the clamped one.
    record("setBackgroundMusicVolume", "", 0, volume);
    if (!ended_) musicVolume_ = clampVolume(volume);
}

unsigned int RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    // A refused start is logged with id 0, the same value the caller gets.
    if (ended_ || file.empty()) {
        record("playEffect", file, 0, 0, loop);
        return 0;
    }
    unsigned int id = nextId_++;
    if (nextId_ == 0) nextId_ = 1; // never hand out 0, even after 4 billion effects
    effects_[id] = Effect{file, loop, EffectState::Playing};
    // Logged after the id is chosen, so that the record carries it.
    record("playEffect", file, id, 0, loop);
    return id;
}

unsigned int RecordingAudioEngine::playEffectSamples(const std::string& name, const int16_t*, size_t count, int rate) {
    // Worked out before the checks because refused calls log it too; 22050 samples at a rate of
    // 44100 give 0.5. A rate of 0 or less gives 0 instead of a division by zero.
    const float seconds = rate > 0 ? static_cast<float>(count) / static_cast<float>(rate) : 0;
    if (ended_ || name.empty() || count == 0 || rate <= 0) {
        record("playEffectSamples", name, 0, seconds, false);
        return 0;
    }
    unsigned int id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    // The name takes the place of the file, so unloadEffect() with that name removes this effect
    // as well.
    effects_[id] = Effect{name, false, EffectState::Playing};
    record("playEffectSamples", name, id, seconds, false);
    return id;
}

void RecordingAudioEngine::setState(unsigned int id, EffectState from, EffectState to) {
    auto it = effects_.find(id);
    // Changes the state only when it is the expected one; an unknown id is ignored and, thanks to
    // find(), adds no entry.
    if (it != effects_.end() && it->second.state == from) it->second.state = to;
}

void RecordingAudioEngine::pauseEffect(unsigned int id) {
    record("pauseEffect", effectFile(id), id);
    setState(id, EffectState::Playing, EffectState::Paused);
}

void RecordingAudioEngine::resumeEffect(unsigned int id) {
    record("resumeEffect", effectFile(id), id);
    setState(id, EffectState::Paused, EffectState::Playing);
}

void RecordingAudioEngine::stopEffect(unsigned int id) {
    // Logged before the erase, after which effectFile() could no longer name the file.
    record("stopEffect", effectFile(id), id);
    effects_.erase(id);
}

void RecordingAudioEngine::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& [id, e] : effects_)
        if (e.state == EffectState::Playing) e.state = EffectState::Paused;
}

void RecordingAudioEngine::resumeAllEffects() {
    record("resumeAllEffects");
    // How an effect came to be paused is not kept, so one paused alone by pauseEffect() resumes
    // here too.
    for (auto& [id, e] : effects_)
        if (e.state == EffectState::Paused) e.state = EffectState::Playing;
}

void RecordingAudioEngine::stopAllEffects() {
    record("stopAllEffects");
    effects_.clear();
}

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    record("preloadEffect", file);
    if (!ended_ && !file.empty()) preloaded_.insert(file);
}

void RecordingAudioEngine::unloadEffect(const std::string& file) {
    record("unloadEffect", file);
    // Forgets the preload and also drops every effect started from this file, playing or paused.
    preloaded_.erase(file);
    for (auto it = effects_.begin(); it != effects_.end();) it = it->second.file == file ? effects_.erase(it) : std::next(it);
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    record("setEffectsVolume", "", 0, volume);
    if (!ended_) effectsVolume_ = clampVolume(volume);
}

void RecordingAudioEngine::end() {
    record("end");
    effects_.clear();
    preloaded_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
    ended_ = true;
}

RecordingAudioEngine::EffectState RecordingAudioEngine::effectState(unsigned int id) const {
    auto it = effects_.find(id);
    if (it != effects_.end()) return it->second.state;
    // An id below the counter was handed out before, so its absence from the map means stopped.
    // With nextId_ at 4, id 2 is Stopped while 0 and 4 are Unknown.
    return id != 0 && id < nextId_ ? EffectState::Stopped : EffectState::Unknown;
}

std::string RecordingAudioEngine::effectFile(unsigned int id) const {
    auto it = effects_.find(id);
    return it != effects_.end() ? it->second.file : "";
}

std::vector<unsigned int> RecordingAudioEngine::playingEffects() const {
    std::vector<unsigned int> out;
    // The map is sorted by id and ids count up, which gives the oldest first until the counter
    // wraps.
    for (const auto& [id, e] : effects_)
        if (e.state == EffectState::Playing) out.push_back(id);
    return out;
}

bool RecordingAudioEngine::isPreloaded(const std::string& file) const { return preloaded_.count(file) > 0; }
