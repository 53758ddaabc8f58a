// brivanta-tool bench frame: CPU time of whole frames (actions, drawing with the software renderer)
// for a scene of many sprites and labels, as a ratio to the same quads drawn with plain SDL calls in
// the same run (frame for frame, alternating), then against the 60 Hz frame budget, and proof that
// steady frames create no textures or text renders.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/tool/BenchCommands.h"
#include "app/tool/BenchGame.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/PlainSdlFrame.h"
#include "app/tool/ToolCommand.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineStats.h"
#include "engine/core/ImageProvider.h"
#include "engine/platform/Log.h"
#include "engine/sdl/OffscreenTarget.h"
#include "engine/sdl/SdlTextRasterizer.h"

// Declared outside the unnamed namespace below; inside it this would name a different function,
// one without a definition.
int runBenchServer(const ToolArgs& args); // cmd_bench_server.cpp

namespace {

constexpr double BUDGET_MS = 1000.0 / 60;
constexpr double MEDIAN_TARGET = 0.15;
constexpr double P99_TARGET = 0.25;
constexpr double RATIO_TARGET = 1.15; // engine frame / the same quads drawn with plain SDL calls

// Round pieces with soft edges, the size of the game's pins, stars and buttons.
class BenchPictures : public ImageProvider {
public:
    bool renderPicture(const std::string& name, float scale, Image& out) override {
        float w, h;
        // This also checks the name, so name[5] below is sure to be a digit from 0 to 5.
        if (!designSize(name, w, h)) return false;
        // At least one pixel each way, however small the scale, so the divisions by cx and cy
        // below stay valid.
        out.width = std::max(1, static_cast<int>(std::lround(w * scale)));
        out.height = std::max(1, static_cast<int>(std::lround(h * scale)));
        out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
        int k = name[5] - '0';
        // With k at most 5 the values stay within a byte: red reaches 210, green falls to 75 and
        // blue reaches 190.
        uint8_t r = static_cast<uint8_t>(60 + 30 * k), g = static_cast<uint8_t>(200 - 25 * k), b = static_cast<uint8_t>(90 + 20 * k);
        float cx = out.width / 2.0f, cy = out.height / 2.0f;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Measured from pixel centres and divided by the half size, so d is 1 on the
                // ellipse that touches the picture's sides.
                float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
                float d = std::sqrt(dx * dx + dy * dy);
                // Opaque up to d = 0.875, then fading to nothing at d = 1; at d = 0.95 alpha is
                // 0.4. Corners lie beyond 1 and are clamped to 0.
                float a = std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f);
                uint8_t* p = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
                // The colour is multiplied by alpha because pictures are kept premultiplied;
                // straight values would leave bright fringes on the soft edges.
                p[0] = static_cast<uint8_t>(r * a);
                p[1] = static_cast<uint8_t>(g * a);
                p[2] = static_cast<uint8_t>(b * a);
                p[3] = static_cast<uint8_t>(255 * a);
            }
        return true;
    }
    bool designSize(const std::string& name, float& w, float& h) const override {
        // "piece3.png" has ten characters. Only the length, the start and the digit are checked,
        // not the ending.
        if (name.size() != 10 || name.rfind("piece", 0) != 0) return false;
        int k = name[5] - '0';
        if (k < 0 || k > 5) return false;
        // The sizes differ from picture to picture: piece4 is 40 + 32 = 72 wide and 40 + 12 * 1 =
        // 52 high.
        w = 40.0f + 8 * k;
        h = 40.0f + 12 * (k % 3);
        return true;
    }
    bool sheetFrames(const std::string&, std::vector<std::string>&) const override { return false; }
};

// CPU time of the calling thread alone, so waiting and the work of other processes or threads do
// not count.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

