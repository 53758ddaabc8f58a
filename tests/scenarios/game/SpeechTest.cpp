// Questions read aloud on the game screen, with libespeak-ng into the recording backend: off by
// default; with the option on the cue starts after the question appears and stops when the player
// answers, when the clock runs out and when the game is paused; the answer clock is the same.
#include "GameFixture.h"

#include <thread>

#include "audio/SpeechReader.h"
#include "foundation/AccessOptions.h"

namespace {
class SpeechScreenTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        reader = std::make_unique<SpeechReader>(makeEspeakSynth(), &audio);
        SpeechReader::setSharedForTests(reader.get());
        std::string why;
        if (!makeEspeakSynth()->open("es", why)) GTEST_SKIP() << "espeak-ng-data is not installed: " << why;
    }
    void TearDown() override {
        dropScene();
        SpeechReader::setSharedForTests(nullptr);
        reader.reset();
        GameScreenTest::TearDown();
    }
    // The frames the synthesis takes in real time, as the game's loop would run them.
    unsigned int waitForCue() {
        for (int i = 0; i < 300; ++i) {
            if (unsigned int id = reader->playingId()) return id;
            reader->waitForWorker(0.05);
            tick();
        }
        return 0;
    }
    size_t cues() const {
        size_t n = 0;
        for (const auto& c : audio.calls()) n += c.op == "playEffectSamples";
        return n;
    }
    std::unique_ptr<SpeechReader> reader;
};
} // namespace

TEST_F(SpeechScreenTest, OffByDefault) {
    EXPECT_FALSE(AccessOptions::speakQuestions());
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    reader->waitForWorker(1);
    tick(30);
    EXPECT_EQ(cues(), 0u);
}

TEST_F(SpeechScreenTest, TheCueStopsWhenThePlayerAnswers) {
    AccessOptions::setSpeakQuestions(true);
    AccessOptions::setVoice(AccessOptions::VOICE_LATIN_AMERICA);
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const unsigned int id = waitForCue();
    ASSERT_NE(id, 0u);
    EXPECT_LT(reader->lastStartLatency(), 5.0);
    EXPECT_EQ(audio.effectState(id), RecordingAudioEngine::EffectState::Playing);
    press(GameKey::Digit, 1);
    EXPECT_EQ(audio.effectState(id), RecordingAudioEngine::EffectState::Stopped);
    EXPECT_EQ(reader->playingId(), 0u);
    const size_t after = cues();
    reader->waitForWorker(2);
    tick(60);
    EXPECT_EQ(cues(), after) << "no answer is read after the player answered";
}

TEST_F(SpeechScreenTest, TheCueStopsOnTheTimeOutAndThePauseAndTheClockIsUnchanged) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    humanActs = false;
    const uint64_t shownSilent = lastFrame(Common::EVENT_QUESTION_SHOWN);
    tick(31 * 60);
    ASSERT_EQ(events->count(Common::EVENT_ANSWER_TIMEOUT), 1u);
    const uint64_t silentClock = lastFrame(Common::EVENT_ANSWER_TIMEOUT) - shownSilent;
    dropScene();

    freshWorld();
    reader = std::make_unique<SpeechReader>(makeEspeakSynth(), &audio);
    SpeechReader::setSharedForTests(reader.get());
    AccessOptions::setSpeakQuestions(true);
    humanActs = true;
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    humanActs = false;
    const uint64_t shown = lastFrame(Common::EVENT_QUESTION_SHOWN);
    unsigned int id = waitForCue();
    ASSERT_NE(id, 0u);
    while (events->count(Common::EVENT_ANSWER_TIMEOUT) == 0 && frame() < shown + 40 * 60) tick();
    EXPECT_EQ(lastFrame(Common::EVENT_ANSWER_TIMEOUT) - shown, silentClock) << "the clock does not wait for the voice";
    EXPECT_EQ(reader->playingId(), 0u);
    EXPECT_FALSE(reader->busy());

    // The next question of Ana's, paused while it is read.
    humanActs = true;
    ASSERT_TRUE(playUntil([&] { return quiz() && quiz()->getSpeaker() && quiz()->getSpeaker()->isReading(); }));
    id = waitForCue();
    ASSERT_NE(id, 0u);
    press(GameKey::Pause);
    EXPECT_EQ(audio.effectState(id), RecordingAudioEngine::EffectState::Stopped);
    EXPECT_FALSE(reader->busy());
}
