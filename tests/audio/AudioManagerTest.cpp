/*
 * Drives AudioManager through events and a hand-stepped frame clock, and reads the outcome from a
 * recording engine instead of a sound device. A test posts a cue's start event, tick() moves the
 * Director on frame by frame, and the end events come back to the fixture, which notes the frame
 * of each. Timing is therefore checked to the exact frame, at 60 frames a second. The last test
 * puts a DeferredAudioEngine in the recorder's place to check the hand-over to a device opened
 * later.
 */
#include "audio/AudioManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/DeferredAudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/EventSubscription.h"
#include "foundation/FrameClock.h"
#include "foundation/Layout.h"

namespace {

using namespace Common;

// The fixture is itself the event handler that hears the cues end. SetUp leaves the manager
// unfetched, so a test can store settings first; a test that posts events calls audio()
// beforehand.
class AudioManagerTest : public ::testing::Test, public EventManager::EventHandlerIF {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        Settings::resetForTests();
        EventManager::resetForTests();
        Director::getInstance()->reset();
        AudioManager::resetForTests();
        // This global lives on from test to test, so it is put back to the default by hand.
        MUSIC_AUDIO_VOLUME = AudioManager::DEFAULT_VOLUME;
        rec.setClock([this] { return static_cast<double>(frame); });
        setSharedAudioEngine(&rec);
        std::vector<Event> cueEnds;
        for (const auto& c : AudioManager::cues()) cueEnds.push_back(c.end);
        cueEndsHeard = EventSubscription(this, cueEnds);
    }
    // The shared engine pointer must be cleared here, since rec is a member and dies with the
    // fixture. The manager is reset first, while its engine is still there.
    void TearDown() override {
        AudioManager::resetForTests();
        setSharedAudioEngine(nullptr);
        EventManager::resetForTests();
        Director::getInstance()->reset();
        Settings::resetForTests();
        Log::setQuiet(false);
    }
    void handle(Event e, EventPayload&) override { ends.push_back({e, frame}); }

    AudioManager* audio() { return AudioManager::getInstance(); }
    void post(Event e) { EventManager::getInstance()->notify(e); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Counted before the Director runs, so an end event posted during the n-th tick is
            // stamped n.
            ++frame;
            Director::getInstance()->tick(FrameClock::TICK_SECONDS);
        }
    }
    float musicVolume() const { return rec.getBackgroundMusicVolume(); }
    std::vector<std::string> effectsPlayed() const {
        std::vector<std::string> v;
        for (const auto& c : rec.calls())
            if (c.op == "playEffect") v.push_back(c.file);
        return v;
    }

    // The defaulted comparison lets whole lists of ends be compared at once, which checks their
    // order, their number and their frames together.
    struct End {
        Event event;
        int frame;
        bool operator==(const End&) const = default;
    };
    RecordingAudioEngine rec;
    std::vector<End> ends;
    int frame = 0;
    EventSubscription cueEndsHeard;
};

TEST_F(AudioManagerTest, FreshInstallPreloadsEverythingAndKeepsTheMusicOff) {
    AudioManager* a = audio();
    EXPECT_TRUE(a->effectsOn());
    EXPECT_FALSE(a->musicOn());
    EXPECT_EQ(a->getMusicStyle(), MUSIC_RANDOM);
    EXPECT_GE(a->getCurrentTrack(), 0);
    EXPECT_LE(a->getCurrentTrack(), 2);
    // The manager's volume runs from 0 to 100, while the engine, the global and the stored setting
    // use 0 to 1: 40 here is 0.4 there.
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 40);
    EXPECT_FALSE(rec.isBackgroundMusicPlaying());
    ASSERT_NE(rec.last("preloadBackgroundMusic"), nullptr);
    EXPECT_EQ(rec.last("preloadBackgroundMusic")->file, AudioManager::trackFile(a->getCurrentTrack()));
    for (const auto& c : AudioManager::cues()) EXPECT_TRUE(rec.isPreloaded(c.file)) << c.file;
    // Read with false as the fallback, so true can only come from a stored value.
    EXPECT_TRUE(Settings::getInstance()->getBool("SoundOn", false)); // written back
}

TEST_F(AudioManagerTest, StoredSettingsAreClampedOnRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int style;
        float volume;
        MusicStyle readStyle;
        float readVolume;
    } cases[] = {{-1, 1.5f, MUSIC_RANDOM, 1.0f}, {4, -0.2f, MUSIC_RANDOM, 0.0f}, {2, 0.25f, MUSIC_CHILLOUT, 0.25f},
                 {99, nan, MUSIC_RANDOM, 0.4f},  {0, 0.0f, MUSIC_JAZZ, 0.0f},     {1, 1.0f, MUSIC_ROCK, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Settings are read when the manager is fetched after a reset, so each row resets it,
        // stores its values and only then calls audio().
        AudioManager::resetForTests();
        MUSIC_AUDIO_VOLUME = AudioManager::DEFAULT_VOLUME;
        Settings::getInstance()->setInt("SoundStyle", c.style);
        Settings::getInstance()->setFloat("SoundVolume", c.volume);
        EXPECT_EQ(audio()->getMusicStyle(), c.readStyle);
        EXPECT_FLOAT_EQ(MUSIC_AUDIO_VOLUME, c.readVolume);
        // A fixed style plays the track of the same number; the random style's track can't be
        // foretold.
        if (c.readStyle != MUSIC_RANDOM) {
            EXPECT_EQ(audio()->getCurrentTrack(), c.readStyle);
        }
    }
}

