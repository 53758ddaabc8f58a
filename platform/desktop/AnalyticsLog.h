#pragma once
// The desktop's analytics: each event appended as one JSON line {"time", "name", "value"} to
// analytics.jsonl in the state folder, kept under MAX_BYTES with one older file. Nothing leaves the
// machine. Switched off by --no-analytics or the setting ENABLED_KEY; without a usable folder events
// are dropped (logged once).
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>

class AppendFile;

class AnalyticsLog {
public:
    static constexpr size_t MAX_BYTES = 1u << 20;
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    // Settings-store flag (bool, default true): false keeps analytics off.
    static constexpr const char* ENABLED_KEY = "AnalyticsOn";

    // The file at path; the folder must exist.
    explicit AnalyticsLog(std::string path, size_t maxBytes = MAX_BYTES);
    ~AnalyticsLog();

    // Off for the whole session (--no-analytics).
    void setDisabled(bool off) { disabled_ = off; }
    // Writes the event unless analytics are off; false when off or not written.
    bool record(const std::string& name, const std::string& value, std::time_t when = std::time(nullptr));
    const std::string& path() const { return path_; }

    // One event as its JSON line (no line feed). A text that is not UTF-8 has its
    // non-ASCII bytes written as "?".
    static std::string line(const std::string& name, const std::string& value, std::time_t when);

private:
    std::string path_;
    std::unique_ptr<AppendFile> file_;
    bool disabled_ = false;
    bool reportedFailure_ = false;
};
