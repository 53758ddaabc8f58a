#pragma once
// A text file that grows one line at a time and is kept under a size: when the next line would take
// it over maxBytes, the file becomes "<path>.1" (replacing the older one) and a new file starts. Each
// line goes out in one write() on a file opened for appending, so a crash loses at most the line being
// written and never mixes two. Safe to use from several threads.
#include <cstddef>
#include <mutex>
#include <string>

class AppendFile {
public:
    AppendFile(std::string path, size_t maxBytes);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Appends the line and a line feed; false when the file cannot be opened or written (errno kept
    // in lastError()).
    bool append(const std::string& line);
    const std::string& path() const { return path_; }
    std::string olderPath() const { return path_ + ".1"; }
    int lastError() const { return error_; }

private:
    bool openFile();
    std::string path_;
    size_t maxBytes_;
    std::mutex mutex_;
    int fd_ = -1;
    size_t size_ = 0;
    int error_ = 0;
};
