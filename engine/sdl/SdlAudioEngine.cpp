/*
 * Plays effects and music through SDL_mixer and keeps each loaded chunk or music in a map until it
 * is unloaded or the engine ends. An effect goes from chunkFor to playChunk, which takes a free
 * channel and stamps it with a fresh id; later pause, resume and stop calls turn that id back into
 * a channel through channelOf. The vectors channelIds_ and channelFiles_ run parallel to the
 * mixer's channels and must grow with them. After end has run, open_ is false and playback calls
 * do nothing. createAudioEngine falls back to a recording engine when open fails.
 */
#include "engine/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace {

const int FREQUENCY = 44100;
const int CHUNK_SAMPLES = 1024;
const int INITIAL_CHANNELS = 16;
// Ten cues and two splash sounds overlap at most a few at a time; this is a ceiling for bugs.
const int MAX_CHANNELS = 64;
const char* GM_SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"; // fluid-soundfont-gm

// Set once the device is open and cleared at the close of end. Two engines would share the mixer's
// channels, so halting them from one would silence the other.
bool g_deviceOpen = false;

// Rounds to the nearest mixer step: a clamped volume of 0.7 gives 0.7 * 128 + 0.5 = 90.1, so 90.
int mixVolume(float volume) { return int(clampVolume(volume) * MIX_MAX_VOLUME + 0.5f); }

// Judges the text of the name without touching the disk. Whole path components are compared, so
// "a..b.ogg" passes while "../b.ogg" and "a/../b.ogg" are refused.
bool safeRelative(const std::string& file) {
    if (file.empty()) return false;
    std::filesystem::path p(file);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

} // namespace

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::open(const std::string& soundDir, std::string& error) {
    if (g_deviceOpen) {
        error = "the audio device is already in use by this program";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Stereo, mixed 1024 samples at a time, about 23 ms at 44100 Hz. On failure the audio
    // subsystem is released here, because no engine exists yet whose end would do it.
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, 2, CHUNK_SAMPLES) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MID); // decoders that are missing only fail their own files
    // A sound font chosen through the environment wins. Without one, and without the font file,
    // the mixer's own setting stays.
    if (!std::getenv("SDL_SOUNDFONTS") && std::filesystem::exists(GM_SOUND_FONT)) Mix_SetSoundFonts(GM_SOUND_FONT);
    g_deviceOpen = true;
    return std::unique_ptr<SdlAudioEngine>(new SdlAudioEngine(soundDir));
}

// The vectors are sized by what the mixer really allocated, not by what was asked for. Id 0 marks
// a channel on which nothing has been started.
SdlAudioEngine::SdlAudioEngine(std::string soundDir) : soundDir_(std::move(soundDir)) {
    int channels = Mix_AllocateChannels(INITIAL_CHANNELS);
    channelIds_.assign(size_t(channels), 0);
    channelFiles_.assign(size_t(channels), "");
    Mix_Volume(-1, mixVolume(effectsVolume_));
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

SdlAudioEngine::~SdlAudioEngine() { end(); }

// May be called before the destructor, which then finds open_ false and returns. Channels and
// music are halted before their data is freed, since playback still reads it, and the data is
// freed while the device is still open.
void SdlAudioEngine::end() {
    if (!open_) return;
    open_ = false;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
    for (auto& [file, music] : music_) Mix_FreeMusic(music);
    chunks_.clear();
    music_.clear();
    currentMusic_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceOpen = false;
}

// Effects and music share failed_, so after the first report of a name any later failure under it
// is silent, whatever its cause.
void SdlAudioEngine::failOnce(const std::string& file, const std::string& text) {
    // The game plays the same cue again and again: one line per file is enough.
    if (failed_.insert(file).second) Log::print("Audio: %s", text.c_str());
}

// An empty result means the name was refused and already reported; the loaders then return null
// without adding a message.
std::string SdlAudioEngine::pathFor(const std::string& file, const char* what) {
    if (!safeRelative(file)) {
        failOnce(file, std::string("refusing the ") + what + " name \"" + file + "\"");
        return "";
    }
    return soundDir_ + "/" + file;
}

// Failures are not cached: each call tries the disk again, so a file that appears later is picked
// up. Names registered by playEffectSamples are found in the same map, so playEffect can replay
// them without a file.
Mix_Chunk* SdlAudioEngine::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    std::string path = pathFor(file, "effect");
    if (path.empty()) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        failOnce(file, "cannot load the effect " + path + ": " + Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

Mix_Music* SdlAudioEngine::musicFor(const std::string& file) {
    auto it = music_.find(file);
    if (it != music_.end()) return it->second;
    std::string path = pathFor(file, "music");
    if (path.empty()) return nullptr;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        failOnce(file, "cannot load the music " + path + ": " + Mix_GetError());
        return nullptr;
    }
    music_[file] = music;
    return music;
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) {
    if (open_) musicFor(file);
}

// When the new music cannot be loaded, the current one is stopped as well, so the old track does
// not run on in its place.
void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    Mix_Music* music = musicFor(file);
    if (!music) {
        Mix_HaltMusic();
        currentMusic_.clear();
        return;
    }
    // Music counts plays, so 1 is once; Mix_PlayChannel counts extra loops, so there once is 0. In
    // both, -1 repeats until halted.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        failOnce(file, "cannot play the music " + file + ": " + Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    currentMusic_ = file;
}

