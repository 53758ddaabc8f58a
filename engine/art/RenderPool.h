#pragma once
// A few long-lived worker threads for rasterising. Threads live as long as the pool, so what each keeps
// per thread (Pango's font map, librsvg's caches) is built once, not per batch of pictures.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RenderPool {
public:
    // Starts `threads` workers (at least one; fewer if the system refuses threads). Each runs warmUp once before its first job; the
    // constructor returns when every worker has done so.
    RenderPool(unsigned threads, const std::function<void()>& warmUp);
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    unsigned size() const { return unsigned(threads_.size()); }

    // Runs job(0) .. job(count - 1) on the workers and returns when all have finished. Several
    // threads may call this at once; their jobs share the workers. A job must not call run().
    void run(size_t count, const std::function<void(size_t)>& job);

private:
    struct Batch {
        const std::function<void(size_t)>* job = nullptr;
        size_t remaining = 0;
    };
    struct Task {
        Batch* batch;
        size_t index;
    };
    void work(const std::function<void()>& warmUp);

    std::mutex mutex_;
    std::condition_variable wake_;     // workers: a task was queued, or the pool stops
    std::condition_variable finished_; // callers: a batch ran its last task; starters: a worker warmed up
    std::deque<Task> tasks_;
    unsigned warmed_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