// Every cue plays its effect and posts its end event on the frame its time names (2 s = frame 120).
TEST_F(AudioManagerTest, EachCueEndsOnItsFrame) {
    audio();
    for (const auto& c : AudioManager::cues()) {
        SCOPED_TRACE(c.file);
        ends.clear();
        int start = frame;
        post(c.start);
        EXPECT_TRUE(audio()->isCuePlaying(c.start));
        // The ten extra frames would show an end that comes late or is posted twice.
        tick(static_cast<int>(FrameClock::framesFor(c.seconds)) + 10);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], (End{c.end, start + static_cast<int>(FrameClock::framesFor(c.seconds))}));
        EXPECT_FALSE(audio()->isCuePlaying(c.start));
    }
    std::vector<std::string> files;
    for (const auto& c : AudioManager::cues()) files.push_back(c.file);
    EXPECT_EQ(effectsPlayed(), files);
}

// A cue lowers the music to 0.1 or to the player's own volume, whichever is less: 0.4 drops to
// 0.1, but 0.05 stays. The cue's end brings the player's volume back.
TEST_F(AudioManagerTest, CuesDuckTheMusicNeverAboveThePlayersVolume) {
    audio()->setMusicVolume(40);
    post(EVENT_SOUND_DICE);
    EXPECT_FLOAT_EQ(musicVolume(), 0.1f);
    tick(120);
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);

    audio()->setMusicVolume(5);
    post(EVENT_SOUND_STAR);
    EXPECT_FLOAT_EQ(musicVolume(), 0.05f); // a quiet player is not made louder by a cue
    tick(120);
    EXPECT_FLOAT_EQ(musicVolume(), 0.05f);

    // With effects off the cue still ducks the music, inaudibly.
    audio()->setMusicVolume(40);
    audio()->effectsOn(false);
    post(EVENT_SOUND_WRONG);
    EXPECT_FLOAT_EQ(rec.getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(musicVolume(), 0.1f);
}

TEST_F(AudioManagerTest, TwoRightAnswersWithinTheirTime) {
    audio();
    post(EVENT_SOUND_RIGHT);
    // Taken before the second post, after which last() returns the newer call.
    unsigned int first = rec.last("playEffect")->id;
    tick(60);
    post(EVENT_SOUND_RIGHT);
    unsigned int second = rec.last("playEffect")->id;
    tick(60); // the first cue's end stops the second's effect, whose id is the stored one
    EXPECT_EQ(rec.effectState(second), RecordingAudioEngine::EffectState::Stopped);
    EXPECT_NE(rec.effectState(first), RecordingAudioEngine::EffectState::Paused);
    tick(60);
    // Each post keeps its own timer although they share one stored effect id: the starts at frames
    // 0 and 60 end at 120 and 180.
    EXPECT_EQ(ends, (std::vector<End>{{EVENT_SOUND_RIGHT_END, 120}, {EVENT_SOUND_RIGHT_END, 180}}));
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);
}

// The pause menu's hold and the background's are separate: coming back from the background with
// the pause menu open leaves the cue under it still.
TEST_F(AudioManagerTest, ForegroundWithThePauseMenuOpenLeavesCuesStill) {
    audio()->musicOn(true);
    post(EVENT_SOUND_TICK_TOCK); // 5 s
    unsigned int tickTock = rec.last("playEffect")->id;
    tick(100);
    post(EVENT_AUDIO_PAUSE); // the pause menu opens
    EXPECT_TRUE(audio()->isHeldByMenu());
    EXPECT_EQ(rec.effectState(tickTock), RecordingAudioEngine::EffectState::Paused);
    audio()->pause(); // minimised
    EXPECT_TRUE(rec.musicPaused());
    tick(50);
    audio()->resume(); // restored, the menu still open
    EXPECT_FALSE(rec.musicPaused());
    EXPECT_EQ(rec.effectState(tickTock), RecordingAudioEngine::EffectState::Paused);

    // A cue the menu itself starts runs under its hold.
    post(EVENT_SOUND_OPTION);
    tick(1000);
    // The option cue starts at frame 100 + 50 = 150 and lasts 60 frames. It is the only end in
    // 1000 ticks, so the held tick-tock has not moved on.
    EXPECT_EQ(ends, (std::vector<End>{{EVENT_SOUND_OPTION_END, 150 + 60}}));

    post(EVENT_AUDIO_RESUME); // the menu closes
    EXPECT_EQ(rec.effectState(tickTock), RecordingAudioEngine::EffectState::Playing);
    tick(200);
    // The tick-tock had used 100 of its 300 frames when the menu opened, so it needs 200 more from
    // frame 1150.
    EXPECT_EQ(ends.back(), (End{EVENT_SOUND_TICK_TOCK_END, 1150 + 200}));
}

