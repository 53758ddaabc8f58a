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

namespace {

using Clock = std::chrono::steady_clock;

std::string selfPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

std::string defaultGame() { return (std::filesystem::path(selfPath()).parent_path() / "brivanta").string(); }

// Starts argv with stdout on a pipe; the child's pid and the read end.
bool spawn(const std::vector<std::string>& argv, pid_t& pid, int& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        close(fds[0]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    out = fds[0];
    return true;
}

// Milliseconds from the start of the process until it writes a line with "first frame"; -1 on failure.
double timeToFirstFrame(const std::vector<std::string>& argv) {
    pid_t pid;
    int out;
    auto start = Clock::now();
    if (!spawn(argv, pid, out)) return -1;
    std::string seen;
    double ms = -1;
    char buf[256];
    while (ms < 0) {
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find("first frame") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    close(out);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The baseline: SDL's video, one window with a renderer, one frame cleared and shown.
int emptyWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::printf("first frame\n");
    std::fflush(stdout);
    // Stay until the parent ends it, as the game would.
    SDL_Event e;
    for (;;)
        if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}

int parseInt(const ToolArgs& args, const std::string& flag, int def) {
    std::string v;
    return toolFlag(args, flag, v) ? std::max(1, std::atoi(v.c_str())) : def;
}

std::string scratchDir() {
    auto dir = std::filesystem::temp_directory_path() / ("brivanta-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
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
    double e = median(empty), g = median(full);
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

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
    int quiet = 0, waited = 0;
    for (double prev = cpuSeconds(pid); quiet < 2 && waited < settle; ++waited) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double now = cpuSeconds(pid);
        quiet = now - prev < 0.005 ? quiet + 1 : 0;
        prev = now;
    }
    if (quiet < 2) std::fprintf(stderr, "window idle: the game never sat still within %d s; measuring anyway\n", settle);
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
    if (!args.empty() && args[0] == "empty-window") return emptyWindow();
    if (!args.empty() && args[0] == "launch") return launch(args);
    if (!args.empty() && args[0] == "idle") return idle(args);
    std::fprintf(stderr, "usage: brivanta-tool window launch [--runs N] [--game PATH]\n"
                         "       brivanta-tool window idle [--game PATH] [--keys \"space\"] [--settle S] [--seconds S]\n");
    return 2;
}

} // namespace

static ToolCommand cmd("window", "figures in a real window: window launch | window idle", &runWindow);
