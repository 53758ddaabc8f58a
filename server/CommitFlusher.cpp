#include "server/CommitFlusher.h"

#include "engine/platform/Log.h"
#include "platform/net/Protocol.h"

namespace Server {

CommitFlusher::CommitFlusher(std::function<bool()> flush) : flush_(std::move(flush)) {
    thread_ = std::thread([this] { run(); });
}

CommitFlusher::~CommitFlusher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CommitFlusher::hand(std::vector<Message> messages) {
    if (messages.empty()) return;
    bool first;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = queued_.empty();
        if (first) {
            queued_ = std::move(messages);
        } else {
            queued_.insert(queued_.end(), std::make_move_iterator(messages.begin()),
                           std::make_move_iterator(messages.end()));
        }
    }
    // The thread is either waiting for the first message or will see these when it comes back.
    if (first) wake_.notify_one();
}

void CommitFlusher::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queued_.empty() && !busy_; });
}

void CommitFlusher::run() {
    std::vector<Message> sending;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            busy_ = false;
            if (queued_.empty()) idle_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (queued_.empty()) return; // stopping, nothing left
            sending.swap(queued_);
            busy_ = true;
        }
        // Everything taken was handed over after its commit returned, so one flush covers it all. After a
        // failed flush the kernel may have dropped the unwritten data, so a later flush that succeeds
        // proves nothing about it: nothing counts as durable any more until a restart.
        if (!failed_ && !flush_()) {
            failed_ = true;
            Log::print("Storage error: cannot flush commits to disk; every reply says so until a restart");
        }
        const bool durable = !failed_;
        for (Message& m : sending) {
            auto peer = m.peer.lock();
            if (!peer) continue;
            if (durable) {
                peer->send(std::move(m.text));
            } else if (m.id != 0) {
                // The work may not survive a crash: a reply must not say it is done; its events are dropped.
                peer->send(Net::encodeMessage({{"id", m.id}, {"code", Net::kServerError}, {"error", "storage error"}}));
            }
        }
        sending.clear();
    }
}

} // namespace Server
