// brivanta-tool bench idle: the game's CPU time against wall time while it sits still, beside an SDL
// program that only waits for events (SDL_WaitEventTimeout), both running during the same seconds.
// Each second gives one ratio of their CPU times. Needs a display (xvfb-run on a machine without one).
//
// The scenes: the board waiting for a roll (the game starts into a game and, once the start panel
// and the roll-off are over, waits for the player). The static menu joins once the build has menus.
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
};

bool measureIdle(const std::vector<std::string>& gameArgv, int seconds, int settleLimit, Idle& out) {
    pid_t game, plain;
    int gameOut, plainOut;
    if (!WindowProbe::spawn(gameArgv, game, gameOut)) return false;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    out.quiet = WindowProbe::settle(game, settleLimit, out.settled);
    if (!WindowProbe::spawn({WindowProbe::selfPath(), "window", "empty-window"}, plain, plainOut)) {
        WindowProbe::stop(game, gameOut);
        return false;
    }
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
    const std::string data = WindowProbe::scratchDir();
    Idle board;
    const bool ok = measureIdle({game, "--size", "1280x720", "--data-dir", data}, seconds, settleLimit, board);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (!ok) {
        std::fprintf(stderr, "bench idle: a program did not keep running (is there a display?)\n");
        return 1;
    }
    std::printf("bench idle: %d s each, beside an SDL loop that only waits for events, 1280x720\n", seconds);
    std::printf("  static menu: not measured (this build has no menu screen yet)\n");
    std::printf("  board waiting for a roll: %.3f %% of one core (settled after %d s%s); the SDL loop %.3f %%\n",
                100 * board.gameShare, board.settled + 2, board.quiet ? "" : ", NEVER QUIET", 100 * board.plainShare);
    std::printf("  per second, game CPU / SDL loop CPU: median %.2f, p99 %.2f\n", board.r.ratioMedian, board.r.ratioP99);
    std::printf("bench idle: ratio %.3f (median), p99 %.3f, baseline %.4f ms CPU per s\n", board.r.ratioMedian,
                board.r.ratioP99, board.r.baselineMedian);
    return 0;
}
