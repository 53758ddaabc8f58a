// brivanta-tool bench start: time from starting the game to its first frame on the screen, against a
// program that opens an SDL window of the same size and shows one cleared frame, the two started
// alternately; every figure is the ratio of a pair. Needs a display (xvfb-run on a machine without one).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tool/BenchCommands.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/WindowProbe.h"

int runBenchStart(const ToolArgs& args) {
    int runs = 10;
    std::string v, game = WindowProbe::defaultGame();
    if (toolFlag(args, "--runs", v)) runs = std::max(1, std::atoi(v.c_str()));
    toolFlag(args, "--game", game);
    const std::string data = WindowProbe::scratchDir();
    const std::vector<std::string> gameArgv = {game, "--size", "1280x720", "--data-dir", data, "--exit-after-first-frame"};
    const std::vector<std::string> plainArgv = {WindowProbe::selfPath(), "window", "empty-window"};
    bool failed = false;
    // One run of each first, not counted: the files both programs load are then cached alike.
    failed |= WindowProbe::timeToFirstFrame(gameArgv) < 0 || WindowProbe::timeToFirstFrame(plainArgv) < 0;
    const BenchPaired::Result r = BenchPaired::alternate(
        failed ? 0 : runs,
        [&] {
            const double ms = WindowProbe::timeToFirstFrame(gameArgv);
            failed |= ms < 0;
            return ms;
        },
        [&] {
            const double ms = WindowProbe::timeToFirstFrame(plainArgv);
            failed |= ms < 0;
            return ms;
        });
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (failed) {
        std::fprintf(stderr, "bench start: a program did not show its first frame (is there a display?)\n");
        return 1;
    }
    std::printf("bench start: %d launches each, alternating, 1280x720, to the first frame on the screen\n", runs);
    std::printf("  brivanta          median %.1f ms  p99 %.1f ms\n", r.measuredMedian, r.measuredP99);
    std::printf("  plain SDL window  median %.1f ms  p99 %.1f ms  (one cleared frame)\n", r.baselineMedian, r.baselineP99);
    BenchPaired::printLastLine("bench start", r, "ms");
    return 0;
}
