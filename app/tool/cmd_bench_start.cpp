// brivanta-tool bench start: time from starting the game to its first frame on the screen, against a
// program that opens an SDL window of the same size and shows one cleared frame, the two started
// alternately; every figure is the ratio of a pair. Needs a display (xvfb-run on a machine without one).
//
// With --to-menu the game's time runs instead until its main menu takes input, a player having
// pressed Space the moment the window showed its first frame (the key goes to the game's X window,
// as a press would), which skips both splashes; the baseline is the same empty window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tool/BenchCommands.h"
#include "app/tool/BenchPaired.h"
#include "app/tool/KeySender.h"
#include "app/tool/WindowProbe.h"

namespace {

// The X window id in the game's "first frame after T ms, window ID" line; 0 when absent.
unsigned long windowInLine(const std::string& line) {
    const std::string tag = "window ";
    size_t at = line.rfind(tag);
    return at == std::string::npos ? 0 : std::strtoul(line.c_str() + at + tag.size(), nullptr, 10);
}

} // namespace

int runBenchStart(const ToolArgs& args) {
    int runs = 10;
    std::string v, game = WindowProbe::defaultGame();
    if (toolFlag(args, "--runs", v)) runs = std::max(1, std::atoi(v.c_str()));
    toolFlag(args, "--game", game);
    const bool toMenu = toolHas(args, "--to-menu");
    const char* name = toMenu ? "bench start --to-menu" : "bench start";
    KeySender keys;
    if (toMenu && !keys.ok()) {
        std::fprintf(stderr, "%s: no X display to send the key to (run it under xvfb-run)\n", name);
        return 1;
    }
    const std::string data = WindowProbe::scratchDir();
    const std::vector<std::string> plainArgv = {WindowProbe::selfPath(), "window", "empty-window"};
    std::vector<std::string> gameArgv = {game, "--size", "1280x720", "--data-dir", data};
    gameArgv.push_back(toMenu ? "--exit-on-main-menu" : "--exit-after-first-frame");
    bool failed = false;
    auto timeGame = [&]() -> double {
        if (!toMenu) return WindowProbe::timeToFirstFrame(gameArgv);
        bool pressed = false;
        double ms = WindowProbe::timeToLine(gameArgv, "main menu after", [&](const std::string& line) {
            if (!pressed && line.find("first frame") != std::string::npos) pressed = keys.press(windowInLine(line), "space");
        });
        return pressed ? ms : -1;
    };
    // One run of each first, not counted: the files both programs load are then cached alike.
    failed |= timeGame() < 0 || WindowProbe::timeToFirstFrame(plainArgv) < 0;
    const BenchPaired::Result r = BenchPaired::alternate(
        failed ? 0 : runs,
        [&] {
            const double ms = timeGame();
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
        std::fprintf(stderr, "%s: a program did not show its first frame%s (is there a display?)\n", name,
                     toMenu ? " or the game's main menu did not come after the key" : "");
        return 1;
    }
    std::printf("%s: %d launches each, alternating, 1280x720, to %s\n", name, runs,
                toMenu ? "the main menu taking input (Space pressed at the first frame)" : "the first frame on the screen");
    std::printf("  brivanta          median %.1f ms  p99 %.1f ms\n", r.measuredMedian, r.measuredP99);
    std::printf("  plain SDL window  median %.1f ms  p99 %.1f ms  (one cleared frame)\n", r.baselineMedian, r.baselineP99);
    BenchPaired::printLastLine(name, r, "ms");
    return 0;
}
