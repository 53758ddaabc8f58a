#pragma once
// Sends the replies and room events of committed work once that work is on disk, on a thread of its own.
// The service commits a batch without waiting for the disk and goes on with the next one; this thread
// makes every commit so far durable (one flush covers every batch handed over meanwhile) and then sends
// what those batches said, in the order they were handed over. Nothing is acknowledged before it is
// durable, and the service thread never waits for the disk.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Peer.h"

namespace Server {

class CommitFlusher {
public:
    struct Message {
        std::weak_ptr<Peer> peer;
        int64_t id = 0; // the request answered; 0 for a push
        std::string text;
    };

    // `flush` makes every commit that returned before the call durable (false on an I/O error); it runs
    // on the flusher's thread, one call at a time. The thread starts here.
    explicit CommitFlusher(std::function<bool()> flush);
    // Sends what was handed over (after a last flush), then stops the thread.
    ~CommitFlusher();
    CommitFlusher(const CommitFlusher&) = delete;
    CommitFlusher& operator=(const CommitFlusher&) = delete;

    // Messages to send once every commit made before this call is durable, after every message handed
    // over before. Any one thread (the service's).
    void hand(std::vector<Message> messages);
    // Waits until everything handed over so far has been sent. For shutdown and tests.
    void drain();

private:
    void run();

    std::function<bool()> flush_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Message> queued_;
    bool busy_ = false;
    bool stopping_ = false;
    bool failed_ = false; // the flusher thread's own
    std::thread thread_;
};

} // namespace Server
