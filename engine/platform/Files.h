#pragma once
// File access for the game: the package directory (read-only assets), the writable directory (settings,
// saves, database copies), whole-file reads, one zip entry into memory, and the atomic write that every
// file the game writes goes through. Failures are logged and returned, never thrown.
#include <cstddef>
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
// A path inside the package: relative, without "." or ".." components. Empty when refused.
std::string packagePath(const std::string& relative);
// <writable dir>/<name> for a plain name; empty when the name is refused.
std::string writablePath(const std::string& name);

bool isValidFile(const std::string& path);
// The whole file into out; false (out empty) when it cannot be read, which is logged.
bool readFile(const std::string& path, std::string& out);
// The same without logging: error says why, for callers that report the failure in their own words.
bool readFile(const std::string& path, std::string& out, std::string& error);

// Reads one entry of a zip archive (a file, or an archive already in memory). Entries larger than
// MAX_ZIP_ENTRY_BYTES are refused so a damaged size field cannot claim the whole memory.
constexpr size_t MAX_ZIP_ENTRY_BYTES = 256u << 20;
bool readZipEntry(const std::string& zipPath, const std::string& entry, std::string& out);
bool readZipEntryFromMemory(const void* data, size_t size, const std::string& entry, std::string& out);

// Replaces path with the given bytes: a temporary file in the same folder, fsync, rename over the old
// file, fsync of the folder. Either the old or the new content survives a crash, never a mix.
bool writeAtomic(const std::string& path, const void* data, size_t size);
inline bool writeAtomic(const std::string& path, const std::string& bytes) {
    return writeAtomic(path, bytes.data(), bytes.size());
}
// The prefix of the temporary files writeAtomic leaves behind if the process dies before the rename.
std::string tempPrefix(const std::string& path);
// Removes such leftovers for path; returns how many were removed.
int removeStaleTemps(const std::string& path);

} // namespace Files
