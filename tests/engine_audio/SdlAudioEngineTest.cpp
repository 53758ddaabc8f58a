// Under CTest SDL_AUDIODRIVER=dummy: SDL's dummy driver opens like a real device and consumes the
// mix in real time without a sound card, so the SDL_mixer backend itself runs here. The fallback
// to the recording engine is exercised with a driver name SDL does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Log.h"
#include "engine/sdl/SdlAudioEngine.h"

namespace {

namespace fs = std::filesystem;

// Low byte first, as WAV files need, whatever the byte order of the machine: 0x1234 is written as
// 0x34, 0x12.
void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 255)).put(char(v >> 8)); }
// Low half first, for the same reason: 22050 is 0x5622 and is written as 22 56 00 00 in hex.
void put32(std::ofstream& out, uint32_t v) { put16(out, uint16_t(v & 0xffff)), put16(out, uint16_t(v >> 16)); }

// A mono 16-bit PCM tone.
void writeWav(const fs::path& path, double seconds) {
    // 5 seconds give 110250 samples, or 220500 bytes at two bytes each; 0.05 seconds give 1102,
    // the half sample being cut off.
    const uint32_t rate = 22050, samples = uint32_t(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples. The long file has 36 + 220500 = 220536.
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    // Format code 1 is plain PCM; the 1 after it is the number of channels. The byte rate and the
    // 2 bytes per frame written below follow from one channel of 16 bits and must change with
    // them.
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    // The detour through int16_t keeps the bit pattern of negative samples, which put16 then
    // splits like any other value. A peak of 8000 stays well within the 16-bit range.
    for (uint32_t i = 0; i < samples; ++i) put16(out, uint16_t(int16_t(8000 * std::sin(i * 0.06))));
}

// The sound files are written once for the suite, but each test opens an engine of its own. Only
// one device can be open at a time, so the engine of one test must be gone before the next SetUp;
// the fixture's unique_ptr sees to that.
class SdlAudioEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time from writing to or deleting
        // each other's files.
        dir = fs::temp_directory_path() / ("brivanta_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        writeWav(dir / "long.wav", 5.0);
        writeWav(dir / "short.wav", 0.05);
        // Exists and has the right extension but no RIFF header, so opening it succeeds and
        // decoding it fails.
        std::ofstream(dir / "noise.wav") << "this is not a sound";
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void SetUp() override {
        // Fails early if the variable is missing, rather than let the tests run on whatever sound
        // device the machine has.
        ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy") << "run under CTest's environment";
        std::string error;
        engine = SdlAudioEngine::open(dir.string(), error);
        ASSERT_NE(engine, nullptr) << error;
    }
    static fs::path dir;
    std::unique_ptr<SdlAudioEngine> engine;
};
// A static member that is not inline needs this one definition outside the class.
fs::path SdlAudioEngineTest::dir;

TEST_F(SdlAudioEngineTest, EffectsGetFreshIdsAndAreControlledById) {
    unsigned a = engine->playEffect("long.wav", false);
    unsigned b = engine->playEffect("long.wav", true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(engine->isEffectActive(a));

    engine->pauseEffect(a);
    EXPECT_TRUE(engine->isEffectPaused(a));
    EXPECT_FALSE(engine->isEffectPaused(b));
    engine->resumeEffect(a);
    EXPECT_FALSE(engine->isEffectPaused(a));

    engine->stopEffect(a);
    EXPECT_FALSE(engine->isEffectActive(a));
    // The freed channel is taken by the next effect: the old id must not reach it.
    unsigned c = engine->playEffect("long.wav", false);
    engine->stopEffect(a);
    EXPECT_TRUE(engine->isEffectActive(c));
    EXPECT_GT(c, b);

    engine->pauseAllEffects();
    EXPECT_TRUE(engine->isEffectPaused(b) && engine->isEffectPaused(c));
    engine->resumeAllEffects();
    EXPECT_FALSE(engine->isEffectPaused(b) || engine->isEffectPaused(c));
    engine->stopAllEffects();
    EXPECT_FALSE(engine->isEffectActive(b) || engine->isEffectActive(c));
}

TEST_F(SdlAudioEngineTest, ManyOverlappingEffectsAllStart) {
    // SDL_mixer starts with 8 mixing channels, so 40 effects at once need the engine to provide
    // more. Each lasts 5 seconds, so the loop does not depend on earlier ones ending.
    for (int i = 0; i < 40; ++i) EXPECT_NE(engine->playEffect("long.wav", false), 0u) << i;
}

TEST_F(SdlAudioEngineTest, UnloadingAPlayingEffectStopsItFirst) {
    // Looped, so it cannot have ended by itself before the unload. The mixer reads the samples
    // while the effect plays, so it has to stop before they are freed.
    unsigned a = engine->playEffect("long.wav", true);
    engine->unloadEffect("long.wav");
    EXPECT_FALSE(engine->isEffectActive(a));
    EXPECT_NE(engine->playEffect("long.wav", false), 0u); // loads again
}

TEST_F(SdlAudioEngineTest, UnplayableFilesReturnZeroAndLogOncePerFile) {
    struct Case {
        const char* file;
        const char* logged;
    };
    // A missing file, one that cannot be decoded, and two names that lead out of the sound
    // directory. ../long.wav climbs above it and the absolute path ignores it; both are refused by
    // name.
    const Case cases[] = {
        {"missing.wav", "missing.wav"},
        {"noise.wav", "noise.wav"},
        {"../long.wav", "refusing"},
        {"/etc/hostname", "refusing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Log::Capture capture;
        EXPECT_EQ(engine->playEffect(c.file, false), 0u);
        engine->preloadEffect(c.file);
        EXPECT_EQ(engine->playEffect(c.file, false), 0u);
        // Two plays and a preload of the same file share this single line, so a broken sound asked
        // for repeatedly does not flood the log.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find(c.logged), std::string::npos) << capture.lines()[0];
    }
}

TEST_F(SdlAudioEngineTest, MusicPlaysPausesResumesAndStops) {
    engine->playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    // Paused counts as not playing, the same as in RecordingAudioEngine.
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic(true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("long.wav", true); // released data loads again
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    Log::Capture capture;
    engine->playBackgroundMusic("missing_music.wav", true); // replaces the track even when it fails
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_EQ(capture.count("missing_music.wav"), 1u);
}

TEST_F(SdlAudioEngineTest, VolumesAreClamped) {
    engine->setBackgroundMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 0.4f);
    // Too high is cut to 1, and below, -1 is raised to 0; the getters return the clamped value,
    // not the one passed in.
    engine->setBackgroundMusicVolume(3);
    EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 1);
    engine->setEffectsVolume(-1);
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0);
    EXPECT_NE(engine->playEffect("short.wav", false), 0u); // a silent effect still gets an id
}

TEST_F(SdlAudioEngineTest, OnlyOneDeviceAndNothingAfterEnd) {
    std::string error;
    // The fixture's engine holds the device, so a second open must return null and put the reason
    // in `error`.
    EXPECT_EQ(SdlAudioEngine::open(dir.string(), error), nullptr);
    EXPECT_FALSE(error.empty());
    // Gives the device back while the object lives on; later calls on it are accepted but play
    // nothing.
    engine->end();
    EXPECT_EQ(engine->playEffect("long.wav", false), 0u);
    engine->playBackgroundMusic("long.wav", true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    auto again = SdlAudioEngine::open(dir.string(), error); // the device was given back
    EXPECT_NE(again, nullptr) << error;
}

TEST(CreateAudioEngine, PicksSdlMixerOnTheDummyDriver) {
    Log::Capture capture;
    // The directory does not exist, which must not matter: choosing the backend depends on the
    // device, not on the sound files.
    auto engine = createAudioEngine("/nonexistent");
    EXPECT_STREQ(engine->backendName(), "sdl_mixer");
    EXPECT_TRUE(capture.contains("\"dummy\" driver"));
}

TEST(CreateAudioEngine, FallsBackToRecordingWithoutADevice) {
    // Copied into a string because the pointer from getenv may no longer hold after setenv. The
    // driver name is put back right after the engine is created, so later tests in this process do
    // not inherit the bad one.
    std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Log::Capture capture;
    auto engine = createAudioEngine("/nonexistent");
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // The caller gets a working engine even without a device, so it needs no null check of its own
    // for that case.
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->backendName(), "recording");
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("no audio device"));
    // It behaves as an engine: ids, state.
    unsigned id = engine->playEffect("tiro_de_dados.wav", false);
    EXPECT_NE(id, 0u);
    engine->playBackgroundMusic("background_music.wav", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
}

} // namespace
