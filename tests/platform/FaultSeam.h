#pragma once
// Test helpers for the readers' failure paths: a read fault injected through Files' seam on one file,
// odd things put in a file's place, and a snapshot of what is on disk to show nothing was changed.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/Files.h"

namespace FaultSeam {

// Fails the nth seam call (of the named kind, or of any kind when call is null) on paths ending in
// fileName, with err; undone when it goes out of scope.
class Fault {
public:
    Fault(std::string fileName, const char* call, int err, int nth = 1) {
        Files::setFaultHookForTests([=, seen = 0](const char* c, const std::string& path) mutable {
            if (path.size() < fileName.size() || path.compare(path.size() - fileName.size(), fileName.size(), fileName) != 0)
                return 0;
            if (call && std::string(call) != c) return 0;
            return ++seen == nth ? err : 0;
        });
    }
    ~Fault() { Files::setFaultHookForTests({}); }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;
};

// One read failure of the table: the seam call to fail, its errno, and which call of the file it hits.
struct ReadFailure {
    const char* name;
    const char* call;
    int err;
    int nth;
};
inline constexpr ReadFailure READ_FAILURES[] = {
    {"EACCES on open", "open", EACCES, 1},
    {"EIO on read", "read", EIO, 1},
    {"EISDIR on open", "open", EISDIR, 1},
    {"ENOENT on the second call", nullptr, ENOENT, 2},
};

enum class Odd { Fifo, Folder, SymlinkOut, Device };
struct OddFile {
    const char* name;
    Odd kind;
};
inline constexpr OddFile ODD_FILES[] = {
    {"FIFO", Odd::Fifo},
    {"folder", Odd::Folder},
    {"symlink out of the folder", Odd::SymlinkOut},
    {"device", Odd::Device},
};

// Puts the odd thing at path (removing what was there). A symlink points at outsideFile, which gets
// outsideText; a device is /dev/null's (char 1:3), or a symlink to /dev/null where mknod is not allowed.
inline bool makeOdd(Odd kind, const std::string& path, const std::string& outsideFile, const std::string& outsideText) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (kind) {
    case Odd::Fifo: return ::mkfifo(path.c_str(), 0644) == 0;
    case Odd::Folder: return std::filesystem::create_directory(path, ec);
    case Odd::SymlinkOut:
        std::ofstream(outsideFile, std::ios::binary) << outsideText;
        return ::symlink(outsideFile.c_str(), path.c_str()) == 0;
    case Odd::Device:
        return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0 || ::symlink("/dev/null", path.c_str()) == 0;
    }
    return false;
}

// What is at path: its kind and, for files and symlinks, the bytes reached through it.
inline std::string snapshot(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    std::ostringstream out;
    if (S_ISLNK(st.st_mode)) out << "link to " << std::filesystem::read_symlink(path).string() << ": ";
    else if (S_ISFIFO(st.st_mode)) return "fifo";
    else if (S_ISDIR(st.st_mode)) return "folder";
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "device";
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        out << in.rdbuf();
    }
    return out.str();
}

} // namespace FaultSeam
