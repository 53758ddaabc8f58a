#pragma once
// The engine's log: printf-style English lines to stderr, and to a capture sink that tests can read.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace Log {

// Writes one line (a trailing newline is added when missing).
void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void vprint(const char* fmt, va_list args);

// Replaces where lines go; an empty sink restores stderr. Used by tests and tools.
void setSink(std::function<void(const std::string&)> sink);

// Silences stderr output (lines still reach a capture).
void setQuiet(bool quiet);

// Collects every line printed while it lives; restores the previous state on destruction.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Number of captured lines containing the given text.
    size_t count(const std::string& needle) const;
    bool contains(const std::string& needle) const { return count(needle) > 0; }
    void clear() { lines_.clear(); }

private:
    friend void vprint(const char* fmt, va_list args);
    std::vector<std::string> lines_;
    Capture* previous_;
};

} // namespace Log
