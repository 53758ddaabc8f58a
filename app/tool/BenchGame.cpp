// brivanta-tool bench game: CPU per frame of the game screen at its busiest (the die rolling, a pin
// hopping, six tokens with stars, the coin spinning) on the software renderer, against the 60 Hz
// budget and as a ratio to the same quads drawn with plain SDL calls right after each frame, with the
// textures and text renders of steady frames; and the time to build the screen cold
// (every picture rasterised) and again (pictures cached), as ratios of their targets. --trace lists
// the slowest frames with the work done in each.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/support/GameRuntime.h"
#include "app/tool/BenchGame.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/FrameStats.h"
#include "app/tool/PlainSdlFrame.h"
#include "audio/AudioManager.h"
#include "engine/core/Director.h"
#include "engine/core/EngineStats.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/sdl/OffscreenTarget.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "foundation/AppLifecycle.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "questions/PacksInPlay.h"
#include "screens/game/GameScene.h"

namespace {

using FrameStats::BUDGET_MS;
constexpr double MEDIAN_TARGET = 0.15, P99_TARGET = 0.25;
constexpr double RATIO_TARGET = 1.15; // engine frame / the same quads drawn with plain SDL calls
constexpr double COLD_TARGET_MS = 300, WARM_TARGET_MS = 50;
const char* const NAMES[] = {"Ana", "Culto", "Caro", "Dani", "Eva", "Fede"};

using BenchPaired::threadCpuMs;
using BenchPaired::wallMs;

void post(Common::Event e, std::map<std::string, const void*> payload) { EventManager::getInstance()->notify(e, payload); }

// A six-player game on screen: the players announced on several squares, each with stars.
GameScene* buildGame() {
    GameSetup::resetToLoadValues();
    GameSetup::isMultiPlayer = true;
    RefPtr<GameScene> scene = GameScene::create();
    if (!scene) return nullptr;
    Director::getInstance()->runWithScene(scene.get());
    const unsigned int squares[] = {11, 14, 20, 20, 33, 40};
    for (int i = 0; i < 6; ++i) {
        const Common::Color color = static_cast<Common::Color>(i);
        const bool npc = i % 2 == 1;
        const float level = 0.6f;
        std::map<std::string, const void*> payload = {{"name", NAMES[i]}, {"color", &color}, {"position", &squares[i]},
                                                      {"npc", &npc},       {"npcLevel", &level}, {"hasPlayed", nullptr}};
        post(Common::EVENT_PLAYER_ADDED, payload);
        for (int c = 0; c <= i % 5; ++c) {
            const Common::Color star = static_cast<Common::Color>((c + i) % 6);
            payload["color"] = &star;
            post(Common::EVENT_PRIZE_RESTORED, payload);
        }
    }
    post(Common::EVENT_TURN_STARTED, {{"name", "Ana"}});
    return scene.get();
}

// Every 3 s: a roll, a six-square hop and a coin spin start again, so every frame is a busy one.
void busy(GameScene* scene, int frame) {
    if (frame % 180 != 0) return;
    scene->addDiceAnimation(static_cast<unsigned int>(frame / 180 % 6 + 1));
    static unsigned int from = 20;
    const unsigned int count = 6;
    post(Common::EVENT_PIN_MOVED, {{"name", "Caro"}, {"from", &from}, {"count", &count}});
    from = (from + count) % Common::BOARD_SQUARE_COUNT;
    scene->getBoardLayer()->addVCAnimation();
}

// Resident peak of the process so far, in MiB (VmHWM), or -1 where /proc is not there.
double peakResidentMiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
    std::fclose(f);
    return kib < 0 ? -1 : kib / 1024;
}

