/*
 * Speech is made by a producer and a consumer. speak() queues texts, the worker loop in work()
 * turns each into samples at the device's rate, and poll() on the main thread hands the finished
 * parts to the audio engine one at a time. One mutex guards both queues and the flags the threads
 * share. A generation number, raised by stop(), marks older work as stale, so nothing waits for a
 * running synthesis to be cancelled.
 */
#include "audio/SpeechReader.h"

#include <algorithm>

#include "engine/audio/AudioEngine.h"
#include "engine/platform/Log.h"

namespace {
SpeechReader* g_override = nullptr;
// A short breath between the question and each answer.
constexpr double GAP_SECONDS = 0.25;
} // namespace

SpeechReader::SpeechReader(std::unique_ptr<SpeechSynth> synth, AudioEngine* engine)
    : synth_(std::move(synth)), engine_(engine) {
    // Started in the body, when every member has its initial value, because work() reads them at
    // once.
    worker_ = std::thread([this] { work(); });
}

SpeechReader::~SpeechReader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        // Raising the generation with quit_ makes keepGoing() false, so join() waits only until
        // the synthesiser next asks.
        ++generation_;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

SpeechReader* SpeechReader::shared() {
    if (g_override) return g_override;
    static SpeechReader reader(makeEspeakSynth());
    return &reader;
}

void SpeechReader::setSharedForTests(SpeechReader* reader) { g_override = reader; }

AudioEngine& SpeechReader::engine() const { return engine_ ? *engine_ : sharedAudioEngine(); }

void SpeechReader::speak(const std::vector<std::string>& parts, const std::string& voice) {
    // Called before the lock is taken: stop() locks the same non-recursive mutex. The texts queued
    // below carry the generation it has just raised.
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (unavailable_) return;
        voice_ = voice;
        const int rate = engine().deviceSampleRate();
        for (const auto& p : parts)
            if (!p.empty()) texts_.push_back(Text{generation_, p, rate});
    }
    spokenAt_ = Clock::now();
    started_ = false;
    lastLatency_ = -1;
    wake_.notify_all();
}

void SpeechReader::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_; // what the worker is making now is dropped when done
        texts_.clear();
        ready_.clear();
    }
    if (playingId_) engine().stopEffect(playingId_);
    playingId_ = 0;
}

void SpeechReader::poll() {
    const Clock::time_point now = Clock::now();
    // The destructor does the timing, so early returns are measured too.
    struct Timed {
        Clock::time_point start;
        double& longest;
        ~Timed() { longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count()); }
    } timed{now, longestPollMs_};
    if (playingId_ && now < playingEnds_) return;
    Part part;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!ready_.empty() && ready_.front().generation != generation_) ready_.pop_front();
        if (ready_.empty()) {
            if (playingId_ && now >= playingEnds_) playingId_ = 0;
            return;
        }
        part = std::move(ready_.front());
        ready_.pop_front();
    }
    playingId_ = engine().playEffectSamples(EFFECT_NAME, part.samples.data(), part.samples.size(), part.rate);
    const double seconds = static_cast<double>(part.samples.size()) / part.rate + GAP_SECONDS;
    // 22050 samples at 22050 Hz last 1 s, so the next part may start 1.25 s from now.
    playingEnds_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (!started_) {
        started_ = true;
        lastLatency_ = std::chrono::duration<double>(now - spokenAt_).count();
    }
}

bool SpeechReader::unavailable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return unavailable_;
}

bool SpeechReader::busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return working_ || !texts_.empty() || !ready_.empty() || playingId_ != 0;
}

bool SpeechReader::waitForWorker(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Finished parts may still be waiting for poll(); a timeout gives false.
    return idle_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !working_ && texts_.empty(); });
}

void SpeechReader::resample(std::vector<int16_t>& samples, int from, int to) {
    if (samples.empty() || from <= 0 || to <= 0) return;
    const size_t count = static_cast<size_t>(static_cast<double>(samples.size()) * to / from);
    std::vector<int16_t> out(count);
    const double step = static_cast<double>(from) / to;
    for (size_t i = 0; i < count; ++i) {
        const double at = static_cast<double>(i) * step;
        const size_t k = static_cast<size_t>(at);
        const double f = at - static_cast<double>(k);
        // Going from 22050 to 44100, {0, 100, 200} has step 0.5 and becomes {0, 50, 100, 150, 200,
        // 200}: the clamped index repeats the last sample instead of reading past the end.
        const double a = samples[std::min(k, samples.size() - 1)], b = samples[std::min(k + 1, samples.size() - 1)];
        out[i] = static_cast<int16_t>(a + (b - a) * f);
    }
    samples.swap(out);
}

void SpeechReader::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !texts_.empty(); });
        if (quit_) return;
        const Text job = texts_.front();
        texts_.pop_front();
        const uint64_t generation = job.generation;
        const std::string& text = job.text;
        const std::string voice = voice_;
        working_ = true;
        // Synthesis runs unlocked, so the main thread can go on queueing and stopping; keepGoing()
        // also takes this mutex and would deadlock otherwise.
        lock.unlock();

        bool ok = true;
        std::string why;
        if (voice != openVoice_) {
            ok = synth_ && synth_->open(voice, why);
            // Left empty after a failed open, which the check after synthesis takes as the sign to
            // give up.
            openVoice_ = ok ? voice : std::string();
        }
        Part part{generation, {}, 0};
        auto keepGoing = [this, generation] {
            std::lock_guard<std::mutex> l(mutex_);
            return !quit_ && generation == generation_;
        };
        if (ok) ok = synth_->synthesize(text, part.samples, part.rate, keepGoing);
        if (ok && job.deviceRate > 0 && part.rate > 0 && job.deviceRate != part.rate) {
            resample(part.samples, part.rate, job.deviceRate);
            part.rate = job.deviceRate;
        }

        lock.lock();
        working_ = false;
        if (!openVoice_.size() && !unavailable_) {
            unavailable_ = true;
            texts_.clear();
            Log::print("Speech: questions cannot be read aloud (%s); the option stays off", why.c_str());
        } else if (ok && generation == generation_ && !part.samples.empty() && part.rate > 0) {
            ready_.push_back(std::move(part));
        }
        if (texts_.empty()) idle_.notify_all();
    }
}
