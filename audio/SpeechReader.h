#pragma once
// Questions read aloud: the text is synthesised on a worker thread of its own (the frame never waits
// for it) and each finished part (the question, then each answer) is handed to the audio engine as an
// effect, one after the other. A new text or stop() drops whatever was pending or playing. When the
// synthesiser has no speech data the reader says so once in the log and stays silent.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AudioEngine;

// A text-to-speech synthesiser, used from the reader's worker thread only.
class SpeechSynth {
public:
    virtual ~SpeechSynth() = default;
    // Prepares the voice ("es", "es-419"); false with the reason when there is no speech data or no
    // such voice.
    virtual bool open(const std::string& voice, std::string& why) = 0;
    // Mono 16-bit samples of the text at `rate`. `keepGoing` is asked between chunks; false stops early.
    virtual bool synthesize(const std::string& text, std::vector<int16_t>& samples, int& rate,
                            const std::function<bool()>& keepGoing) = 0;
};

// libespeak-ng; an empty dataPath uses the installed espeak-ng-data.
std::unique_ptr<SpeechSynth> makeEspeakSynth(const std::string& dataPath = "");

class SpeechReader {
public:
    using Clock = std::chrono::steady_clock;
    // The effect name the parts play under (each replaces the previous).
    static constexpr const char* EFFECT_NAME = "voz_pregunta";

    // The reader owns the synthesiser; the engine is borrowed (null: the shared audio engine at each call).
    explicit SpeechReader(std::unique_ptr<SpeechSynth> synth, AudioEngine* engine = nullptr);
    // Stops the worker (a synthesis under way is abandoned at its next chunk).
    ~SpeechReader();
    SpeechReader(const SpeechReader&) = delete;
    SpeechReader& operator=(const SpeechReader&) = delete;

    // The process's reader, on libespeak-ng; created on first use. Main thread.
    static SpeechReader* shared();
    // Replaces the shared reader (tests); the caller keeps ownership; null restores the default.
    static void setSharedForTests(SpeechReader* reader);

    // Main thread. Reads the parts in order in the voice, dropping what was read before.
    void speak(const std::vector<std::string>& parts, const std::string& voice);
    // Main thread. Stops the part playing and drops the rest. Idle calls do nothing.
    void stop();
    // Main thread, every frame: starts the next synthesised part when the previous one has had its time.
    void poll();

    // True once the synthesiser failed to open a voice for lack of speech data: nothing will be read.
    bool unavailable() const;
    // True while parts are pending, being synthesised or playing.
    bool busy() const;
    // The effect id of the part playing, 0 when none.
    unsigned int playingId() const { return playingId_; }
    // Seconds from the last speak() to its first part starting; negative until it started.
    double lastStartLatency() const { return lastLatency_; }
    // The longest a poll() took (the hand-over of samples to the audio engine), in milliseconds: the
    // voice's own cost on the main thread.
    double longestPollMs() const { return longestPollMs_; }
    void resetLongestPoll() { longestPollMs_ = 0; }
    // Waits (tests) until the worker has nothing left to synthesise, at most `seconds`.
    bool waitForWorker(double seconds);

private:
    struct Part {
        uint64_t generation;
        std::vector<int16_t> samples;
        int rate;
    };
    void work();
    // Linear resampling to the device's rate, on the worker, so the engine has nothing to convert.
    static void resample(std::vector<int16_t>& samples, int from, int to);
    AudioEngine& engine() const;

    std::unique_ptr<SpeechSynth> synth_;
    AudioEngine* engine_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    struct Text {
        uint64_t generation;
        std::string text;
        int deviceRate; // 0: as synthesised
    };
    std::deque<Text> texts_; // to synthesise
    std::string voice_;
    std::string openVoice_;                               // the voice the synthesiser has open (worker)
    std::deque<Part> ready_;                              // synthesised, waiting to play
    uint64_t generation_ = 0;
    bool working_ = false;
    bool quit_ = false;
    bool unavailable_ = false;
    std::thread worker_;

    // Main thread only.
    unsigned int playingId_ = 0;
    Clock::time_point playingEnds_{};
    Clock::time_point spokenAt_{};
    bool started_ = false;
    double lastLatency_ = -1;
    double longestPollMs_ = 0;
};