// With releaseData the current track alone is freed, after the halt; other preloaded tracks stay
// in the map. A second call finds currentMusic_ empty and frees nothing.
void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    if (releaseData && !currentMusic_.empty()) {
        auto it = music_.find(currentMusic_);
        if (it != music_.end()) {
            Mix_FreeMusic(it->second);
            music_.erase(it);
        }
    }
    currentMusic_.clear();
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

// Mix_PlayingMusic stays true while music is paused, hence the separate test.
bool SdlAudioEngine::isBackgroundMusicPlaying() const { return open_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    if (!open_) return;
    musicVolume_ = clampVolume(volume);
    Mix_VolumeMusic(mixVolume(musicVolume_));
}

unsigned int SdlAudioEngine::playEffect(const std::string& file, bool loop) {
    if (!open_) return 0;
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return 0;
    return playChunk(chunk, file, loop);
}

unsigned int SdlAudioEngine::playEffectSamples(const std::string& name, const int16_t* samples, size_t count, int rate) {
    // The ceiling of 64u << 20 is 67,108,864 samples. With the header that makes 134,217,772
    // bytes, which fits both uint32_t and the int that SDL_RWFromConstMem takes.
    if (!open_ || name.empty() || !samples || count == 0 || rate <= 0 || count > (64u << 20)) return 0;
    unloadEffect(name); // the previous samples under this name, halted first
    // A WAV in memory, so that SDL_mixer converts it to the device's format as it does files.
    const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
    std::vector<uint8_t> wav(44 + dataBytes);
    // Bytes are written low first whatever the machine's order: 44100 is 0xAC44 and becomes 44 AC
    // 00 00.
    auto put32 = [&wav](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) wav[at + i] = uint8_t(v >> (8 * i)); };
    auto put16 = [&wav](size_t at, uint16_t v) { wav[at] = uint8_t(v); wav[at + 1] = uint8_t(v >> 8); };
    std::memcpy(&wav[0], "RIFF", 4);
    // The RIFF size counts what follows its own field: 44 - 8 = 36 header bytes plus the data.
    put32(4, 36 + dataBytes);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    // Uncompressed PCM, one channel, 16 bits: two bytes per sample, so the byte rate is twice the
    // sample rate.
    put16(20, 1);
    put16(22, 1);
    put32(24, static_cast<uint32_t>(rate));
    put32(28, static_cast<uint32_t>(rate) * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    put32(40, dataBytes);
    for (size_t i = 0; i < count; ++i) put16(44 + 2 * i, static_cast<uint16_t>(samples[i]));
    // The final 1 makes SDL_mixer close the stream, also on failure. The chunk holds its own
    // converted copy, so wav may go out of scope afterwards.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
        Log::print("Audio: cannot load the samples of %s: %s", name.c_str(), Mix_GetError());
        return 0;
    }
    chunks_[name] = chunk; // freed by unloadEffect or end, like a file's
    return playChunk(chunk, name, false);
}

