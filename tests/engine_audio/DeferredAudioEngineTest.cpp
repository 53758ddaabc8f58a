#include "engine/audio/DeferredAudioEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/RecordingAudioEngine.h"

namespace {

TEST(DeferredAudioEngineTest, TheSwitchCarriesMusicAndVolumesAndOldIdsStopNothing) {
    DeferredAudioEngine audio;
    audio.preloadEffect("a.wav");
    audio.playBackgroundMusic("song.wav", true);
    audio.setBackgroundMusicVolume(0.4f);
    // Zero must arrive as zero, not be taken for a volume nobody set.
    audio.setEffectsVolume(0.0f);
    unsigned int before = audio.playEffect("a.wav", false);
    ASSERT_NE(before, 0u);

    auto device = std::make_unique<RecordingAudioEngine>();
    // switchTo takes ownership, so this plain pointer is the way to inspect the device, valid as
    // long as audio holds it.
    RecordingAudioEngine* rec = device.get();
    audio.switchTo(std::move(device));
    EXPECT_TRUE(rec->isBackgroundMusicPlaying());
    EXPECT_EQ(rec->musicFile(), "song.wav");
    EXPECT_TRUE(rec->musicLooping());
    EXPECT_FLOAT_EQ(rec->getBackgroundMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(rec->getEffectsVolume(), 0.0f);
    EXPECT_TRUE(rec->isPreloaded("a.wav"));

    unsigned int after = audio.playEffect("a.wav", false);
    EXPECT_NE(after, before);
    audio.stopEffect(before); // from the stand-in: must not stop the new effect
    // Whether or not the switch started the first effect again, exactly one must be left: the one
    // played after it.
    EXPECT_EQ(rec->playingEffects().size(), 1u);
    audio.stopEffect(after);
    EXPECT_TRUE(rec->playingEffects().empty());
}

TEST(DeferredAudioEngineTest, PausedOrStoppedMusicStaysSo) {
    for (bool stop : {false, true}) {
        DeferredAudioEngine audio;
        audio.playBackgroundMusic("song.wav", true);
        if (stop)
            audio.stopBackgroundMusic(true);
        else
            audio.pauseBackgroundMusic();
        auto device = std::make_unique<RecordingAudioEngine>();
        RecordingAudioEngine* rec = device.get();
        audio.switchTo(std::move(device));
        EXPECT_FALSE(rec->isBackgroundMusicPlaying()) << stop;
        // Paused music must arrive as paused, not merely be silent, so that it can still be
        // resumed; stopped music arrives as neither playing nor paused.
        EXPECT_EQ(rec->musicPaused(), !stop);
    }
}

} // namespace

namespace {

// A device whose opening waits until the test lets it finish, as a slow sound server would.
// Says what became of it after it is gone.
struct Fate {
    // Atomic because the device can be used on the opening thread while the flags are read on the
    // test's thread.
    std::atomic<bool> ended{false}, destroyed{false}, musicPlayed{false};
};
// Notes in Fate what is done to it and then passes the call on, so the normal recording still
// works. It keeps only a reference, so the Fate must outlive the device.
class TrackedDevice : public RecordingAudioEngine {
public:
    explicit TrackedDevice(Fate& fate) : fate_(fate) {}
    ~TrackedDevice() override { fate_.destroyed = true; }
    void end() override {
        fate_.ended = true;
        RecordingAudioEngine::end();
    }
    void playBackgroundMusic(const std::string& file, bool loop) override {
        fate_.musicPlayed = true;
        RecordingAudioEngine::playBackgroundMusic(file, loop);
    }

private:
    Fate& fate_;
};

// The mutex guards the fields shared with the opening thread, and the one condition variable
// serves both directions: the opener waits for release, the test waits for opened or passes. The
// functions it hands out capture this, so it must be declared before the engine that runs them.
struct SlowDevice {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    bool opened = false;
    int passes = 0; // the worker's signals
    RecordingAudioEngine* made = nullptr; // valid while the engine holds it
    Fate fate;

    DeferredAudioEngine::Opener opener() {
        return [this]() -> std::unique_ptr<AudioEngine> {
            std::unique_lock<std::mutex> lock(m);
            // The predicate makes the order irrelevant: if the release came before the opener got
            // here, the wait ends at once.
            cv.wait(lock, [this] { return release; });
            auto device = std::make_unique<TrackedDevice>(fate);
            made = device.get();
            return device;
        };
    }
    void letGo() {
        std::lock_guard<std::mutex> lock(m);
        release = true;
        cv.notify_all();
    }
    // Called by the opening thread at the end of each pass. `opened` stays true after the first
    // one, so only the counter can tell a second pass.
    std::function<void()> done() {
        return [this] {
            std::lock_guard<std::mutex> lock(m);
            opened = true;
            ++passes;
            cv.notify_all();
        };
    }
    void finish() {
        std::unique_lock<std::mutex> lock(m);
        release = true;
        cv.notify_all();
        cv.wait(lock, [this] { return opened; });
    }
    // Compares with >= so that a signal sent before this call still counts.
    void waitForPasses(int n) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this, n] { return passes >= n; });
    }
};

