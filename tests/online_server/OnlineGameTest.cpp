// Two devices (two brivanta-tool online-play processes) play a whole online game through a real server
// on loopback, with the computer choosing each local step; both copies of the game must end the same.
// Also reports the delay between a step leaving one device and its replay on the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "online_server/ToolDevice.h"
#include "server/ServerProcess.h"

namespace {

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
