#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Log.h"

namespace {

using State = RecordingAudioEngine::EffectState;

class RecordingAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reads the field at the time of each call, so later assignments to `now` take effect
        // without setting the clock again.
        audio.setClock([this] { return now; });
    }
    double now = 0;
    RecordingAudioEngine audio;
};

TEST_F(RecordingAudioEngineTest, RecordsEveryCallWithItsTime) {
    audio.preloadEffect("tiro_de_dados.wav");
    now = 1.5;
    unsigned id = audio.playEffect("tiro_de_dados.wav", false);
    now = 3.5;
    audio.stopEffect(id);
    audio.setEffectsVolume(0.25f);

    // In order: preload, play, stop, volume. Setting the clock in SetUp leaves no entry.
    ASSERT_EQ(audio.calls().size(), 4u);
    const auto& play = audio.calls()[1];
    EXPECT_EQ(play.op, "playEffect");
    EXPECT_EQ(play.file, "tiro_de_dados.wav");
    EXPECT_EQ(play.id, id);
    EXPECT_DOUBLE_EQ(play.time, 1.5);
    EXPECT_EQ(audio.calls()[2].op, "stopEffect");
    EXPECT_EQ(audio.calls()[2].file, "tiro_de_dados.wav"); // the stopped effect's file
    EXPECT_DOUBLE_EQ(audio.calls()[2].time, 3.5);
    ASSERT_NE(audio.last("setEffectsVolume"), nullptr);
    EXPECT_FLOAT_EQ(audio.last("setEffectsVolume")->value, 0.25f);
    // An operation that was never called gives null, so check the result of last() before using
    // it.
    EXPECT_EQ(audio.last("pauseEffect"), nullptr);
    EXPECT_TRUE(audio.isPreloaded("tiro_de_dados.wav"));
}

TEST_F(RecordingAudioEngineTest, EffectIdsAreUniqueAndStoppingAnOldIdLeavesNewerEffects) {
    unsigned a = audio.playEffect("respuesta_correcta.wav", false);
    unsigned b = audio.playEffect("respuesta_correcta.wav", false);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    audio.stopEffect(a);
    // Stopping twice must do no harm, neither to this effect nor to the other one playing the same
    // file.
    audio.stopEffect(a);
    EXPECT_EQ(audio.effectState(a), State::Stopped);
    EXPECT_EQ(audio.effectState(b), State::Playing);
    unsigned c = audio.playEffect("respuesta_correcta.wav", false);
    EXPECT_GT(c, b); // ids are not reused
    // 0 is what a failed play returns and c + 100 was never handed out, so both are Unknown,
    // whereas an id that was handed out stays known as Stopped.
    EXPECT_EQ(audio.effectState(0), State::Unknown);
    EXPECT_EQ(audio.effectState(c + 100), State::Unknown);
    EXPECT_EQ(audio.playEffect("", false), 0u);
}

TEST_F(RecordingAudioEngineTest, PauseAndResumeByIdAndAll) {
    unsigned a = audio.playEffect("a.wav", false);
    unsigned b = audio.playEffect("b.wav", true);
    unsigned c = audio.playEffect("c.wav", false);
    audio.pauseEffect(a);
    audio.resumeEffect(b); // not paused: stays playing
    EXPECT_EQ(audio.playingEffects(), (std::vector<unsigned>{b, c}));
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.playingEffects().empty());
    audio.stopEffect(c);
    // Brings back a, which was paused on its own, as well as b, which was paused with the rest. c
    // was stopped while paused and must stay so.
    audio.resumeAllEffects();
    EXPECT_EQ(audio.playingEffects(), (std::vector<unsigned>{a, b}));
    audio.unloadEffect("b.wav");
    EXPECT_EQ(audio.effectState(b), State::Stopped);
    audio.stopAllEffects();
    EXPECT_TRUE(audio.playingEffects().empty());
    EXPECT_EQ(audio.effectState(a), State::Stopped);
}