// Asks the mixer instead of returning FREQUENCY, because the device may run at another rate.
// Returns 0 after end.
int SdlAudioEngine::deviceSampleRate() const {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    return open_ && Mix_QuerySpec(&frequency, &format, &channels) ? frequency : 0;
}

// Channel -1 asks for the first free one. When all are busy the channels double, 16 to 32 to 64,
// and the chunk is tried once more; at the ceiling the new sound is dropped and the running ones
// go on.
unsigned int SdlAudioEngine::playChunk(Mix_Chunk* chunk, const std::string& file, bool loop) {
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && int(channelIds_.size()) < MAX_CHANNELS) {
        int more = Mix_AllocateChannels(std::min(MAX_CHANNELS, int(channelIds_.size()) * 2));
        channelIds_.resize(size_t(more), 0);
        channelFiles_.resize(size_t(more));
        // Channels just added start at the mixer's default volume, so the current setting is
        // applied to all again.
        Mix_Volume(-1, mixVolume(effectsVolume_));
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= int(channelIds_.size())) {
        Log::print("Audio: cannot play %s: %s", file.c_str(), Mix_GetError());
        return 0;
    }
    unsigned int id = nextId_++;
    // When the counter wraps it skips 0, which callers read as no effect.
    if (nextId_ == 0) nextId_ = 1;
    // Overwriting the stamp retires the previous effect's id, so a late stopEffect for that one
    // cannot hit the new sound.
    channelIds_[size_t(channel)] = id;
    channelFiles_[size_t(channel)] = file;
    return id;
}

// A stamp outlives its sound, so the mixer is asked whether the channel is still in use. Paused
// channels count as playing; an unknown, finished or replaced id gives -1, which makes the calls
// below do nothing.
int SdlAudioEngine::channelOf(unsigned int id) const {
    if (!open_ || id == 0) return -1;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch)
        if (channelIds_[ch] == id) return Mix_Playing(int(ch)) ? int(ch) : -1;
    return -1;
}

bool SdlAudioEngine::isEffectActive(unsigned int id) const { return channelOf(id) >= 0; }

bool SdlAudioEngine::isEffectPaused(unsigned int id) const {
    int ch = channelOf(id);
    return ch >= 0 && Mix_Paused(ch);
}

void SdlAudioEngine::pauseEffect(unsigned int id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_Pause(ch);
}

void SdlAudioEngine::resumeEffect(unsigned int id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_Resume(ch);
}

void SdlAudioEngine::stopEffect(unsigned int id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudioEngine::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudioEngine::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::preloadEffect(const std::string& file) {
    if (open_) chunkFor(file);
}

// Works for files and for named samples. channelFiles_ holds the latest name on each channel, so a
// channel since reused for another file is left playing.
void SdlAudioEngine::unloadEffect(const std::string& file) {
    if (!open_) return;
    auto it = chunks_.find(file);
    if (it == chunks_.end()) return;
    // A chunk must not be freed while a channel still reads it.
    for (size_t ch = 0; ch < channelFiles_.size(); ++ch)
        if (channelFiles_[ch] == file) Mix_HaltChannel(int(ch));
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

// Takes effect at once, on sounds already playing too.
void SdlAudioEngine::setEffectsVolume(float volume) {
    if (!open_) return;
    effectsVolume_ = clampVolume(volume);
    Mix_Volume(-1, mixVolume(effectsVolume_));
}

// Yields an engine in either case, so callers need no null check; the recorder gets a record limit
// to bound what it stores.
std::unique_ptr<AudioEngine> createAudioEngine(const std::string& soundDir) {
    std::string dir = soundDir.empty() ? Files::packageDir() + "/audio" : soundDir;
    std::string error;
    if (auto engine = SdlAudioEngine::open(dir, error)) {
        Log::print("Audio: SDL_mixer on the \"%s\" driver, sounds from %s", SDL_GetCurrentAudioDriver(), dir.c_str());
        return engine;
    }
    Log::print("Audio: no audio device (%s); sound is recorded, not played", error.c_str());
    auto recorder = std::make_unique<RecordingAudioEngine>();
    recorder->setRecordLimit(RecordingAudioEngine::STAND_IN_RECORD_LIMIT);
    return recorder;
}
