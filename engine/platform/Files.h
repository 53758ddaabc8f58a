#pragma once
// File access for the game: the package directory (read-only assets), the writable directory (settings,
// saves, database copies), whole-file reads, one zip entry into memory, and the atomic write that every
// file the game writes goes through. Failures are logged and returned, never thrown.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Files {

// The package directory: set explicitly (--assets), else $BRIVANTA_ASSETS, else <executable dir>/assets.
std::string packageDir();
void setPackageDir(const std::string& dir);

// The writable directory: set explicitly (--data-dir), else $XDG_DATA_HOME/brivanta, else
// ~/.local/share/brivanta. Created on first use.
std::string writableDir();
void setWritableDir(const std::string& dir);

// Applies "--assets DIR" and "--data-dir DIR" from a command line; other arguments are left alone.
// Returns false (and logs) when a flag lacks its value.
bool applyCommandLine(const std::vector<std::string>& args);

// Forgets every override and points the writable directory at a fresh empty temporary folder (the one
// made by the previous call is removed), so each test starts from a clean state.
void resetForTests();

// True for a plain file name: not empty, no "/", no "\\", no "..", no NUL.
bool isPlainName(const std::string& name);
// True for a path that stays inside the folder it is relative to: not absolute, no "." or ".." components.
bool isRelativeInside(const std::string& relative);
// A path inside the package: relative, without "." or ".." components. Empty when refused.
std::string packagePath(const std::string& relative);
// <writable dir>/<name> for a plain name; empty when the name is refused.
std::string writablePath(const std::string& name);

bool isValidFile(const std::string& path);

// What a read found. Only Missing means there is no file; every other failure means a file (or
// something else) is there that must not be written over.
enum class ReadStatus { Ok, Missing, Failed, NotRegular, TooLarge, Outside };
struct ReadLimits {
    size_t maxBytes = SIZE_MAX;
    // When set, the file (after resolving symlinks) must lie inside this folder.
    std::string within;
};
// Reads a whole regular file without logging; why says what went wrong. FIFOs, devices and folders are
// refused without blocking (the file is opened O_NONBLOCK and checked with fstat).
ReadStatus readFile(const std::string& path, std::string& out, const ReadLimits& limits, std::string& why);
// The same with no limits; logs one line on failure.
bool readFile(const std::string& path, std::string& out);
// Renames through the test seam below; false (errno set) when it failed.
bool renameFile(const std::string& from, const std::string& to);

// Test seam: called before each system call of the readers and renameFile ("open", "lstat", "fstat",
// "read", "rename") with the path; a non-zero return fails that call with that errno. Empty: no faults.
using FaultHook = std::function<int(const char* call, const std::string& path)>;
void setFaultHookForTests(FaultHook hook);

// Reads one entry of a zip archive (a file, or an archive already in memory). Entries larger than
// MAX_ZIP_ENTRY_BYTES (by their recorded size or while inflating) are refused, so a damaged size field
// or a zip bomb cannot claim the memory; no database comes near it.
// The archive file itself is read whole first (bounded by MAX_ZIP_ARCHIVE_BYTES, and inside within when
// that is set), so odd files are refused as by readFile.
constexpr size_t MAX_ZIP_ENTRY_BYTES = 8u << 20;
constexpr size_t MAX_ZIP_ARCHIVE_BYTES = 64u << 20;
bool readZipEntry(const std::string& zipPath, const std::string& entry, std::string& out,
                  const std::string& within = {});
bool readZipEntryFromMemory(const void* data, size_t size, const std::string& entry, std::string& out);

// Replaces path with the given bytes: a temporary file in the same folder, fsync, rename over the old
// file, fsync of the folder. Either the old or the new content survives a crash, never a mix.
bool writeAtomic(const std::string& path, const void* data, size_t size);
inline bool writeAtomic(const std::string& path, const std::string& bytes) {
    return writeAtomic(path, bytes.data(), bytes.size());
}
// The prefix of the temporary files writeAtomic leaves behind if the process dies before the rename.
std::string tempPrefix(const std::string& path);
// Removes such leftovers for path; returns how many were removed. Run at start-up by every owner of a
// file written this way, before its first write.
int removeStaleTemps(const std::string& path);

} // namespace Files
