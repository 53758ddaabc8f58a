/*
 * Hands whole-file writes from callers to a single thread through a queue guarded by one mutex. An
 * added job wakes the thread, which takes jobs from the front and writes them with the mutex
 * released, so callers don't wait for the disk. finish sleeps until the queue is empty and no
 * write is running.
 */
#include "engine/platform/BackgroundWrites.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/platform/Files.h"

namespace BackgroundWrites {
namespace {

class Writer {
public:
    ~Writer() {
        // The process ends: what was asked for is still written.
        finish();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void add(const std::string& path, std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        bool replaced = false;
        for (auto& job : queue_)
            if (job.first == path) {
                // The job keeps its place in the queue. One already being written has left the
                // queue, so newer bytes for its path are queued behind it.
                job.second = std::move(bytes);
                replaced = true;
                break;
            }
        if (!replaced) queue_.emplace_back(path, std::move(bytes));
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        wake_.notify_all();
    }

    void finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    size_t pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size() + (busy_ ? 1 : 0);
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, nothing left
            auto [path, bytes] = std::move(queue_.front());
            queue_.pop_front();
            // Covers the time when the job is out of the queue but not yet written; without it
            // finish would return too early.
            busy_ = true;
            lock.unlock();
            Files::writeAtomic(path, bytes); // logs its own failure
            lock.lock();
            busy_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::pair<std::string, std::string>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

Writer& writer() {
    // Destroyed at normal process exit, which runs the destructor and so drains the queue.
    static Writer w;
    return w;
}

} // namespace

void writeAtomic(const std::string& path, std::string bytes) { writer().add(path, std::move(bytes)); }
void finish() { writer().finish(); }
size_t pending() { return writer().pending(); }

} // namespace BackgroundWrites