double mib(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Builds the screen and draws its first frame. fresh: from a reset director (nothing cached);
// else the running game screen goes away first, the way a screen change and the next screen's
// clean-up let its pictures go.
double buildAndDraw(OffscreenTarget& target, bool fresh) {
    if (fresh) {
        Director::getInstance()->reset();
    } else {
        Director::getInstance()->replaceScene(Scene::create());
        Director::getInstance()->tick(1.0f / 60);
        Director::getInstance()->purgeCachedData(); // as the next screen's own clean-up does
    }
    EventManager::resetForTests();
    const double t0 = wallMs();
    GameScene* scene = buildGame();
    if (!scene) return -1;
    Director::getInstance()->setRenderer(target.renderer());
    Director::getInstance()->tick(1.0f / 60);
    target.renderFrame();
    return wallMs() - t0;
}

} // namespace

int runBenchGame(const ToolArgs& args) {
    int frames = 1800;
    const int w = 1280, h = 720;
    std::string v;
    if (toolFlag(args, "--frames", v)) frames = std::max(180, std::atoi(v.c_str()));
    const bool trace = toolHas(args, "--trace");

    Log::setQuiet(true);
    std::error_code ec;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("brivanta-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch, ec);
    Files::applyCommandLine(args);
    Files::setWritableDir(scratch.string());
    Settings::resetForTests();
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameSize(w, h);
    d->setContentScaleFactor(1);
    SceneManager::resetForTests();
    SceneManager::getInstance(); // the layout of this size
    SdlTextRasterizer text;
    setTextRasterizer(&text);
    int status = 0;
    {
        GameRuntime runtime;
        runtime.installAudio(GameRuntime::Sound::Silent);
        runtime.installArt();
        Common::loadPacksInPlay();
        OffscreenTarget target;
        if (!target.create(w, h)) {
            std::fprintf(stderr, "bench: no off-screen target\n");
            return 1;
        }

        runtime.art().clearCache();
        TextureCache::getInstance()->removeAllTextures();
        const double cold = buildAndDraw(target, true);
        const size_t inUse = TextureCache::getInstance()->cachedBytes();
        // Built again after leaving it: the median of five builds.
        std::vector<double> again;
        for (int i = 0; i < 5; ++i) again.push_back(buildAndDraw(target, false));
        std::sort(again.begin(), again.end());
        const double warm = again[2];
        d->replaceScene(Scene::create());
        d->tick(1.0f / 60);
        d->purgeCachedData();
        const size_t keptAfter = TextureCache::getInstance()->keptBytes();
        // The same with nothing kept, for comparison.
        const size_t budget = TextureCache::getInstance()->keepBudget();
        TextureCache::getInstance()->setKeepBudget(0);
        buildAndDraw(target, false);
        std::vector<double> bare;
        for (int i = 0; i < 5; ++i) bare.push_back(buildAndDraw(target, false));
        std::sort(bare.begin(), bare.end());
        TextureCache::getInstance()->setKeepBudget(budget);

        // The empty frame: clearing and the loop alone, as the baseline.
        auto measure = [&](int n, const std::function<void(int)>& each) {
            FrameStats::Recorder recorded;
            for (int i = 0; i < n; ++i) {
                recorded.begin();
                each(i);
                d->tick(1.0f / 60); // draws the frame too
                recorded.end("frame " + std::to_string(i));
            }
            return recorded.summary();
        };
        d->reset();
        EventManager::resetForTests();
        d->setRenderer(target.renderer());
        d->runWithScene(Scene::create());
        const auto empty = measure(120, [](int) {});

        d->reset();
        EventManager::resetForTests();
        GameScene* scene = buildGame();
        d->setRenderer(target.renderer());
        measure(6 * 180, [&](int i) { busy(scene, i); }); // warm-up: six rolls upload every face of the die
        // The baseline: every frame's quads drawn again with plain SDL calls right after it. Making the
        // plain SDL textures of a frame is loading, not drawing, and is not timed.
        PlainSdlFrame plain;
        if (!plain.create(w, h)) {
            std::fprintf(stderr, "bench: no software renderer for the plain SDL frame\n");
            return 1;
        }
        QuadRecorder recorder(target.renderer());
        d->setRenderer(&recorder);
        recorder.setRecording(true);
        FrameStats::Recorder engineFrames;
        std::vector<double> plainMs;
        const EngineStats before = EngineStats::get();
        for (int i = 0; i < frames; ++i) {
            recorder.clear();
            engineFrames.begin();
            busy(scene, i);
            d->tick(1.0f / 60);
            engineFrames.end("frame " + std::to_string(i));
            plain.load(recorder.ops());
            const double t0 = threadCpuMs();
            plain.draw();
            plainMs.push_back(threadCpuMs() - t0);
        }
        const EngineStats after = EngineStats::get();
        d->setRenderer(target.renderer());
        const BenchPaired::Result paired = BenchPaired::fromPairs(engineFrames.times(), plainMs);
        const FrameStats::Summary full = engineFrames.summary();
        const unsigned long long textures =
            (after.texturesCreated - before.texturesCreated) + (after.textureUploads - before.textureUploads);
        const unsigned long long texts = after.textRenders - before.textRenders;

        const bool ok = paired.ratioMedian <= RATIO_TARGET && FrameStats::ofBudget(full.median) <= MEDIAN_TARGET && FrameStats::ofBudget(full.p99) <= P99_TARGET &&
                        textures == 0 && texts == 0 && cold <= COLD_TARGET_MS && warm <= WARM_TARGET_MS;
        std::printf("bench game: six players with stars, die rolling, pin hopping, coin spinning; %dx%d, software renderer, %d frames\n",
                    w, h, frames);
        std::printf("  empty frame   median %.3f ms  p99 %.3f ms  longest %.3f ms\n", empty.median, empty.p99, empty.longest);
        std::printf("  game frame    median %.3f ms  p99 %.3f ms  longest %.3f ms (%.3f of the budget)  (%.1fx the empty frame)\n",
                    full.median, full.p99, full.longest, FrameStats::ofBudget(full.longest),
                    empty.median > 0 ? full.median / empty.median : 0.0);
        std::printf("  plain SDL frame median %.3f ms  p99 %.3f ms  (the same quads, SDL_RenderCopyEx each)\n",
                    paired.baselineMedian, paired.baselineP99);
        std::printf("  engine / plain SDL per frame: median %.3f (target <= %.2f), p99 %.3f\n", paired.ratioMedian,
                    RATIO_TARGET, paired.ratioP99);
        std::printf("  of the %.1f ms budget: median %.3f (target <= %.2f), p99 %.3f (target <= %.2f)\n", BUDGET_MS,
                    FrameStats::ofBudget(full.median), MEDIAN_TARGET, FrameStats::ofBudget(full.p99), P99_TARGET);
        std::printf("  steady frames created %llu textures and %llu text renders (target 0)\n", textures, texts);
        std::printf("  building the screen: cold %.1f ms (%.2f of the %.0f ms target), again %.1f ms (%.2f of %.0f ms)\n",
                    cold, cold / COLD_TARGET_MS, COLD_TARGET_MS, warm, warm / WARM_TARGET_MS, WARM_TARGET_MS);
        std::printf("  again with no pictures kept %.1f ms (%.2fx the figure with them kept)\n", bare[2],
                    warm > 0 ? bare[2] / warm : 0.0);
        std::printf("  pictures: %.1f MiB in use on the screen, %.1f MiB kept after leaving it (budget %.0f MiB)\n",
                    mib(inUse), mib(keptAfter), mib(budget));
        const double peak = peakResidentMiB();
        std::printf("  peak resident memory %.1f MiB (target <= 160 MB = %.1f MiB: %.2f)\n", peak, 160e6 / (1 << 20),
                    peak / (160e6 / (1 << 20)));
        std::printf("  %s\n", ok ? "all targets met" : "TARGETS MISSED");
        if (trace) engineFrames.printSlowest("the busy game screen", 8);
        BenchPaired::printLastLine("bench game", paired, "ms");
        d->reset();
        AudioManager::resetForTests();
        setImageProvider(nullptr);
        status = 0;
    }
    setTextRasterizer(nullptr);
    std::filesystem::remove_all(scratch, ec);
    return status;
}
