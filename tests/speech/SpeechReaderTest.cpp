// The speech reader off the main thread: parts play in order as effects, stop() and a new text drop
// what was pending, a synthesiser without speech data is reported once and the reader stays silent;
// and libespeak-ng's Spanish voices as installed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/SpeechReader.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Log.h"

namespace {

// Samples whose count encodes the text's length, made in `delay`.
class FakeSynth : public SpeechSynth {
public:
    // The counter is a reference because the reader takes ownership of the synth; the test can
    // still read it, and must declare it before the reader so that it outlives it.
    FakeSynth(std::atomic<int>& opens, bool works, std::chrono::milliseconds delay)
        : opens_(opens), works_(works), delay_(delay) {}
    bool open(const std::string& voice, std::string& why) override {
        // Failed attempts count too, which lets a test show that a voice that did not open is not
        // tried again.
        ++opens_;
        lastVoice = voice;
        if (!works_) why = "no speech data";
        return works_;
    }
    bool synthesize(const std::string& text, std::vector<int16_t>& samples, int& rate,
                    const std::function<bool()>& keepGoing) override {
        std::this_thread::sleep_for(delay_);
        samples.assign(text.size() * 10, 1);
        rate = 1000; // a text of n bytes lasts n / 100 seconds
        // Asked only after the samples are filled in, so a cancelled synthesis returns false with
        // a full buffer.
        return keepGoing();
    }
    std::string lastVoice;

private:
    std::atomic<int>& opens_;
    bool works_;
    std::chrono::milliseconds delay_;
};

// Copies the matching calls in the order they were recorded, so a result stays valid while the
// engine records more.
std::vector<RecordingAudioEngine::Call> callsOf(const RecordingAudioEngine& audio, const std::string& op) {
    std::vector<RecordingAudioEngine::Call> out;
    for (const auto& c : audio.calls())
        if (c.op == op) out.push_back(c);
    return out;
}

// Polls like the frame loop until `done` or the time is up.
bool pollUntil(SpeechReader& reader, const std::function<bool()>& done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Polls before testing, so `done` sees what this round started. A `done` that is always
        // false turns the call into a fixed wait during which the reader keeps being polled.
        reader.poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(SpeechReader, PartsPlayInOrderAndStopDropsTheRest) {
    RecordingAudioEngine audio;
    std::atomic<int> opens{0};
    SpeechReader reader(std::make_unique<FakeSynth>(opens, true, std::chrono::milliseconds(5)), &audio);
    reader.speak({"¿Capital de Francia?", "Uno: París.", "Dos: Roma."}, "es");
    // An ASSERT, because the indexing below needs the plays to exist.
    ASSERT_TRUE(pollUntil(reader, [&] { return callsOf(audio, "playEffectSamples").size() == 3; }));
    auto plays = callsOf(audio, "playEffectSamples");
    // Lengths count UTF-8 bytes: the question has 19 one-byte characters and a two-byte "¿", so 21
    // bytes give 210 samples, 0.21 s at 1000 Hz.
    EXPECT_NEAR(plays[0].value, 0.21f, 0.01f) << "the question first";
    EXPECT_NEAR(plays[1].value, 0.12f, 0.01f);
    EXPECT_GE(reader.lastStartLatency(), 0.0);
    EXPECT_EQ(opens.load(), 1) << "the voice is opened once";

    // A new text drops the old one at once; stop() stops the part playing and the rest never plays.
    reader.speak({"Pregunta larga de prueba con muchas palabras", "Uno: sí.", "Dos: no."}, "es");
    // The count includes the three earlier plays, so 4 means the new question has started and its
    // two answers have not.
    ASSERT_TRUE(pollUntil(reader, [&] { return callsOf(audio, "playEffectSamples").size() == 4; }));
    // Taken before stop(), so the engine can be asked afterwards about the effect that was
    // playing.
    const unsigned int playing = reader.playingId();
    ASSERT_NE(playing, 0u);
    reader.stop();
    EXPECT_EQ(audio.effectState(playing), RecordingAudioEngine::EffectState::Stopped);
    ASSERT_TRUE(reader.waitForWorker(5));
    // Longer than the whole text would last: 0.44 + 0.09 + 0.08 = 0.61 s, so a part that survived
    // stop() would have shown up as a fifth play.
    pollUntil(reader, [] { return false; }, 0.8);
    EXPECT_EQ(callsOf(audio, "playEffectSamples").size(), 4u) << "nothing after stop()";
    EXPECT_FALSE(reader.busy());

    // Stopped before the synthesis is done: nothing plays later.
    reader.speak({"Otra pregunta"}, "es-419");
    reader.stop();
    ASSERT_TRUE(reader.waitForWorker(5));
    pollUntil(reader, [] { return false; }, 0.2);
    EXPECT_EQ(callsOf(audio, "playEffectSamples").size(), 4u);
}

TEST(SpeechReader, WithoutSpeechDataItSaysSoOnceAndStaysSilent) {
    Log::Capture log;
    RecordingAudioEngine audio;
    std::atomic<int> opens{0};
    SpeechReader reader(std::make_unique<FakeSynth>(opens, false, std::chrono::milliseconds(0)), &audio);
    // Three texts against one failing synth: the single log entry and the single open below cover
    // all the rounds.
    for (int i = 0; i < 3; ++i) {
        reader.speak({"¿Pregunta?", "Uno: a."}, "es");
        ASSERT_TRUE(reader.waitForWorker(5));
        reader.poll();
    }
    EXPECT_TRUE(reader.unavailable());
    EXPECT_EQ(log.count("cannot be read aloud"), 1u);
    EXPECT_EQ(opens.load(), 1);
    EXPECT_TRUE(callsOf(audio, "playEffectSamples").empty());
}

TEST(EspeakSynth, SpeaksBothSpanishVoicesAndKnowsWhenItHasNoData) {
    std::vector<int16_t> samples;
    int rate = 0;
    auto always = [] { return true; };
    {
        auto synth = makeEspeakSynth();
        std::string why;
        // The skip leaves the whole test, so the check with an empty data directory further down
        // does not run either.
        if (!synth->open("es", why)) GTEST_SKIP() << "espeak-ng-data is not installed: " << why;
        ASSERT_TRUE(synth->synthesize("¿Cuál es la capital de Francia?", samples, rate, always));
        EXPECT_GT(rate, 0);
        // `rate` samples make one second, so half of it is the bound for half a second.
        EXPECT_GT(samples.size(), static_cast<size_t>(rate) / 2) << "more than half a second of speech";
        ASSERT_TRUE(synth->open("es-419", why)) << why;
        std::vector<int16_t> latin;
        ASSERT_TRUE(synth->synthesize("¿Cuál es la capital de Francia?", latin, rate, always));
        EXPECT_NE(latin, samples) << "a voice of its own";
        std::vector<int16_t> cut;
        int calls = 0;
        // The callback agrees once and refuses from its second call on. This sentence is longer
        // than the question above, so a smaller sample count must come from the cut. The return
        // value is left out of the check.
        synth->synthesize("Una frase larga que se corta en cuanto empieza, sin llegar al final de nada.", cut, rate,
                          [&calls] { return ++calls < 2; });
        EXPECT_LT(cut.size(), samples.size()) << "abandoned early";
        EXPECT_FALSE(synth->open("xx-nada", why));
    }
    // An explicit path to an empty directory gives the missing-data case even where the speech
    // data is installed.
    auto empty = std::filesystem::temp_directory_path() / "brivanta-no-speech-data";
    std::filesystem::create_directories(empty);
    auto none = makeEspeakSynth(empty.string());
    std::string why;
    EXPECT_FALSE(none->open("es", why));
    EXPECT_NE(why.find("no speech data"), std::string::npos) << why;
}

} // namespace
