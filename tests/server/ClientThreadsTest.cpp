// The client library used from several threads at once, as its header allows: requests from other
// threads while the main loop polls. A request that touched the network thread's state from its caller's
// thread loses or mixes up replies here, and the ThreadSanitizer pass (TSAN=1 ./check) reports it.
#include <algorithm>
#include <atomic>
#include <thread>

#include "Fixture.h"

using namespace TestServer;

namespace {

class ClientThreadsTest : public ServerSuite {};

TEST_F(ClientThreadsTest, RequestsFromSeveralThreadsEachGetExactlyOneReply) {
    SyncClient c(server_->port(), pinFile());
    ASSERT_EQ(c.connect(), Net::kOk);
    constexpr int kThreads = 4, kEach = 25, kAll = kThreads * kEach;
    // Written by the call-backs, which run inside poll() on this thread only.
    std::vector<int> replies(kAll, 0);
    int answered = 0, ok = 0;
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const int slot = t * kEach + i;
                c.client->request("ping", {}, [&, slot](const Net::Reply& r) {
                    ++replies[size_t(slot)];
                    ++answered;
                    if (r.code == Net::kOk) ++ok;
                });
                EXPECT_TRUE(c.client->isConnected());
                ++sent;
            }
        });
    }
    const bool done = c.pumpUntil([&] { return sent == kAll && answered >= kAll; });
    for (auto& s : senders) s.join();
    ASSERT_TRUE(done);
    c.pumpUntil([] { return false; }, std::chrono::milliseconds(100)); // nothing more may arrive
    EXPECT_EQ(answered, kAll);
    EXPECT_EQ(ok, kAll);
    EXPECT_EQ(std::count(replies.begin(), replies.end(), 1), kAll);
}

} // namespace