TEST_F(AudioManagerTest, StopDropsPendingCuesAndTheMenusHold) {
    audio();
    post(EVENT_SOUND_GAME_WON);
    post(EVENT_AUDIO_PAUSE);
    post(EVENT_AUDIO_STOP);
    // Checked before the ticks, because a hold still in place would also keep the ends empty.
    EXPECT_FALSE(audio()->isHeldByMenu());
    EXPECT_FALSE(audio()->isCuePlaying(EVENT_SOUND_GAME_WON));
    EXPECT_FLOAT_EQ(musicVolume(), 0.4f);
    // Ten seconds of frames, so a cue left pending would have time to end.
    tick(600);
    EXPECT_TRUE(ends.empty());
}

TEST_F(AudioManagerTest, VolumeAndStyleSwitchTheMusic) {
    AudioManager* a = audio();
    a->setMusicStyle(MUSIC_ROCK);
    // Volume doubles as the music switch: 0 turns the music off, and a volume above 0 turns it on
    // again with the chosen style.
    a->setMusicVolume(0);
    EXPECT_FALSE(a->musicOn());
    a->setMusicVolume(60);
    EXPECT_TRUE(a->musicOn());
    EXPECT_EQ(rec.musicFile(), "background_music_called.wav");
    EXPECT_TRUE(rec.musicLooping());
    EXPECT_FLOAT_EQ(Settings::getInstance()->getFloat("SoundVolume", 0), 0.6f);
    size_t plays = rec.count("playBackgroundMusic");
    a->setMusicStyle(MUSIC_ROCK); // the same style: nothing
    EXPECT_EQ(rec.count("playBackgroundMusic"), plays);
    a->setMusicStyle(MUSIC_CHILLOUT);
    EXPECT_EQ(rec.musicFile(), "background_music_chill_out.wav");
    EXPECT_EQ(Settings::getInstance()->getInt("SoundStyle", -1), MUSIC_CHILLOUT);
    a->setMusicVolume(250); // clamped
    EXPECT_FLOAT_EQ(a->getMusicVolume(), 100);
}

} // namespace

namespace {

// The program starts on a stand-in and opens the sound device later, off the main thread: what the
// manager asked for before the device was there must be heard on it, and its cue ids still work.
TEST_F(AudioManagerTest, CuesAndMusicAskedBeforeTheDeviceIsReadyReachIt) {
    // A local, destroyed when the test body ends and so before TearDown runs; the body must
    // therefore detach the manager and the shared pointer itself.
    DeferredAudioEngine deferred;
    deferred.setClock([this] { return frame / 60.0; });
    setSharedAudioEngine(&deferred);
    audio()->setMusicVolume(40); // the main menu's first entry
    post(EVENT_SOUND_TICK_TOCK); // 5 s
    tick(10);

    auto device = std::make_unique<RecordingAudioEngine>();
    // Kept because the opener moves the device away, leaving the unique_ptr empty; the deferred
    // engine owns it from then on.
    RecordingAudioEngine* dev = device.get();
    deferred.openInBackground([&device]() -> std::unique_ptr<AudioEngine> { return std::move(device); });
    // Completes the hand-over before the checks. The opener holds a reference to the local device,
    // so it must have run while that is still in scope.
    deferred.finishOpening();
    ASSERT_EQ(&deferred.backend(), dev);
    EXPECT_TRUE(dev->isBackgroundMusicPlaying());
    EXPECT_EQ(dev->musicFile(), AudioManager::trackFile(audio()->getCurrentTrack()));
    EXPECT_FLOAT_EQ(dev->getBackgroundMusicVolume(), 0.1f); // ducked under the cue
    ASSERT_EQ(dev->playingEffects().size(), 1u);
    // Asked of the device itself, since its id for the carried effect need not be the one the
    // manager holds.
    const unsigned int onDevice = dev->playingEffects()[0];
    EXPECT_EQ(dev->effectFile(onDevice), "tic_tac_30_segundos.wav");

    post(EVENT_AUDIO_PAUSE); // the pause menu freezes the carried cue
    EXPECT_EQ(dev->effectState(onDevice), RecordingAudioEngine::EffectState::Paused);
    post(EVENT_AUDIO_RESUME);
    // With the 10 frames before the hand-over this makes 300, the cue's full 5 s: changing engines
    // neither restarts nor shortens it.
    tick(290);
    EXPECT_EQ(ends, (std::vector<End>{{EVENT_SOUND_TICK_TOCK_END, 300}}));
    EXPECT_EQ(dev->effectState(onDevice), RecordingAudioEngine::EffectState::Stopped);
    EXPECT_FLOAT_EQ(dev->getBackgroundMusicVolume(), 0.4f);
    AudioManager::resetForTests(); // before the engine it plays on goes
    setSharedAudioEngine(nullptr);
}

} // namespace
