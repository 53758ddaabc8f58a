// brivanta-tool speech bench: the spoken questions on the game screen, against their goals, with the
// baseline measured in the same run. Questions of the bank are put on show one after another with the
// option off, then on; each is given 2 s of frames paced at 60 Hz, drawn off screen, as the game's
// loop does; a frame's cost is the main thread's CPU time for it. Reported: the time from the question's appearance to its voice starting (goal 300 ms),
// and the p99 and longest frame with the voice on and off as parts of the 16.7 ms budget (goal 0.25),
// leaving out the frame the question arrives in and is first drawn (the same with the voice on or off;
// shown apart).
// --sdl plays into SDL_mixer (on SDL_AUDIODRIVER's device; dummy for a machine without sound) instead
// of the recording backend; --trace lists the slowest frames with the work done in each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "app/support/GameRuntime.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/FrameStats.h"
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
#include "foundation/Common.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/SceneManager.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/GameScene.h"

namespace {

using FrameStats::BUDGET_MS;

// The events posted on the bus since the last take(), for the trace: what the game did in a frame.
class EventTrail : public EventManager::EventHandlerIF {
public:
    EventTrail() {
        for (int e = 0; e < Common::EVENT_COUNT; ++e) EventManager::getInstance()->addHandler(static_cast<Common::Event>(e), this);
    }
    ~EventTrail() override {
        for (int e = 0; e < Common::EVENT_COUNT; ++e)
            EventManager::getInstance()->removeHandler(static_cast<Common::Event>(e), this);
    }
    void handle(Common::Event event, std::map<std::string, const void*>&) override {
        names_ += names_.empty() ? " " : ", ";
        names_ += Common::eventName(event);
    }
    std::string take() { return std::exchange(names_, std::string()); }

private:
    std::string names_;
};

struct Run {
    FrameStats::Recorder frames; // the frames after the one that builds the question view
    FrameStats::Recorder build;  // the frame that builds it (the question's arrival and its first draw)
    std::vector<double> latencyMs; // per question, when the voice started
    size_t unstarted = 0;
};

// Shows each question for `frames` frames paced at 60 Hz, as the game's loop does: the question
// arrives during a frame and the frame draws it. A frame's cost is the main thread's CPU time for it.
Run play(const std::vector<QuizManager::QuizQuestion*>& questions, int frames, OffscreenTarget& target,
         SpeechReader& reader, bool speak) {
    Run run;
    EventTrail trail;
    AccessOptions::setSpeakQuestions(speak);
    Director* d = Director::getInstance();
    d->setRenderer(target.renderer());
    int index = 0;
    for (QuizManager::QuizQuestion* q : questions) {
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            FrameStats::Recorder& into = i == 0 ? run.build : run.frames;
            into.begin();
            if (i == 0) {
                std::map<std::string, const void*> payload = {{"name", "Ana"}, {"question", q}};
                EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
            }
            d->tick(1.0f / 60); // draws into the target
            into.end("question " + std::to_string(index) + ", frame " + std::to_string(i) + trail.take());
            const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (spent < BUDGET_MS) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(BUDGET_MS - spent));
        }
        if (speak) {
            if (reader.lastStartLatency() >= 0)
                run.latencyMs.push_back(reader.lastStartLatency() * 1000);
            else
                ++run.unstarted;
        }
        reader.stop();
        ++index;
    }
    return run;
}

int runSpeech(const ToolArgs& args) {
    if (args.empty() || args[0] != "bench") {
        std::fprintf(stderr, "usage: brivanta-tool speech bench [--questions N] [--sdl] [--trace] [--assets DIR]\n");
        return 2;
    }
    int count = 12;
    std::string v;
    if (toolFlag(args, "--questions", v)) count = std::clamp(std::atoi(v.c_str()), 1, 200);
    const bool sdl = toolHas(args, "--sdl");
    const bool trace = toolHas(args, "--trace");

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
        play({questions.front()}, 30, target, reader, true);
        play(questions, 10, target, reader, false);
        reader.resetLongestPoll();
        const Run off = play(questions, 120, target, reader, false);
        const Run on = play(questions, 120, target, reader, true);
        if (reader.unavailable()) {
            std::printf("speech bench: no speech data installed (espeak-ng-data); nothing to measure\n");
            status = 1;
        } else {
            const FrameStats::Summary offFrames = off.frames.summary(), onFrames = on.frames.summary();
            const FrameStats::Summary offBuild = off.build.summary(), onBuild = on.build.summary();
            const double latMax = on.latencyMs.empty() ? 0 : *std::max_element(on.latencyMs.begin(), on.latencyMs.end());
            std::printf("backend: %s; %zu questions, 120 frames each, 1280x720 off screen\n", backend->backendName(),
                        questions.size());
            std::printf("voice start after the question appears: median %.1f ms, longest %.1f ms (goal 300 ms: %.2f of it)%s\n",
                        BenchPaired::median(on.latencyMs), latMax, latMax / 300.0,
                        on.unstarted ? " — some questions never started" : "");
            std::printf("frames, voice off: %s\n", FrameStats::describe(offFrames).c_str());
            std::printf("frames, voice on:  %s (goal: longest 0.25)\n", FrameStats::describe(onFrames).c_str());
            std::printf("the voice's own cost on the main thread (handing the samples over): longest %.3f ms = %.4f of the budget\n",
                        reader.longestPollMs(), FrameStats::ofBudget(reader.longestPollMs()));
            std::printf("the frame the question arrives in and is first drawn (not counted above): longest %.2f ms off "
                        "(%.3f of the budget), %.2f ms on (%.3f)\n",
                        offBuild.longest, FrameStats::ofBudget(offBuild.longest), onBuild.longest,
                        FrameStats::ofBudget(onBuild.longest));
            if (trace) {
                off.frames.printSlowest("voice off", 8);
                on.frames.printSlowest("voice on", 8);
                on.build.printSlowest("the question's arrival, voice on", 4);
            }
            if (latMax > 300 || FrameStats::ofBudget(reader.longestPollMs()) > 0.25 || on.unstarted) status = 1;
        }
        SpeechReader::setSharedForTests(nullptr);
        d->reset();
    }
    setTextRasterizer(nullptr);
    std::filesystem::remove_all(scratch, ec);
    return status;
}

static ToolCommand cmd("speech", "measure the spoken questions: speech bench [--questions N] [--sdl] [--trace]", &runSpeech);

} // namespace
