#include "engine/art/RenderPool.h"

#include <system_error>

#include "engine/platform/Log.h"

RenderPool::RenderPool(unsigned threads, const std::function<void()>& warmUp) {
    if (threads < 1) threads = 1;
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this, &warmUp] { work(warmUp); });
        } catch (const std::system_error& e) {
            // Fewer workers, or none: run() then does the jobs on the calling thread.
            Log::print("Art: cannot start render thread %u of %u (%s)", i + 1, threads, e.what());
            break;
        }
    }
    // warmUp is borrowed from the caller: wait until no worker still needs it.
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return warmed_ == threads_.size(); });
}

RenderPool::~RenderPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void RenderPool::work(const std::function<void()>& warmUp) {
    if (warmUp) warmUp();
    std::unique_lock<std::mutex> lock(mutex_);
    ++warmed_;
    finished_.notify_all();
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        // Queued tasks are finished even when stopping: a caller is waiting for them.
        if (tasks_.empty()) return;
        Task task = tasks_.front();
        tasks_.pop_front();
        lock.unlock();
        (*task.batch->job)(task.index);
        lock.lock();
        if (--task.batch->remaining == 0) finished_.notify_all();
    }
}

void RenderPool::run(size_t count, const std::function<void(size_t)>& job) {
    if (count == 0) return;
    if (threads_.empty()) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    Batch batch;
    batch.job = &job;
    batch.remaining = count;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < count; ++i) tasks_.push_back({&batch, i});
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return batch.remaining == 0; });
}
