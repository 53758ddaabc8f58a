#pragma once
// Small platform helpers: an orientation-independent screen scaling factor and a mutex wrapper.
#include <mutex>

namespace Platform_Utils {

// min(min(W, H) / 640, max(W, H) / 960) for the window given to Common::init (0 before it runs).
float get_screen_scaling_factor();
// The same for an explicit window size in pixels.
float get_screen_scaling_factor(float widthPx, float heightPx);

// Records the window size; called by Common::init.
void setWindowSize(float widthPx, float heightPx);

// One operating-system mutex: not recursive, no try-lock.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

} // namespace Platform_Utils