TEST(DeferredAudioEngineTest, ABackgroundOpenIsAdoptedOnlyOnceDoneAndKeepsWhatWasAskedMeanwhile) {
    SlowDevice device; // outlives the engine, which frees what it opened
    DeferredAudioEngine audio;
    audio.openInBackground(device.opener(), device.done());
    EXPECT_TRUE(audio.opening());
    // The stand-in takes every call while the device opens.
    audio.setBackgroundMusicVolume(0.3f);
    audio.playBackgroundMusic("song.wav", true);
    unsigned int cue = audio.playEffect("cue.wav", false);
    EXPECT_NE(cue, 0u);
    // The opener is still blocked, so this must return false at once; if it waited, the test would
    // hang, since the release comes further down.
    EXPECT_FALSE(audio.adoptOpened());
    EXPECT_STREQ(audio.backendName(), "recording");

    device.finish();
    ASSERT_TRUE(audio.adoptOpened());
    EXPECT_FALSE(audio.opening());
    ASSERT_NE(device.made, nullptr);
    EXPECT_EQ(&audio.backend(), device.made);
    EXPECT_TRUE(device.made->isBackgroundMusicPlaying());
    EXPECT_EQ(device.made->musicFile(), "song.wav");
    EXPECT_FLOAT_EQ(device.made->getBackgroundMusicVolume(), 0.3f);
    ASSERT_EQ(device.made->playingEffects().size(), 1u); // the cue asked for a moment ago
    EXPECT_EQ(device.made->effectFile(device.made->playingEffects()[0]), "cue.wav");
    audio.stopEffect(cue); // its id follows it to the device
    EXPECT_TRUE(device.made->playingEffects().empty());
    EXPECT_FALSE(audio.adoptOpened()); // once only
}

// isPreloaded cannot tell one load from two, so the record is counted per file.
size_t preloads(const RecordingAudioEngine& rec, const std::string& file) {
    size_t n = 0;
    for (const auto& c : rec.calls())
        if (c.op == "preloadEffect" && c.file == file) ++n;
    return n;
}

// Loading the files takes milliseconds each: the opening thread does it, also for files named after
// it looked, and the switch only unloads what was unloaded since.
TEST(DeferredAudioEngineTest, TheOpeningThreadLoadsEveryPreloadedFileBeforeTheSwitch) {
    SlowDevice device; // outlives the engine, which frees what it opened
    DeferredAudioEngine audio;
    audio.preloadEffect("a.wav");
    audio.preloadEffect("gone.wav");
    audio.preloadBackgroundMusic("song.wav");
    audio.openInBackground(device.opener(), device.done());
    device.finish();
    ASSERT_NE(device.made, nullptr);
    EXPECT_TRUE(device.made->isPreloaded("a.wav")); // before any switch: on the opening thread
    EXPECT_TRUE(device.made->isPreloaded("gone.wav"));
    EXPECT_EQ(device.made->count("preloadBackgroundMusic"), 1u);
    audio.unloadEffect("gone.wav");
    audio.preloadEffect("late.wav");

    // The device is open, but late.wav was named after the first pass had ended. Adopting now
    // would mean loading it on the calling thread, so the switch is put off for one more pass.
    EXPECT_FALSE(audio.adoptOpened()); // the thread goes back for late.wav
    EXPECT_TRUE(audio.opening());
    device.waitForPasses(2);
    EXPECT_TRUE(device.made->isPreloaded("late.wav"));
    EXPECT_STREQ(audio.backendName(), "recording");
    // Calls recorded from this index on are made by the switch itself, and none of them may load
    // an effect.
    const size_t before = device.made->calls().size();
    ASSERT_TRUE(audio.adoptOpened());
    EXPECT_FALSE(audio.opening());
    EXPECT_EQ(preloads(*device.made, "a.wav"), 1u);
    EXPECT_EQ(preloads(*device.made, "late.wav"), 1u);
    EXPECT_FALSE(device.made->isPreloaded("gone.wav"));
    EXPECT_TRUE(device.made->isPreloaded("a.wav"));
    for (size_t i = before; i < device.made->calls().size(); ++i)
        EXPECT_NE(device.made->calls()[i].op, "preloadEffect") << device.made->calls()[i].file;
}

