#pragma once
// One device of an online game as a `brivanta-tool online-play` process: it logs in (making the account
// the first time), quick-matches, plays with the computer's choices, and writes its final game state
// and the timing of its steps into its folder. Its output, with every line of its log (shown when a
// test fails), goes to <dir>/out.txt.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerProcess.h"

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Device {
    pid_t pid = -1;
    std::string dir;
    bool start(const std::string& folder, uint16_t port, const std::string& email, int seed) {
        dir = folder;
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = {BRIVANTA_TOOL_BIN, "online-play", "--server", "wss://127.0.0.1:" + std::to_string(port),
                                         "--email", email, "--password", "secreto-" + std::to_string(seed), "--data",
                                         dir + "/data", "--out", dir + "/state.bin", "--timing", dir + "/timing.txt",
                                         "--seed", std::to_string(seed), "--timeout", "150", "--verbose"};
        if (const char* assets = std::getenv("BRIVANTA_ASSETS")) args.insert(args.end(), {"--assets", assets});
        pid = TestServer::spawnWithLog(std::move(args), dir + "/out.txt", false);
        return pid > 0;
    }
    // The exit status, or -1 when it had to be killed after the limit.
    int wait(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return -1;
    }
    ~Device() {
        if (pid > 0) wait(std::chrono::seconds(0));
    }
    std::vector<long long> times(const std::string& kind) const {
        std::vector<long long> out;
        std::istringstream in(readFile(dir + "/timing.txt"));
        std::string k;
        long long t = 0;
        std::string rest;
        while (in >> k >> t) {
            std::getline(in, rest);
            if (k == kind) out.push_back(t);
        }
        return out;
    }
};

