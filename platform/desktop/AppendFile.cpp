/*
 * Appends lines under a mutex held for the whole call, so threads cannot interleave a size check,
 * a rotation or a write. The file opens on first use, and fd_ at -1 makes the next append() try
 * again after a failed open or rename.
 */
#include "platform/desktop/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

AppendFile::AppendFile(std::string path, size_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::openFile() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = errno ? errno : EINVAL;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    return true;
}

bool AppendFile::append(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string line = text + "\n";
    if (fd_ < 0 && !openFile()) return false;
    // The line feed counts: with a limit of 100 and 90 bytes present, a 9-character text fits
    // exactly and a 10-character one rotates. An empty file takes even an oversized line, since
    // rotating would not help.
    if (size_ > 0 && size_ + line.size() > maxBytes_) {
        ::close(fd_);
        fd_ = -1;
        if (std::rename(path_.c_str(), olderPath().c_str()) != 0) {
            error_ = errno;
            return false;
        }
        if (!openFile()) return false;
    }
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = errno;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
        size_ += static_cast<size_t>(n);
    }
    return true;
}
