// brivanta-tool bench idle: the game's CPU time against wall time while it sits still, beside an SDL
// program that only waits for events (SDL_WaitEventTimeout), both running during the same seconds.
// Each second gives one ratio of their CPU times. Two scenes: the main menu (reached by the splashes
// on their own) and the board waiting for a roll (reached through the menus with xdotool, as a player
// would: one player against the computer). Needs a display (xvfb-run on a machine without one).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/tool/BenchCommands.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/WindowProbe.h"

namespace {

struct Idle {
    BenchPaired::Result r;
    double gameShare = 0, plainShare = 0; // CPU time / wall time over the whole measure
    int settled = 0;
    bool quiet = false;
    bool board = false; // the game screen was on screen when measuring began
};

// From the main menu to a one-player game, with the pauses the menus' fades need.
const char* const TO_THE_BOARD =
    "W=$(xdotool search --sync --onlyvisible --name Brivanta | head -1) && "
    "xdotool mousemove --window $W 640 360 click 1 && sleep 1.2 && xdotool key --window $W space && sleep 1.2 && "
    "xdotool key --window $W Down Return && sleep 0.6 && xdotool key --window $W 1 && sleep 1.2 && "
    "xdotool key --window $W Return && sleep 1.2 && xdotool key --window $W Return";

// True when the game screen's gold coin shows at its top left (the menus have none).
bool boardShows() {
    const char* cmd = "W=$(xdotool search --onlyvisible --name Brivanta | head -1) && "
                      "import -window $W png:- 2>/dev/null | convert png:- -crop 1x1+145+45 -format "
                      "'%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:";
    FILE* f = popen(cmd, "r");
    if (!f) return false;
    int r = 0, g = 0, b = 0;
    const bool read = std::fscanf(f, "%d %d %d", &r, &g, &b) == 3;
    pclose(f);
    return read && r > 180 && g > 120 && b < 100;
}

bool measureIdle(const std::vector<std::string>& gameArgv, const char* keys, int seconds, int settleLimit, Idle& out) {
    pid_t game, plain;
    int gameOut, plainOut;
    if (!WindowProbe::spawn(gameArgv, game, gameOut)) return false;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (keys && std::system(keys) != 0) std::fprintf(stderr, "bench idle: xdotool could not send the keys\n");
    out.quiet = WindowProbe::settle(game, settleLimit, out.settled);
    if (!WindowProbe::spawn({WindowProbe::selfPath(), "window", "empty-window"}, plain, plainOut)) {
        WindowProbe::stop(game, gameOut);
        return false;
    }
    out.board = boardShows();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // its window is up and it waits
    std::vector<double> g, p;
    double g0 = WindowProbe::taskCpuSeconds(game), p0 = WindowProbe::taskCpuSeconds(plain);
    const double gStart = g0, pStart = p0, t0 = BenchPaired::wallMs();
    bool ok = g0 >= 0 && p0 >= 0;
    for (int s = 0; ok && s < seconds; ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double g1 = WindowProbe::taskCpuSeconds(game), p1 = WindowProbe::taskCpuSeconds(plain);
        ok = g1 >= 0 && p1 >= 0;
        g.push_back(1000 * (g1 - g0));
        p.push_back(1000 * (p1 - p0));
        g0 = g1;
        p0 = p1;
    }
    const double wall = BenchPaired::wallMs() - t0;
    WindowProbe::stop(plain, plainOut);
    WindowProbe::stop(game, gameOut);
    if (!ok) return false;
    out.r = BenchPaired::fromPairs(g, p);
    out.gameShare = 1000 * (g0 - gStart) / wall;
    out.plainShare = 1000 * (p0 - pStart) / wall;
    return true;
}

} // namespace

int runBenchIdle(const ToolArgs& args) {
    int seconds = 10, settleLimit = 60;
    std::string v, game = WindowProbe::defaultGame();
    if (toolFlag(args, "--seconds", v)) seconds = std::max(1, std::atoi(v.c_str()));
    if (toolFlag(args, "--settle", v)) settleLimit = std::max(1, std::atoi(v.c_str()));
    toolFlag(args, "--game", game);
    struct Scene {
        const char* name;
        const char* keys;
        Idle idle;
        bool ok = false;
    } scenes[] = {{"main menu", nullptr, {}}, {"board waiting for a roll", TO_THE_BOARD, {}}};
    for (Scene& scene : scenes) {
        const std::string data = WindowProbe::scratchDir();
        scene.ok = measureIdle({game, "--size", "1280x720", "--data-dir", data}, scene.keys, seconds, settleLimit, scene.idle);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        if (!scene.ok) {
            std::fprintf(stderr, "bench idle: a program did not keep running (is there a display?)\n");
            return 1;
        }
    }
    std::printf("bench idle: %d s each, beside an SDL loop that only waits for events, 1280x720\n", seconds);
    std::vector<double> ratios;
    for (const Scene& scene : scenes) {
        const Idle& i = scene.idle;
        std::printf("  %-25s %.3f %% of one core, the SDL loop %.3f %%; per second game/SDL median %.2f, p99 %.2f"
                    " (settled after %d s%s%s)\n",
                    scene.name, 100 * i.gameShare, 100 * i.plainShare, i.r.ratioMedian, i.r.ratioP99, i.settled + 2,
                    i.quiet ? "" : ", NEVER QUIET", scene.keys && !i.board ? ", BOARD NOT SEEN" : "");
    }
    // The last line: the busier of the two scenes.
    const Idle& worst = scenes[0].idle.r.ratioMedian >= scenes[1].idle.r.ratioMedian ? scenes[0].idle : scenes[1].idle;
    std::printf("bench idle: ratio %.3f (median), p99 %.3f, baseline %.4f ms CPU per s\n", worst.r.ratioMedian,
                worst.r.ratioP99, worst.r.baselineMedian);
    return 0;
}