bool parseSize(const std::string& s, int& w, int& h) {
    // w and h may already be overwritten when this returns false, so the caller must stop instead
    // of falling back on its defaults.
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

bool parseCount(const ToolArgs& args, const std::string& flag, int& value, int lo, int hi) {
    std::string v;
    // A missing flag is no error: the value keeps the default the caller put there.
    if (!toolFlag(args, flag, v)) return true;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // Text left over after the number, as in "200x", is refused along with values out of range.
    if (!end || *end || n < lo || n > hi) {
        std::fprintf(stderr, "bench: %s wants a number from %d to %d, not \"%s\"\n", flag.c_str(), lo, hi, v.c_str());
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

struct Timings {
    double median = 0, p99 = 0;
};

// Runs the current scene for the given number of frames, which must be at least 1, as the median
// is read from the list without a check.
Timings measure(int frames, OffscreenTarget& target) {
    Director* d = Director::getInstance();
    d->setRenderer(target.renderer());
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double t0 = threadCpuMs();
        // A fixed step moves the actions by the same amount each frame however long the frame
        // took, so the work does not depend on the machine's speed.
        d->tick(1.0f / 60);
        ms.push_back(threadCpuMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    Timings t;
    t.median = ms[ms.size() / 2];
    // The smallest time that at least 99 % of the frames do not exceed: for 1000 frames that is
    // index 989, and for 10 frames the last one, index 9.
    t.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(ms.size() * 0.99)) - 1)];
    return t;
}

// Sprites are scaled by the layout's sprite scale, as the screens do, so they show pixel for pixel.
void buildScene(Scene* scene, int sprites, int labels, const Size& win, float spriteScale) {
    // A fixed seed with a generator of its own gives the same scene on each run of the tool, so
    // its times can be compared.
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        // Unsigned arithmetic wraps at 32 bits, and the generator relies on that.
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones of such a generator. The 24 that remain fit
        // a float exactly and give a fraction from 0 to just under 1.
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Order -1 puts the background below the sprites, which use 0 to 4, and the labels at 6 lie on
    // top.
    scene->addChild(LayerColor::create({31, 77, 58, 255}), -1);
    for (int i = 0; i < sprites; ++i) {
        auto s = Sprite::create("piece" + std::to_string(i % 6) + ".png");
        s->setPosition(rnd(40, win.width - 40), rnd(40, win.height - 40));
        s->setScale(spriteScale);
        // Neither 7 nor 11 shares a factor with the 6 pictures, so in a large enough scene the
        // tint and the opacity reach each of them.
        if (i % 7 == 0) s->setColor({100, 100, 100});
        if (i % 11 == 0) s->setOpacity(160);
        scene->addChild(s, i % 5);
        if (i % 4 == 0) { // a quarter of them keep moving
            Point hop(rnd(-60, 60), rnd(-40, 40));
            // Each sprite goes out and straight back, one round per second, so it does not drift
            // out of the window however many frames are run.
            s->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(0.5f, hop), MoveBy::create(0.5f, hop * -1.0f)})));
        }
    }
    const char* words[] = {"PREGUNTAS CORRECTAS", "¡Ganaste 37 Quenales!", "JUGADOR 1", "Naturaleza y Ciencias",
                           "RESPONDIENDO", "Cambalache"};
    for (int i = 0; i < labels; ++i) {
        // Sizes are 16, 20 and 24. As 3 divides 6, a word keeps the same size each time it
        // returns, so there are at most six different texts to render however many labels are
        // asked for.
        auto l = Label::create(words[i % 6], "DINBlack.ttf", 16 + (i % 3) * 4);
        l->setPosition(rnd(120, win.width - 120), rnd(30, win.height - 30));
        l->setColor({255, 255, 255});
        scene->addChild(l, 6);
    }
}