TEST(DeferredAudioEngineTest, TheSwitchStartsAgainOnlyTheEffectsStillToBeHeard) {
    DeferredAudioEngine audio;
    double now = 10;
    audio.setClock([&now] { return now; });
    unsigned int oldShot = audio.playEffect("old.wav", false);
    unsigned int oldLoop = audio.playEffect("loop.wav", true);
    // With L for LATE_SECONDS, the first two effects start at 10 and the others at 10 + L + 0.1,
    // and the switch comes at 10 + 2L + 0.1. old.wav is then 2L + 0.1 old and is dropped; loop.wav
    // is as old but is kept, because a loop would still be sounding; recent.wav is L old and is
    // kept.
    now += DeferredAudioEngine::LATE_SECONDS + 0.1;
    unsigned int stopped = audio.playEffect("stopped.wav", false);
    audio.stopEffect(stopped);
    unsigned int paused = audio.playEffect("paused.wav", false);
    audio.pauseEffect(paused);
    unsigned int recent = audio.playEffect("recent.wav", false);
    unsigned int unloaded = audio.playEffect("gone.wav", false);
    audio.unloadEffect("gone.wav");
    now += DeferredAudioEngine::LATE_SECONDS; // the edge still counts as in time
    ASSERT_NE(oldShot, 0u);

    auto device = std::make_unique<RecordingAudioEngine>();
    RecordingAudioEngine* rec = device.get();
    audio.switchTo(std::move(device));
    // The file names all differ, so each start gets its own entry. Comparing whole maps also
    // proves that old.wav, stopped.wav and gone.wav were not started on the device at all.
    std::map<std::string, RecordingAudioEngine::EffectState> states;
    for (const auto& c : rec->calls())
        if (c.op == "playEffect") states[c.file] = rec->effectState(c.id);
    using S = RecordingAudioEngine::EffectState;
    const std::map<std::string, S> expected = {
        {"loop.wav", S::Playing}, {"paused.wav", S::Paused}, {"recent.wav", S::Playing}};
    EXPECT_EQ(states, expected);
    // Ours still reach them; the dropped ones reach nothing.
    audio.resumeEffect(paused);
    audio.stopEffect(oldLoop);
    audio.stopEffect(oldShot);
    audio.stopEffect(unloaded);
    // The loop has been stopped and the paused effect resumed, which leaves two; stopping the
    // dropped ids changed nothing.
    ASSERT_EQ(rec->playingEffects().size(), 2u);
    EXPECT_EQ(rec->effectFile(rec->playingEffects()[0]), "paused.wav");
    EXPECT_EQ(rec->effectFile(rec->playingEffects()[1]), "recent.wav");
    audio.stopEffect(recent);
    EXPECT_EQ(rec->playingEffects().size(), 1u);
}

TEST(DeferredAudioEngineTest, EndingWhileTheDeviceOpensReleasesItUnused) {
    // One round ends the engine explicitly before it is destroyed, the other leaves everything to
    // the destructor.
    for (bool viaEnd : {true, false}) {
        SlowDevice device;
        // Declared outside the block because it must outlive the engine and be joined after it.
        std::thread letGo;
        {
            DeferredAudioEngine audio;
            audio.openInBackground(device.opener(), device.done());
            audio.playBackgroundMusic("song.wav", true);
            // The release has to come from another thread, since this one is blocked inside end()
            // or the destructor. The delay lets that wait begin first, but the result must be the
            // same if it does not.
            letGo = std::thread([&device] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                device.letGo();
            });
            if (viaEnd) {
                audio.end(); // waits for the open, then ends what it opened
                EXPECT_TRUE(device.fate.ended);
                EXPECT_TRUE(device.fate.destroyed);
                EXPECT_EQ(audio.playEffect("late.wav", false), 0u); // the ended stand-in
                EXPECT_FALSE(audio.adoptOpened());
            }
        } // the destructor waits for an open still running and frees what it opened
        letGo.join();
        EXPECT_TRUE(device.opened) << viaEnd;
        EXPECT_TRUE(device.fate.destroyed) << viaEnd;
        EXPECT_FALSE(device.fate.musicPlayed) << viaEnd << ": nothing was switched to it";
    }
}

TEST(DeferredAudioEngineTest, FinishingTheOpenSwitchesAndAnotherOpenIsIgnored) {
    DeferredAudioEngine audio;
    audio.playBackgroundMusic("song.wav", false);
    auto first = std::make_unique<RecordingAudioEngine>();
    RecordingAudioEngine* rec = first.get();
    std::atomic<int> opens{0};
    // This opener gives its device away, so it can run only once. It refers to locals declared
    // after audio, which is why the open must be over before the test returns.
    audio.openInBackground([&]() -> std::unique_ptr<AudioEngine> {
        ++opens;
        return std::move(first);
    });
    audio.openInBackground([&]() -> std::unique_ptr<AudioEngine> {
        ++opens;
        return std::make_unique<RecordingAudioEngine>();
    }); // while the first runs
    // Waits for the running open and then switches, so no done callback is needed here.
    audio.finishOpening();
    EXPECT_EQ(&audio.backend(), rec);
    EXPECT_TRUE(rec->isBackgroundMusicPlaying());
    audio.openInBackground([&]() -> std::unique_ptr<AudioEngine> {
        ++opens;
        return std::make_unique<RecordingAudioEngine>();
    }); // after the switch
    audio.finishOpening();
    // Only the first opener may have run: the second came during its open, the third after the
    // switch.
    EXPECT_EQ(opens.load(), 1);
    EXPECT_EQ(&audio.backend(), rec);
}

} // namespace
