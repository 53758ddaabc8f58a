/*
 * Turns audio events from the bus into engine calls: one looping music track, plus short cues that
 * lower the music while they sound. A start event plays the cue and queues a wait counted in
 * frames; when the wait runs out, the cue's end event is posted, and handle() receives it like the
 * other listeners and finishes the cue. Menu and background pauses are two separate holds that
 * freeze cues and their waits. The music volume is shared through Common::MUSIC_AUDIO_VOLUME, as a
 * fraction from 0 to 1.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/FrameClock.h"
#include "foundation/Layout.h"
#include "foundation/Payload.h"

namespace {
constexpr const char* KEY_ON = "SoundOn";
constexpr const char* KEY_STYLE = "SoundStyle";
constexpr const char* KEY_VOLUME = "SoundVolume";
constexpr const char* WAIT_KEY = "audio-cue-waits";

const char* const TRACKS[3] = {"background_music.wav", "background_music_called.wav", "background_music_chill_out.wav"};

// The order in which the effects are preloaded.
const char* const PRELOAD_ORDER[AudioManager::CUE_COUNT] = {
    "tiro_de_dados.wav",        "estrella_ganada.wav",      "respuesta_correcta.wav",  "respuesta_incorrecta.wav",
    "ganaste_el_juego.wav",     "ganaste_una_estrella.wav", "npc_gano_una_estrella.wav", "tic_tac_30_segundos.wav",
    "fin_15_segundos.wav",      "opcion_seleccionada.wav"};

AudioManager*& instance() {
    static AudioManager* manager = nullptr;
    return manager;
}
} // namespace

const std::array<AudioManager::Cue, AudioManager::CUE_COUNT>& AudioManager::cues() {
    using namespace Common;
    // Rows must follow the order of the events, since cueIndex() finds a row by arithmetic. The
    // seconds set when the end event is posted; the sound file's own length is not consulted.
    static const std::array<Cue, CUE_COUNT> table{{
        {EVENT_SOUND_DICE, EVENT_SOUND_DICE_END, "tiro_de_dados.wav", 2},
        {EVENT_SOUND_STAR, EVENT_SOUND_STAR_END, "estrella_ganada.wav", 2},
        {EVENT_SOUND_NPC_STAR, EVENT_SOUND_NPC_STAR_END, "npc_gano_una_estrella.wav", 2},
        {EVENT_SOUND_GAME_WON, EVENT_SOUND_GAME_WON_END, "ganaste_el_juego.wav", 5},
        {EVENT_SOUND_RIGHT, EVENT_SOUND_RIGHT_END, "respuesta_correcta.wav", 2},
        {EVENT_SOUND_WRONG, EVENT_SOUND_WRONG_END, "respuesta_incorrecta.wav", 2},
        {EVENT_SOUND_TICK_TOCK, EVENT_SOUND_TICK_TOCK_END, "tic_tac_30_segundos.wav", 5},
        {EVENT_SOUND_PRIZE_TIME_UP, EVENT_SOUND_PRIZE_TIME_UP_END, "fin_15_segundos.wav", 2},
        {EVENT_SOUND_OPTION, EVENT_SOUND_OPTION_END, "opcion_seleccionada.wav", 1},
        {EVENT_SOUND_YOU_WON_STAR, EVENT_SOUND_YOU_WON_STAR_END, "ganaste_una_estrella.wav", 1},
    }};
    return table;
}

// The clamp keeps an out-of-range style or track number from reading past the three names.
const char* AudioManager::trackFile(int track) { return TRACKS[std::clamp(track, 0, 2)]; }

AudioManager* AudioManager::getInstance() {
    if (!instance()) {
        instance() = new AudioManager();
        instance()->retain(); // lives for the process
        // The pointer is already stored here, so a getInstance() call made during setUp() returns
        // this object instead of building a second one.
        instance()->setUp();
    }
    return instance();
}

bool AudioManager::exists() { return instance() != nullptr; }

void AudioManager::resetForTests() {
    AudioManager* m = instance();
    instance() = nullptr;
    if (m) m->release();
}

AudioManager::AudioManager() = default;

AudioManager::~AudioManager() {
    // The scheduled callback captures this, so it must not outlive the manager.
    unschedule(WAIT_KEY);
}

int AudioManager::randomTrack() { return static_cast<int>(lrand48() % 3); }

Common::MusicStyle AudioManager::storedStyle() {
    int style = Settings::getInstance()->getInt(KEY_STYLE, Common::MUSIC_RANDOM);
    if (style < Common::MUSIC_JAZZ || style > Common::MUSIC_RANDOM) return Common::MUSIC_RANDOM;
    return static_cast<Common::MusicStyle>(style);
}

float AudioManager::storedVolume() {
    // Finiteness is tested before clamping because NaN passes through std::clamp unchanged.
    float fallback = std::isfinite(Common::MUSIC_AUDIO_VOLUME) ? std::clamp(Common::MUSIC_AUDIO_VOLUME, 0.0f, 1.0f)
                                                               : DEFAULT_VOLUME;
    float v = Settings::getInstance()->getFloat(KEY_VOLUME, fallback);
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, 0.0f, 1.0f);
}

void AudioManager::setUp() {
    engine_ = &sharedAudioEngine();
    musicStyle_ = storedStyle();
    currentTrack_ = musicStyle_ == Common::MUSIC_RANDOM ? randomTrack() : musicStyle_;
    // Must come before reset(), which sends this volume to the engine.
    Common::MUSIC_AUDIO_VOLUME = storedVolume();
    engine_->preloadBackgroundMusic(trackFile(currentTrack_));
    for (const char* f : PRELOAD_ORDER) engine_->preloadEffect(f);
    // Also writes the value back, so a first run stores the default of true.
    effectsOn(Settings::getInstance()->getBool(KEY_ON, true));
    musicOn(false);
    reset();
    std::vector<Common::Event> events;
    // Relies on the audio and cue events being numbered without gaps from resume to the last cue's
    // end.
    for (int e = Common::EVENT_AUDIO_RESUME; e <= Common::EVENT_SOUND_YOU_WON_STAR_END; ++e)
        events.push_back(static_cast<Common::Event>(e));
    events_ = EventSubscription(this, events);
    // Cue waits count frames on the director's clock, outside any scene.
    onEnter();
}

void AudioManager::pause() {
    if (musicEnabled_) engine_->pauseBackgroundMusic();
    EventPayload payload;
    // The BACKGROUND mark makes handle() use the background hold, so a later resume() leaves a
    // pause made from the menu in place.
    Payload::set(payload, Payload::BACKGROUND);
    EventManager::getInstance()->notify(Common::EVENT_AUDIO_PAUSE, payload);
}

void AudioManager::resume() {
    if (musicEnabled_) engine_->resumeBackgroundMusic();
    EventPayload payload;
    Payload::set(payload, Payload::BACKGROUND);
    EventManager::getInstance()->notify(Common::EVENT_AUDIO_RESUME, payload);
}

void AudioManager::reset() {
    cuePlaying_.fill(false);
    cueFrozen_.fill(false);
    engine_->setBackgroundMusicVolume(Common::MUSIC_AUDIO_VOLUME);
    if (effectsEnabled_) engine_->setEffectsVolume(1);
}

void AudioManager::effectsOn(bool on) {
    effectsEnabled_ = on;
    Settings::getInstance()->setBool(KEY_ON, on);
    Settings::getInstance()->flush();
    engine_->setEffectsVolume(on ? 1.0f : 0.0f);
}

void AudioManager::playCurrentTrack() { engine_->playBackgroundMusic(trackFile(currentTrack_), true); }

void AudioManager::musicOn(bool on) {
    musicEnabled_ = on;
    if (on) {
        if (!engine_->isBackgroundMusicPlaying()) playCurrentTrack();
    } else if (engine_->isBackgroundMusicPlaying()) {
        engine_->stopBackgroundMusic(true);
    }
}

// Takes a percentage: 45 is kept as 0.45, and 150 is clamped to 1. Zero or a non-finite value
// switches the music off, and a positive volume switches it on again if it was off.
void AudioManager::setMusicVolume(float percent, bool store) {
    if (!std::isfinite(percent)) percent = 0;
    float v = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    Common::MUSIC_AUDIO_VOLUME = v;
    if (store) {
        Settings::getInstance()->setFloat(KEY_VOLUME, v);
        Settings::getInstance()->flush();
    }
    if (!(v > 0)) {
        musicOn(false);
        return;
    }
    if (!musicEnabled_) musicOn(true);
    engine_->setBackgroundMusicVolume(v);
}

float AudioManager::getMusicVolume() const { return Common::MUSIC_AUDIO_VOLUME * 100.0f; }

void AudioManager::setMusicStyle(Common::MusicStyle style) {
    if (style < Common::MUSIC_JAZZ || style > Common::MUSIC_RANDOM) style = Common::MUSIC_RANDOM;
    // Choosing the random style again while it is active therefore does not draw a new track.
    if (style == musicStyle_) return;
    Settings::getInstance()->setInt(KEY_STYLE, style);
    Settings::getInstance()->flush();
    musicStyle_ = style;
    currentTrack_ = style == Common::MUSIC_RANDOM ? randomTrack() : style;
    if (musicEnabled_) {
        engine_->stopBackgroundMusic(true);
        playCurrentTrack();
    }
}

bool AudioManager::isCuePlaying(Common::Event startEvent) const {
    int i = cueIndex(startEvent);
    return i >= 0 && cuePlaying_[i];
}

int AudioManager::cueIndex(Common::Event e) {
    if (e < Common::EVENT_SOUND_DICE || e > Common::EVENT_SOUND_YOU_WON_STAR_END) return -1;
    // Start and end events alternate, so both halves of a pair give the same row: offsets 4 and 5
    // both give 2.
    return (e - Common::EVENT_SOUND_DICE) / 2;
}

void AudioManager::startCue(int cue) {
    const Cue& c = cues()[cue];
    // Taking the smaller value keeps a cue from raising music that is already quieter than the
    // ducked level.
    engine_->setBackgroundMusicVolume(std::min(DUCKED_VOLUME, Common::MUSIC_AUDIO_VOLUME));
    cueEffectId_[cue] = engine_->playEffect(c.file, false);
    cuePlaying_[cue] = true;
    cueFrozen_[cue] = false;
    waits_.push_back(Wait{cue, FrameClock::framesFor(c.seconds), false});
    // The director may have been reset under the manager (tests); count again.
    if (!isScheduled(WAIT_KEY)) {
        if (!isRunning()) onEnter();
        schedule(WAIT_KEY, [this](float dt) { countFrame(dt); }, 0);
    }
}

void AudioManager::endCue(int cue) {
    engine_->setBackgroundMusicVolume(Common::MUSIC_AUDIO_VOLUME);
    // An end event can arrive for a cue that is not playing, for example after stopAllCues(); the
    // stored effect id is then stale and is not used.
    if (cuePlaying_[cue]) engine_->stopEffect(cueEffectId_[cue]);
    cuePlaying_[cue] = false;
    cueFrozen_[cue] = false;
}

void AudioManager::countFrame(float) {
    // Ending a cue posts an event whose handlers may start or stop cues: collect first, post after.
    std::vector<int> due;
    for (auto it = waits_.begin(); it != waits_.end();) {
        // A frozen wait is skipped before the decrement, so it keeps its count. A wait of 3 falls
        // due on the third unfrozen frame.
        if (!it->frozen && --it->framesLeft <= 0) {
            due.push_back(it->cue);
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
    // Done before the events are posted: a handler that starts a new cue then finds nothing
    // scheduled and schedules the count again, which a later unschedule would cancel.
    if (waits_.empty()) unschedule(WAIT_KEY);
    for (int cue : due) EventManager::getInstance()->notify(cues()[cue].end);
}

// Posts no end events, so listeners waiting for one will not hear it. Effects are stopped before
// reset() because reset() clears the flags that tell which are playing.
void AudioManager::stopAllCues() {
    waits_.clear();
    unschedule(WAIT_KEY);
    for (int i = 0; i < CUE_COUNT; ++i)
        if (cuePlaying_[i]) engine_->stopEffect(cueEffectId_[i]);
    reset();
}

// The reference is to one of the two hold flags. Work is done only when the combined state from
// held() changes, so repeating a pause has no further effect.
void AudioManager::setHold(bool& hold, bool on) {
    const bool wasHeld = held();
    hold = on;
    if (wasHeld == held()) return;
    if (held()) {
        for (auto& w : waits_) w.frozen = true;
        for (int i = 0; i < CUE_COUNT; ++i)
            if (cuePlaying_[i]) {
                engine_->pauseEffect(cueEffectId_[i]);
                cueFrozen_[i] = true;
            }
    } else {
        // Only cues paused by the hold are resumed; one started during it has its frozen flag
        // false and is left alone.
        for (int i = 0; i < CUE_COUNT; ++i)
            if (cuePlaying_[i] && cueFrozen_[i]) engine_->resumeEffect(cueEffectId_[i]);
        cueFrozen_.fill(false);
        for (auto& w : waits_) w.frozen = false;
    }
}

void AudioManager::handle(Common::Event event, EventPayload& payload) {
    const bool background = Payload::has(payload, Payload::BACKGROUND);
    switch (event) {
    case Common::EVENT_AUDIO_PAUSE: setHold(background ? backgroundHold_ : menuHold_, true); return;
    case Common::EVENT_AUDIO_RESUME: setHold(background ? backgroundHold_ : menuHold_, false); return;
    case Common::EVENT_AUDIO_STOP:
        // Only the menu hold is dropped; a background hold lasts until its own resume event.
        menuHold_ = false;
        stopAllCues();
        return;
    default: break;
    }
    int cue = cueIndex(event);
    if (cue < 0) return;
    if (event == cues()[cue].start)
        startCue(cue);
    else
        endCue(cue);
}
