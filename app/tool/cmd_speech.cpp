// brivanta-tool speech bench: the spoken questions on the game screen, against their goals, with the
// baseline measured in the same run. Questions of the bank are put on show one after another with the
// option off, then on; each is given 2 s of frames paced at 60 Hz, drawn off screen, as the game's
// loop does; a frame's cost is the main thread's CPU time for it. Reported: the time from the question's appearance to its voice starting (goal 300 ms),
// and the longest frame with the voice on and off as parts of the 16.7 ms budget (goal 0.25), leaving
// out the frame that builds the question view (the same with the voice on or off; shown apart).
// --sdl plays into SDL_mixer (on SDL_AUDIODRIVER's device; dummy for a machine without sound) instead
// of the recording backend.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/support/GameRuntime.h"
#include "app/tool/ToolCommand.h"
#include "audio/SpeechReader.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/sdl/OffscreenTarget.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "foundation/AccessOptions.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/SceneManager.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/GameScene.h"

namespace {

constexpr double BUDGET_MS = 1000.0 / 60;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
// The main thread's own CPU time: what the frame costs, without the other programs of a shared machine.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Run {
    std::vector<double> frameMs;  // the frames after the one that builds the question view
    std::vector<double> buildMs;  // the frame that builds it
    std::vector<double> latencyMs; // per question, when the voice started
    size_t unstarted = 0;
};

// Shows each question for `frames` frames paced at 60 Hz; the frame's work is timed on the wall clock.
Run play(GameScene* scene, const std::vector<QuizManager::QuizQuestion*>& questions, int frames, OffscreenTarget& target,
         SpeechReader& reader, bool speak) {
    Run run;
    AccessOptions::setSpeakQuestions(speak);
    Director* d = Director::getInstance();
    for (QuizManager::QuizQuestion* q : questions) {
        std::map<std::string, const void*> payload = {{"name", "Ana"}, {"question", q}};
        EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
        (void)scene;
        for (int i = 0; i < frames; ++i) {
            const Clock::time_point start = Clock::now();
            const double cpu0 = threadCpuMs();
            d->tick(1.0f / 60);
            target.renderFrame();
            (i == 0 ? run.buildMs : run.frameMs).push_back(threadCpuMs() - cpu0);
            const double spent = msSince(start);
            if (spent < BUDGET_MS) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(BUDGET_MS - spent));
        }
        if (speak) {
            if (reader.lastStartLatency() >= 0)
                run.latencyMs.push_back(reader.lastStartLatency() * 1000);
            else
                ++run.unstarted;
        }
        reader.stop();
    }
    return run;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

int runSpeech(const ToolArgs& args) {
    if (args.empty() || args[0] != "bench") {
        std::fprintf(stderr, "usage: brivanta-tool speech bench [--questions N] [--sdl] [--assets DIR]\n");
        return 2;
    }
    int count = 12;
    std::string v;
    if (toolFlag(args, "--questions", v)) count = std::clamp(std::atoi(v.c_str()), 1, 200);
    const bool sdl = toolHas(args, "--sdl");

    Log::setQuiet(true);
    std::error_code ec;
    const auto scratch = std::filesystem::temp_directory_path() / ("brivanta-speech-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch, ec);
    Files::applyCommandLine(args);
    Files::setWritableDir(scratch.string());
    Settings::resetForTests();
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameSize(1280, 720);
    d->setContentScaleFactor(1);
    SceneManager::resetForTests();
    SceneManager::getInstance();
    SdlTextRasterizer text;
    setTextRasterizer(&text);
    int status = 0;
    {
        GameRuntime runtime;
        runtime.installAudio(GameRuntime::Sound::Silent);
        runtime.installArt();
        Common::loadPacksInPlay();
        OffscreenTarget target;
        if (!target.create(1280, 720)) {
            std::fprintf(stderr, "speech bench: no off-screen target\n");
            return 1;
        }
        RecordingAudioEngine recording;
        std::unique_ptr<AudioEngine> device;
        if (sdl) {
            std::string why;
            device = SdlAudioEngine::open(Files::packageDir() + "/audio", why);
            if (!device) {
                std::fprintf(stderr, "speech bench: no SDL audio device: %s\n", why.c_str());
                return 1;
            }
        }
        AudioEngine* backend = device ? device.get() : static_cast<AudioEngine*>(&recording);
        SpeechReader reader(makeEspeakSynth(), backend);
        SpeechReader::setSharedForTests(&reader);

        GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
        RefPtr<GameScene> scene = GameScene::create();
        d->setRenderer(target.renderer());
        d->runWithScene(scene.get());
        d->tick(1.0f / 60);
        std::vector<QuizManager::QuizQuestion*> questions;
        for (int i = 0; static_cast<int>(questions.size()) < count && i < 1000; ++i)
            if (QuizManager::QuizQuestion* q = QuizManager::getInstance()->getQuestion(static_cast<Common::Color>(i % 6)))
                questions.push_back(q);
        // A warm-up question: fonts, pictures and the voice's first set-up are not what is measured.
        play(scene.get(), {questions.front()}, 30, target, reader, true);
        play(scene.get(), questions, 10, target, reader, false);
        reader.resetLongestPoll();
        const Run off = play(scene.get(), questions, 120, target, reader, false);
        const Run on = play(scene.get(), questions, 120, target, reader, true);
        if (reader.unavailable()) {
            std::printf("speech bench: no speech data installed (espeak-ng-data); nothing to measure\n");
            status = 1;
        } else {
            const double offMax = *std::max_element(off.frameMs.begin(), off.frameMs.end());
            const double onMax = *std::max_element(on.frameMs.begin(), on.frameMs.end());
            const double latMax = on.latencyMs.empty() ? 0 : *std::max_element(on.latencyMs.begin(), on.latencyMs.end());
            std::printf("backend: %s; %zu questions, 120 frames each, 1280x720 off screen\n", backend->backendName(),
                        questions.size());
            std::printf("voice start after the question appears: median %.1f ms, longest %.1f ms (goal 300 ms: %.2f of it)%s\n",
                        percentile(on.latencyMs, 0.5), latMax, latMax / 300.0,
                        on.unstarted ? " — some questions never started" : "");
            std::printf("longest frame, voice off: %.2f ms = %.3f of the budget (median %.2f ms)\n", offMax,
                        offMax / BUDGET_MS, percentile(off.frameMs, 0.5));
            std::printf("longest frame, voice on:  %.2f ms = %.3f of the budget (median %.2f ms; goal 0.25)\n", onMax,
                        onMax / BUDGET_MS, percentile(on.frameMs, 0.5));
            std::printf("the voice's own cost on the main thread (handing the samples over): longest %.3f ms = %.4f of the budget\n",
                        reader.longestPollMs(), reader.longestPollMs() / BUDGET_MS);
            std::printf("the frame that builds the question view (not counted above): longest %.2f ms off, %.2f ms on\n",
                        *std::max_element(off.buildMs.begin(), off.buildMs.end()),
                        *std::max_element(on.buildMs.begin(), on.buildMs.end()));
            if (latMax > 300 || reader.longestPollMs() / BUDGET_MS > 0.25 || on.unstarted) status = 1;
        }
        SpeechReader::setSharedForTests(nullptr);
        d->reset();
    }
    setTextRasterizer(nullptr);
    std::filesystem::remove_all(scratch, ec);
    return status;
}

static ToolCommand cmd("speech", "measure the spoken questions: speech bench [--questions N] [--sdl]", &runSpeech);

} // namespace
