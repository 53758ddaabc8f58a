// brivanta-tool window: figures of the game in a real window (needs a display; run it under xvfb-run
// on a machine without one).
//   window launch [--runs N] [--game PATH]: time from starting a process to its first frame on the
//     screen, for an empty SDL window and for the game, median of N runs each, and their ratio.
//   window idle [--game PATH] [--settle S] [--seconds S] [--keys K]: the game's CPU use while it sits
//     still, as % of one core: after the given xdotool keys, it waits (at most S seconds) for two
//     seconds in a row without CPU use, which is the board waiting for a roll once the start
//     panel and the roll-off are over, then measures.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tool/ToolCommand.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/WindowProbe.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace WindowProbe;

int parseInt(const ToolArgs& args, const std::string& flag, int def) {
    std::string v;
    return toolFlag(args, flag, v) ? std::max(1, std::atoi(v.c_str())) : def;
}

int launch(const ToolArgs& args) {
    int runs = parseInt(args, "--runs", 7);
    std::string game = defaultGame();
    toolFlag(args, "--game", game);
    std::string data = scratchDir();
    std::vector<double> empty, full;
    for (int i = 0; i < runs; ++i) {
        empty.push_back(timeToFirstFrame({selfPath(), "window", "empty-window"}));
        full.push_back(timeToFirstFrame({game, "--size", "1280x720", "--data-dir", data, "--exit-after-first-frame"}));
    }
    std::filesystem::remove_all(data);
    double e = BenchPaired::median(empty), g = BenchPaired::median(full);
    if (e <= 0 || g <= 0) {
        std::fprintf(stderr, "window launch: a program did not show its first frame (is there a display?)\n");
        return 1;
    }
    std::printf("window launch: %d runs each, 1280x720\n", runs);
    std::printf("  empty SDL window  median %.1f ms to the first frame\n", e);
    std::printf("  brivanta          median %.1f ms to the first frame\n", g);
    std::printf("  ratio %.2f (target <= 1.5)\n", g / e);
    return 0;
}

int idle(const ToolArgs& args) {
    std::string game = defaultGame(), keys;
    toolFlag(args, "--game", game);
    toolFlag(args, "--keys", keys);
    int settle = parseInt(args, "--settle", 60), seconds = parseInt(args, "--seconds", 20);
    std::string data = scratchDir();
    pid_t pid;
    int out;
    if (!spawn({game, "--size", "1280x720", "--data-dir", data}, pid, out)) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    if (!keys.empty()) {
        std::string cmd = "xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                          " windowactivate --sync key --delay 300 " + keys + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "window idle: xdotool could not send the keys\n");
    }
    // Settle: two quiet seconds in a row (the game is waiting for the player), or give up.
    int waited = 0;
    if (!WindowProbe::settle(pid, settle, waited)) std::fprintf(stderr, "window idle: the game never sat still within %d s; measuring anyway\n", settle);
    double c0 = cpuSeconds(pid);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double c1 = cpuSeconds(pid);
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(out);
    std::filesystem::remove_all(data);
    if (c0 < 0 || c1 < 0) {
        std::fprintf(stderr, "window idle: the game was not running\n");
        return 1;
    }
    std::printf("window idle: %.1f s measured after %d s to settle: %.2f %% of one core (target <= 2 %%)\n", wall,
                waited + 3, 100.0 * (c1 - c0) / wall);
    return 0;
}

int runWindow(const ToolArgs& args) {
    if (!args.empty() && args[0] == "empty-window") return emptyWindow(1280, 720);
    if (!args.empty() && args[0] == "launch") return launch(args);
    if (!args.empty() && args[0] == "idle") return idle(args);
    std::fprintf(stderr, "usage: brivanta-tool window launch [--runs N] [--game PATH]\n"
                         "       brivanta-tool window idle [--game PATH] [--keys \"space\"] [--settle S] [--seconds S]\n");
    return 2;
}

} // namespace

static ToolCommand cmd("window", "figures in a real window: window launch | window idle", &runWindow);
