// Two devices (two brivanta-tool online-play processes) play a whole online game through a real server
// on loopback, with the computer choosing each local step; both copies of the game must end the same.
// Also reports the delay between a step leaving one device and its replay on the other.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/ServerProcess.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One device; its output goes to <dir>/out.txt.
struct Device {
    pid_t pid = -1;
    std::string dir;
    bool start(const std::string& folder, uint16_t port, const std::string& email, int seed) {
        dir = folder;
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = {BRIVANTA_TOOL_BIN, "online-play", "--server", "wss://127.0.0.1:" + std::to_string(port),
                                         "--email", email, "--password", "secreto-" + std::to_string(seed), "--data",
                                         dir + "/data", "--out", dir + "/state.bin", "--timing", dir + "/timing.txt",
                                         "--seed", std::to_string(seed), "--timeout", "150"};
        if (const char* assets = std::getenv("BRIVANTA_ASSETS")) args.insert(args.end(), {"--assets", assets});
        pid = fork();
        if (pid == 0) {
            FILE* out = std::fopen((dir + "/out.txt").c_str(), "w");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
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

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

TEST(OnlineGame, TwoDevicesPlayAWholeGameThroughTheServerAndEndTheSame) {
    TestServer::TempDir dir;
    TestServer::ServerProcess server;
    ASSERT_TRUE(server.start(dir.path() + "/server", {"--login-address-limit", "100000"}));
    Device a, b;
    ASSERT_TRUE(a.start(dir.path() + "/a", server.port(), "ana@example.test", 1));
    ASSERT_TRUE(b.start(dir.path() + "/b", server.port(), "beto@example.test", 2));
    const int ra = a.wait(std::chrono::seconds(170));
    const int rb = b.wait(std::chrono::seconds(20));
    ASSERT_EQ(ra, 0) << readFile(a.dir + "/out.txt");
    ASSERT_EQ(rb, 0) << readFile(b.dir + "/out.txt");
    const std::string stateA = readFile(a.dir + "/state.bin"), stateB = readFile(b.dir + "/state.bin");
    ASSERT_FALSE(stateA.empty());
    EXPECT_EQ(stateA, stateB) << "the two copies of the game ended differently";

    // Step i sent by one device is the i-th step replayed by the other.
    std::vector<double> delays;
    for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const auto sent = from->times("sent"), replayed = to->times("replayed");
        EXPECT_EQ(sent.size(), replayed.size());
        for (size_t i = 0; i < std::min(sent.size(), replayed.size()); ++i)
            delays.push_back(double(replayed[i] - sent[i]) / 1e6);
    }
    ASSERT_FALSE(delays.empty());
    std::printf("send-to-replay delay over %zu steps: median %.2f ms, p99 %.2f ms, max %.2f ms\n", delays.size(),
                percentile(delays, 0.5), percentile(delays, 0.99), percentile(delays, 1.0));
}