TEST_F(RecordingAudioEngineTest, MusicStates) {
    // The steps run on one engine, each starting from the state the one before left, so their
    // order is part of the test. `act` is a plain function pointer, so the lambdas cannot capture
    // anything.
    struct Step {
        void (*act)(RecordingAudioEngine&);
        bool playing;
        bool paused;
    };
    const Step steps[] = {
        {[](RecordingAudioEngine& e) { e.pauseBackgroundMusic(); }, false, false}, // nothing to pause
        {[](RecordingAudioEngine& e) { e.playBackgroundMusic("background_music.wav", true); }, true, false},
        {[](RecordingAudioEngine& e) { e.pauseBackgroundMusic(); }, false, true},
        {[](RecordingAudioEngine& e) { e.resumeBackgroundMusic(); }, true, false},
        {[](RecordingAudioEngine& e) { e.pauseBackgroundMusic(); }, false, true},
        {[](RecordingAudioEngine& e) { e.stopBackgroundMusic(true); }, false, false},
        {[](RecordingAudioEngine& e) { e.resumeBackgroundMusic(); }, false, false}, // stopped stays stopped
        {[](RecordingAudioEngine& e) { e.playBackgroundMusic("background_music_chill_out.wav", false); }, true, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].act(audio);
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), steps[i].playing);
        EXPECT_EQ(audio.musicPaused(), steps[i].paused);
    }
    EXPECT_EQ(audio.musicFile(), "background_music_chill_out.wav");
    EXPECT_FALSE(audio.musicLooping());
    // `flag` holds the argument the stop was called with.
    EXPECT_TRUE(audio.last("stopBackgroundMusic")->flag);
}

TEST_F(RecordingAudioEngineTest, VolumesAreClampedToZeroOne) {
    struct Case {
        float in, out;
    };
    // Values outside the range go to the nearer end: -0.5 becomes 0 and 7 becomes 1. NaN compares
    // false with every number, so a plain clamp can let it through; it must become 0.
    for (Case c : {Case{0.4f, 0.4f}, Case{0, 0}, Case{1, 1}, Case{-0.5f, 0}, Case{7, 1}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.in);
        audio.setBackgroundMusicVolume(c.in);
        audio.setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.out);
    }
}

TEST_F(RecordingAudioEngineTest, RecordLimitKeepsTheLatestCalls) {
    audio.setRecordLimit(3);
    // Plays e0.wav to e9.wav; with a limit of 3 the record keeps e7, e8 and e9.
    for (int i = 0; i < 10; ++i) audio.playEffect(std::to_string(i).insert(0, 1, 'e') + ".wav", false);
    ASSERT_EQ(audio.calls().size(), 3u);
    EXPECT_EQ(audio.calls().front().file, "e7.wav");
    EXPECT_EQ(audio.calls().back().file, "e9.wav");
    EXPECT_EQ(audio.playingEffects().size(), 10u); // the state is not trimmed with the record
}

TEST_F(RecordingAudioEngineTest, AfterEndNothingPlays) {
    unsigned a = audio.playEffect("a.wav", true);
    audio.playBackgroundMusic("background_music.wav", true);
    audio.end();
    EXPECT_EQ(audio.effectState(a), State::Stopped);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.playEffect("a.wav", false), 0u);
    audio.playBackgroundMusic("background_music.wav", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // One play before the end and one refused after it, which returned 0.
    EXPECT_EQ(audio.count("playEffect"), 2u); // still recorded
}

TEST(SharedAudioEngine, StandInUntilOneIsInstalled) {
    Log::Capture capture;
    AudioEngine& standIn = sharedAudioEngine();
    EXPECT_STREQ(standIn.backendName(), "recording");
    EXPECT_EQ(&sharedAudioEngine(), &standIn);
    EXPECT_LE(capture.count("no audio engine installed"), 1u);

    RecordingAudioEngine mine;
    setSharedAudioEngine(&mine);
    EXPECT_EQ(&sharedAudioEngine(), &mine);
    sharedAudioEngine().playEffect("x.wav", false);
    EXPECT_EQ(mine.count("playEffect"), 1u);
    setSharedAudioEngine(nullptr);
    EXPECT_EQ(&sharedAudioEngine(), &standIn);
}

} // namespace