int runBench(const ToolArgs& args) {
    // The other benchmarks get the arguments whole, with their own name still in front. What is
    // not known falls through to the usage text, as does a call without arguments.
    if (!args.empty() && args[0] == "server") return runBenchServer(args);
    if (!args.empty() && args[0] == "game") return runBenchGame(args);
    if (!args.empty() && args[0] == "start") return runBenchStart(args);
    if (!args.empty() && args[0] == "idle") return runBenchIdle(args);
    if (args.empty() || args[0] != "frame") {
        std::fprintf(stderr, "usage: brivanta-tool bench frame [--sprites N] [--labels N] [--size WxH] [--frames N] [--png FILE (and FILE.plain.bmp)]\n"
                             "       brivanta-tool bench game [--frames N] [--trace] [--assets DIR]\n"
                             "       brivanta-tool bench start [--runs N] [--game PATH] [--to-menu]  (needs a display)\n"
                             "       brivanta-tool bench idle [--seconds S] [--game PATH]     (needs a display)\n"
                             "       brivanta-tool bench server [--clients N] [--moves N] [--pace MS]\n");
        return 2;
    }
    int sprites = 200, labels = 30, frames = 1000, w = 1280, h = 720;
    std::string sizeText, png;
    if (toolFlag(args, "--size", sizeText) && !parseSize(sizeText, w, h)) {
        std::fprintf(stderr, "bench: --size wants WIDTHxHEIGHT, not \"%s\"\n", sizeText.c_str());
        return 2;
    }
    // The chain stops at the first bad flag, whose message parseCount has already printed.
    if (!parseCount(args, "--sprites", sprites, 0, 100000) || !parseCount(args, "--labels", labels, 0, 10000) ||
        !parseCount(args, "--frames", frames, 10, 1000000))
        return 2;
    toolFlag(args, "--png", png);

    Log::setQuiet(true);
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameSize(w, h);
    d->setContentScaleFactor(1);
    BenchPictures pictures;
    setImageProvider(&pictures);
    // The layout is 960 x 640 and has to fit both ways, so the smaller ratio wins: 1280 x 720
    // gives min(1.333, 1.125) = 1.125.
    const float spriteScale = std::min(w / 960.0f, h / 640.0f);
    TextureCache::getInstance()->setArtScale(spriteScale);
    SdlTextRasterizer text;
    setTextRasterizer(&text);
    OffscreenTarget target;
    if (!target.create(w, h)) {
        std::fprintf(stderr, "bench: no off-screen target\n");
        return 1;
    }

    // The empty scene: clearing the frame and the loop itself.
    d->runWithScene(Scene::create());
    // These ten frames are thrown away, so the work of starting the scene does not show in the
    // times of the empty frame.
    measure(10, target);
    Timings empty = measure(frames, target);

    RefPtr<Scene> scene = Scene::create();
    buildScene(scene.get(), sprites, labels, d->getWinSize(), spriteScale);
    d->replaceScene(scene);
    measure(10, target); // warm-up: the first frames upload the textures

    // The baseline: the quads of one frame, drawn with plain SDL calls, alternating with our frames.
    QuadRecorder recorder(target.renderer());
    // For one frame the recorder stands between the engine and the target; the frame is drawn as
    // usual while its quads are kept.
    d->setRenderer(&recorder);
    recorder.setRecording(true);
    d->tick(1.0f / 60);
    recorder.setRecording(false);
    // The recorder is taken out again, so its forwarding adds nothing to the measured frames.
    d->setRenderer(target.renderer());
    PlainSdlFrame plain;
    if (!plain.create(w, h)) {
        std::fprintf(stderr, "bench: no software renderer for the plain SDL frame\n");
        return 1;
    }
    // Textures are made here, outside the timing, and the draws that follow warm up the plain side
    // as was done for the engine. The baseline keeps repeating this one recorded moment while the
    // engine's sprites move on.
    plain.load(recorder.ops());
    for (int i = 0; i < 10; ++i) plain.draw();

    // Read after all the warming up, so the differences below cover only the alternating frames.
    EngineStats before = EngineStats::get();
    // Each function returns its own CPU milliseconds. Taking turns lets a slow spell of the
    // machine fall on both sides, so that it largely cancels out in the ratio.
    const BenchPaired::Result r = BenchPaired::alternate(
        frames,
        [d] {
            const double t0 = BenchPaired::threadCpuMs();
            d->tick(1.0f / 60);
            return BenchPaired::threadCpuMs() - t0;
        },
        [&plain] {
            const double t0 = BenchPaired::threadCpuMs();
            plain.draw();
            return BenchPaired::threadCpuMs() - t0;
        });
    EngineStats after = EngineStats::get();

    // Both pictures are written after the last timed frame. A failed write is only reported and
    // does not spoil the result.
    if (!png.empty() && !target.savePng(png)) std::fprintf(stderr, "bench: could not write %s\n", png.c_str());
    if (!png.empty() && !plain.saveBmp(png + ".plain.bmp"))
        std::fprintf(stderr, "bench: could not write %s.plain.bmp\n", png.c_str());

    // Uploads into existing textures count as well as new textures, since either one is work a
    // steady frame must not repeat.
    uint64_t textures = (after.texturesCreated - before.texturesCreated) + (after.textureUploads - before.textureUploads);
    uint64_t texts = after.textRenders - before.textRenders;
    double quads = static_cast<double>(after.quadsDrawn - before.quadsDrawn) / frames;
    // One missed target is enough to fail, and a single texture or text render in all the frames
    // counts as a miss.
    bool ok = r.ratioMedian <= RATIO_TARGET && r.measuredMedian / BUDGET_MS <= MEDIAN_TARGET &&
              r.measuredP99 / BUDGET_MS <= P99_TARGET && textures == 0 && texts == 0;
    // The number of moving sprites is rounded up because buildScene starts with sprite 0: of 5
    // sprites, numbers 0 and 4 move, and (5 + 3) / 4 = 2.
    std::printf("bench frame: %d sprites (%d moving), %d labels, %dx%d, software renderer, %d frames each, %.0f quads/frame\n",
                sprites, (sprites + 3) / 4, labels, w, h, frames, quads);
    std::printf("  empty frame      median %.3f ms  p99 %.3f ms\n", empty.median, empty.p99);
    std::printf("  engine frame     median %.3f ms  p99 %.3f ms\n", r.measuredMedian, r.measuredP99);
    std::printf("  plain SDL frame  median %.3f ms  p99 %.3f ms  (the same quads, SDL_RenderCopyEx each)\n",
                r.baselineMedian, r.baselineP99);
    std::printf("  engine / plain SDL per frame: median %.3f (target <= %.2f), p99 %.3f\n", r.ratioMedian, RATIO_TARGET,
                r.ratioP99);
    std::printf("  of the %.1f ms budget: median %.3f (target <= %.2f), p99 %.3f (target <= %.2f)\n", BUDGET_MS,
                r.measuredMedian / BUDGET_MS, MEDIAN_TARGET, r.measuredP99 / BUDGET_MS, P99_TARGET);
    std::printf("  steady frames created %llu textures and %llu text renders (target 0)\n",
                static_cast<unsigned long long>(textures), static_cast<unsigned long long>(texts));
    std::printf("  %s\n", ok ? "all targets met" : "TARGETS MISSED");
    BenchPaired::printLastLine("bench frame", r, "ms");

    // The text rasteriser and the pictures are locals of this function, so the engine lets go of
    // its scene and of both before they are destroyed.
    d->reset();
    setTextRasterizer(nullptr);
    setImageProvider(nullptr);
    // Missed targets show only in the printed text; a measurement that ran to its end gives 0.
    return 0;
}

} // namespace

static ToolCommand cmd("bench", "benchmarks, each a ratio to a baseline of the same run: bench frame | game | start | idle | server", &runBench);
