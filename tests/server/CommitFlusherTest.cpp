// The flusher: replies and pushes leave only after the flush that makes their commits durable, in the
// order they were handed over; a failed flush turns replies into storage errors for good.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "Fixture.h"
#include "server/CommitFlusher.h"
#include "server/Db.h"

namespace {

using Server::CommitFlusher;

class RecordingPeer : public Server::Peer {
public:
    void send(std::string text) override {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(std::move(text));
    }
    void close() override {}
    const std::string& address() const override { return address_; }
    std::vector<std::string> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }
    std::mutex mutex;
    std::vector<std::string> sent;
    std::string address_ = "test";
};

// A flush that waits until the test opens it, and answers what the test chose.
struct Gate {
    bool flush() {
        std::unique_lock<std::mutex> lock(mutex);
        ++calls;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
        return result;
    }
    void waitForCall(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return calls >= n; });
    }
    void release(bool ok) {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        result = ok;
        cv.notify_all();
    }
    std::mutex mutex;
    std::condition_variable cv;
    int calls = 0;
    bool open = false;
    bool result = true;
};

std::vector<CommitFlusher::Message> messages(const std::shared_ptr<RecordingPeer>& peer,
                                             std::vector<std::pair<int64_t, std::string>> items) {
    std::vector<CommitFlusher::Message> out;
    for (auto& [id, text] : items) out.push_back({peer, id, text});
    return out;
}

TEST(CommitFlusherTest, NothingLeavesBeforeTheFlushThenEverythingInOrder) {
    auto peer = std::make_shared<RecordingPeer>();
    Gate gate;
    CommitFlusher flusher([&] { return gate.flush(); });
    flusher.hand(messages(peer, {{1, "reply 1"}, {0, "push a"}}));
    gate.waitForCall(1);
    // Handed over while the first flush is still on disk: they wait for it and for one of their own.
    flusher.hand(messages(peer, {{2, "reply 2"}}));
    flusher.hand(messages(peer, {{0, "push b"}, {3, "reply 3"}}));
    EXPECT_TRUE(peer->taken().empty());
    gate.release(true);
    flusher.drain();
    EXPECT_EQ(peer->taken(), (std::vector<std::string>{"reply 1", "push a", "reply 2", "push b", "reply 3"}));
    // One flush for the first hand-over, one for the two that queued behind it.
    EXPECT_EQ(gate.calls, 2);
}

TEST(CommitFlusherTest, AFailedFlushAnswersStorageErrorsFromThenOn) {
    auto peer = std::make_shared<RecordingPeer>();
    auto gone = std::make_shared<RecordingPeer>();
    Gate gate;
    gate.release(false);
    CommitFlusher flusher([&] { return gate.flush(); });
    flusher.hand(messages(peer, {{7, "{\"code\":0,\"id\":7}"}, {0, "push"}}));
    flusher.drain();
    // Later flushes would succeed, but what the failed one did not write may be lost: still errors.
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.result = true;
    }
    auto later = messages(peer, {{8, "{\"code\":0,\"id\":8}"}});
    later.push_back({gone, 9, "for a closed connection"});
    gone.reset();
    flusher.hand(std::move(later));
    flusher.drain();
    const auto sent = peer->taken();
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < sent.size(); ++i) {
        Net::Object reply;
        std::string error;
        ASSERT_TRUE(Net::decodeMessage(sent[i], Net::DecodeLimits{}, reply, error)) << sent[i];
        EXPECT_EQ(Net::intOr(reply, "id", -1), int64_t(7 + i));
        EXPECT_EQ(Net::intOr(reply, "code", -1), Net::kServerError);
    }
    EXPECT_EQ(gate.calls, 1);
}

TEST(CommitFlusherTest, TheDestructorSendsWhatIsStillQueued) {
    auto peer = std::make_shared<RecordingPeer>();
    {
        CommitFlusher flusher([] { return true; });
        for (int i = 0; i < 50; ++i) flusher.hand(messages(peer, {{i + 1, "r" + std::to_string(i)}}));
    }
    const auto sent = peer->taken();
    ASSERT_EQ(sent.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sent[size_t(i)], "r" + std::to_string(i));
}

// A deferred SQLite connection commits without the disk flush (synchronous NORMAL) and flushes its log
// on request; a plain one keeps synchronous FULL and has nothing to flush later.
TEST(SqliteDeferredFlushTest, CommitsLeaveTheFlushToDurableFlush) {
    TestServer::TempDir dir;
    for (bool deferred : {false, true}) {
        std::string error;
        auto db = Server::openSqlite(dir.path() + "/d" + std::to_string(deferred) + ".sqlite", error, deferred);
        ASSERT_TRUE(db) << error;
        Server::Rows rows;
        ASSERT_TRUE(db->exec("PRAGMA synchronous", {}, &rows, error)) << error;
        EXPECT_EQ(rows.at(0).at(0).value_or(""), deferred ? "1" : "2");
        auto flush = db->durableFlush();
        EXPECT_EQ(bool(flush), deferred);
        if (!flush) continue;
        EXPECT_TRUE(flush()); // before any log exists
        ASSERT_TRUE(db->exec("CREATE TABLE t (v TEXT)", {}, nullptr, error)) << error;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(db->begin(error)) << error;
            ASSERT_TRUE(db->exec("INSERT INTO t (v) VALUES (?1)", {std::string("x")}, nullptr, error)) << error;
            ASSERT_TRUE(db->commit(error)) << error;
            // From another thread, as the flusher runs it.
            EXPECT_TRUE(std::async(std::launch::async, flush).get());
        }
    }
}

} // namespace
