/*
 * Formats each message into one line and, under one mutex, gives it to the newest capture, then to
 * the sink or, without one, stderr.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <mutex>

namespace Log {
namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;
Capture* g_capture = nullptr;
bool g_quiet = false;
} // namespace

void vprint(const char* fmt, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, args);
    while (!line.empty() && line.back() == '\n') line.pop_back();

    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_capture) g_capture->lines_.push_back(line);
    if (g_sink) {
        // Runs with g_mutex held, so a sink must not print.
        g_sink(line);
    } else if (!g_quiet) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vprint(fmt, args);
    va_end(args);
}

void setSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void setQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_quiet = quiet;
}

Capture::Capture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Captures nest: the outer one gets no lines until the inner is destroyed, so destroy them in
    // reverse order.
    previous_ = g_capture;
    g_capture = this;
}

Capture::~Capture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_capture = previous_;
}

size_t Capture::count(const std::string& needle) const {
    size_t n = 0;
    // A line counts once, however often it holds needle.
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

} // namespace Log
