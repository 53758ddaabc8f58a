/*
 * Starts a program as a child process and measures it from outside: the time until a marker shows
 * up on its stdout, and its CPU time as read from /proc. spawn hands out a pid and the read end of
 * a pipe; stop, or timeToLine for the child it started itself, ends the process, reaps it and
 * closes the pipe. emptyWindow is meant for the other end of such a pipe: it prints the text
 * timeToFirstFrame waits for and then idles.
 */
#include "app/tool/WindowProbe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace WindowProbe {

using Clock = std::chrono::steady_clock;


std::string selfPath() {
    std::error_code ec;
    // With ec passed in, a failed read gives an empty path instead of an exception.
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
        // execv does not search PATH, so argv must hold at least one entry and the first must be a
        // path.
        execv(args[0], args.data());
        // Reached only if execv failed. _exit skips flushing the stdio buffers copied from the
        // parent, which could print its output twice.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read would not report the end of the pipe
    // after the child is gone.
    close(fds[1]);
    out = fds[0];
    return true;
}

double timeToFirstFrame(const std::vector<std::string>& argv) { return timeToLine(argv, "first frame"); }

double timeToLine(const std::vector<std::string>& argv, const std::string& marker,
                  const std::function<void(const std::string& line)>& onLine) {
    pid_t pid;
    int out;
    // Taken before the fork, so the result includes creating the process and loading the program.
    auto start = Clock::now();
    if (!spawn(argv, pid, out)) return -1;
    std::string pending;
    double ms = -1;
    char buf[256];
    while (ms < 0) {
        pollfd p{out, POLLIN, 0};
        // The 20 s apply to each wait, so a program that keeps writing may run for longer than
        // that in total.
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        // Searching all the pending text finds a marker that came split over two reads, or whose
        // line is not finished yet.
        if (pending.find(marker) != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        // Passes on whole lines and keeps the tail for the next read: "ab\ncd" hands over "ab" and
        // leaves "cd".
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            if (onLine) onLine(pending.substr(0, end));
    }
    close(out);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

int emptyWindow(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::printf("first frame\n");
    // Stdout on a pipe is buffered in blocks; without the flush the parent would go on waiting for
    // a line held back here.
    std::fflush(stdout);
    // Stay until the parent ends it, as the game would.
    SDL_Event e;
    // SDL by default turns SIGTERM into SDL_QUIT, so the parent's kill ends this loop.
    for (;;)
        if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) break;
    SDL_Quit();
    return 0;
}

std::string scratchDir() {
    // The pid keeps tools running at the same time apart; repeated calls in one process give the
    // same folder.
    auto dir = std::filesystem::temp_directory_path() / ("brivanta-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces or a ')'.
    // Counting from the last ')' avoids both, and the next field is then number 3.
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    // The fields count clock ticks: 150 ticks at 100 per second are 1.5 s.
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double taskCpuSeconds(pid_t pid) {
    std::error_code ec;
    double ns = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream f(task.path() / "schedstat");
        double onCpu = 0;
        // The first number is the time spent on a CPU, in nanoseconds. A thread may end between
        // the listing and the read; it is passed over, and -1 comes back only if none could be
        // read.
        if (f >> onCpu) {
            ns += onCpu;
            any = true;
        }
    }
    return any ? ns / 1e9 : -1;
}

void stop(pid_t pid, int out) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(out);
}

bool settle(pid_t pid, int limit, int& waited) {
    int quiet = 0;
    waited = 0;
    for (double prev = cpuSeconds(pid); quiet < 2 && waited < limit; ++waited) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double now = cpuSeconds(pid);
        // At the usual 100 ticks per second one tick is 0.01 s, so a quiet second is one without a
        // single tick. A busy second starts the count again.
        quiet = now - prev < 0.005 ? quiet + 1 : 0;
        prev = now;
    }
    return quiet >= 2;
}

} // namespace WindowProbe
