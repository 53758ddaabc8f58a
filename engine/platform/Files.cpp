#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/platform/BackgroundWrites.h"
#include "engine/platform/Log.h"
#include "engine/platform/ZipCrc.h"

namespace fs = std::filesystem;

namespace Files {
namespace {

std::mutex g_mutex;
std::string g_packageDir;  // explicit override, empty when none
std::string g_writableDir; // explicit override, empty when none
std::string g_testDir;     // the temporary folder made by resetForTests
FaultHook g_faultHook;     // set by tests only, while no other thread reads

// Runs the test seam for one call; true (errno set) when the call is to fail.
bool injected(const char* call, const std::string& path) {
    if (!g_faultHook) return false;
    int err = g_faultHook(call, path);
    if (err == 0) return false;
    errno = err;
    return true;
}

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The folder with symlinks resolved and a trailing "/", or empty when it cannot be resolved. A folder
// is resolved once (every read checked against it would otherwise walk its path again): should it
// later be replaced by a link elsewhere, files there lie outside the folder first resolved and are
// refused.
std::string resolvedFolder(const std::string& dir) {
    static std::mutex mutex;
    static std::map<std::string, std::string> resolved;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = resolved.find(dir);
    if (it != resolved.end()) return it->second;
    std::error_code ec;
    fs::path real = fs::canonical(dir, ec);
    if (ec) return {};
    std::string s = real.string();
    if (s.empty() || s.back() != '/') s += '/';
    if (resolved.size() < 64) resolved.emplace(dir, s); // a handful of folders in any run
    return s;
}

// Where an open file really is, symlinks resolved.
std::string openedPath(int fd) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string executableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = '\0';
    return fs::path(buf).parent_path().string();
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string parentOf(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readEntry(zip_t* archive, const std::string& entry, const std::string& label, std::string& out) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.c_str(), 0, &st) != 0) {
        Log::print("Zip entry %s not found in %s", entry.c_str(), label.c_str());
        return false;
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > MAX_ZIP_ENTRY_BYTES) {
        Log::print("Zip entry %s in %s claims %llu bytes, more than the %zu allowed; refused", entry.c_str(),
                   label.c_str(), static_cast<unsigned long long>(st.size), MAX_ZIP_ENTRY_BYTES);
        return false;
    }
    zip_file_t* file = zip_fopen(archive, entry.c_str(), 0);
    if (!file) {
        Log::print("Cannot open zip entry %s in %s: %s", entry.c_str(), label.c_str(), zip_strerror(archive));
        return false;
    }
    // The recorded size is only a claim (at most the limit, checked above): the entry inflates straight into
    // out, which has room for the claim and one byte more, so a longer entry is caught; reading on to the end
    // verifies the checksum. Without a claim the room doubles as it fills, up to the same bound.
    const size_t claimed = (st.valid & ZIP_STAT_SIZE) ? static_cast<size_t>(st.size) : MAX_ZIP_ENTRY_BYTES;
    std::string problem; // copied: libzip's message dies with the file
    size_t got = 0;
    out.resize((st.valid & ZIP_STAT_SIZE) ? claimed + 1 : std::min<size_t>(65536, claimed + 1));
    for (;;) {
        if (got == out.size()) out.resize(std::min(out.size() * 2, claimed + 1));
        zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
        if (n < 0) {
            problem = zip_file_strerror(file);
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
        if (got > claimed) {
            problem = claimed == MAX_ZIP_ENTRY_BYTES ? "it inflates beyond the size allowed"
                                                     : "it inflates beyond its recorded size";
            break;
        }
    }
    out.resize(got);
    zip_fclose(file);
    if (problem.empty() && (st.valid & ZIP_STAT_SIZE) && out.size() != claimed)
        problem = "it is shorter than its recorded size";
    if (!problem.empty()) {
        Log::print("Zip entry %s in %s is damaged: %s", entry.c_str(), label.c_str(), problem.c_str());
        out.clear();
        return false;
    }
    return true;
}

bool readEntryFromMemory(const void* data, size_t size, const std::string& entry, const std::string& label,
                         std::string& out);

uint32_t le16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// The databases are stored uncompressed. A stored entry of a plain archive (one disk, no zip64, no
// encryption, the name once, headers and data inside their bounds, the checksum right) is copied
// straight from the archive's bytes, which spares libzip's set-up and its layers of copies. Anything
// else returns false and goes to libzip, which gives the verdict and the message: this path only ever
// accepts, never refuses.
bool readPlainStoredEntry(const unsigned char* data, size_t size, const std::string& entry, std::string& out) {
    constexpr size_t EOCD = 22, CENTRAL = 46, LOCAL = 30;
    if (size < EOCD) return false;
    // The end record, found backwards within the longest comment; its comment must run to the end.
    size_t end = SIZE_MAX;
    const size_t lowest = size - EOCD > 0xFFFF ? size - EOCD - 0xFFFF : 0;
    for (size_t at = size - EOCD + 1; at-- > lowest;) {
        if (le32(data + at) == 0x06054b50u && at + EOCD + le16(data + at + 20) == size) {
            end = at;
            break;
        }
    }
    if (end == SIZE_MAX) return false;
    const unsigned char* e = data + end;
    const uint32_t entries = le16(e + 10), cdSize = le32(e + 12), cdOffset = le32(e + 16);
    if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != entries || entries == 0xFFFF ||
        cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu || size_t{cdOffset} + cdSize != end)
        return false;
    if (end >= 20 && le32(data + end - 20) == 0x07064b50u) return false; // a zip64 locator
    const unsigned char* found = nullptr;
    size_t at = cdOffset;
    for (uint32_t i = 0; i < entries; ++i) {
        if (at + CENTRAL > end || le32(data + at) != 0x02014b50u) return false;
        const unsigned char* c = data + at;
        const size_t nameLength = le16(c + 28);
        const size_t next = at + CENTRAL + nameLength + le16(c + 30) + le16(c + 32);
        if (next > end) return false;
        if (nameLength == entry.size() && std::memcmp(c + CENTRAL, entry.data(), nameLength) == 0) {
            if (found) return false; // the name twice
            found = c;
        }
        at = next;
    }
    if (!found || at != end) return false;
    const uint32_t flags = le16(found + 8), method = le16(found + 10), crc = le32(found + 16);
    const uint32_t packed = le32(found + 20), length = le32(found + 24), local = le32(found + 42);
    if ((flags & 0x41u) != 0 || method != 0 || packed != length || length == 0xFFFFFFFFu ||
        length > MAX_ZIP_ENTRY_BYTES || le16(found + 34) != 0)
        return false;
    if (size_t{local} + LOCAL > cdOffset || le32(data + local) != 0x04034b50u || le16(data + local + 8) != 0) return false;
    const size_t localName = le16(data + local + 26);
    const size_t start = size_t{local} + LOCAL + localName + le16(data + local + 28);
    if (localName != entry.size() || start + length > cdOffset ||
        std::memcmp(data + local + LOCAL, entry.data(), localName) != 0)
        return false;
    // Checked on the copy: reading it back leaves it in the cache for the parser that comes next.
    out.assign(reinterpret_cast<const char*>(data + start), length);
    const auto* copy = reinterpret_cast<const unsigned char*>(out.data());
    if (ZipCrc::update(0, copy, length) == crc) return true;
    out.clear();
    return false;
}

} // namespace

std::string packageDir() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_packageDir.empty()) return g_packageDir;
    std::string env = envOrEmpty("BRIVANTA_ASSETS");
    if (!env.empty()) return env;
    return executableDir() + "/assets";
}

void setPackageDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_packageDir = dir;
}

std::string writableDir() {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dir = g_writableDir;
    }
    if (dir.empty()) {
        std::string xdg = envOrEmpty("XDG_DATA_HOME");
        std::string home = envOrEmpty("HOME");
        // XDG says a relative XDG_DATA_HOME is to be ignored.
        if (!xdg.empty() && xdg[0] == '/') dir = xdg + "/brivanta";
        else if (!home.empty()) dir = home + "/.local/share/brivanta";
        else dir = "./brivanta-data";
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) Log::print("Cannot create the writable directory %s: %s", dir.c_str(), ec.message().c_str());
    }
    return dir;
}

void setWritableDir(const std::string& dir) {
    BackgroundWrites::finish(); // nothing queued for the old folder lands after the switch
    std::lock_guard<std::mutex> lock(g_mutex);
    g_writableDir = dir;
}

bool applyCommandLine(const std::vector<std::string>& args) {
    bool ok = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--assets" && args[i] != "--data-dir") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            Log::print("Option %s needs a directory", args[i].c_str());
            ok = false;
            continue;
        }
        if (args[i] == "--assets") setPackageDir(args[i + 1]);
        else setWritableDir(args[i + 1]);
        ++i;
    }
    return ok;
}

static void removeTestDirAtExit() {
    std::error_code ec;
    if (!g_testDir.empty()) fs::remove_all(g_testDir, ec);
}

void resetForTests() {
    BackgroundWrites::finish();
    std::lock_guard<std::mutex> lock(g_mutex);
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) cleanupRegistered = std::atexit(removeTestDirAtExit) == 0;
    std::error_code ec;
    if (!g_testDir.empty()) fs::remove_all(g_testDir, ec);
    std::string base = envOrEmpty("TMPDIR");
    if (base.empty()) base = "/tmp";
    std::string tmpl = base + "/brivanta-test-XXXXXX";
    g_testDir = mkdtemp(tmpl.data()) ? tmpl : std::string();
    if (g_testDir.empty()) Log::print("Cannot create a temporary folder under %s", base.c_str());
    g_writableDir = g_testDir;
    g_packageDir.clear();
}

bool isRelativeInside(const std::string& relative) {
    if (relative.empty() || relative[0] == '/' || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool isPlainName(const std::string& name) {
    if (name.empty() || name == ".") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    return name.find('\0') == std::string::npos;
}

std::string packagePath(const std::string& relative) {
    return isRelativeInside(relative) ? packageDir() + "/" + relative : std::string();
}

std::string writablePath(const std::string& name) {
    if (!isPlainName(name)) {
        Log::print("Refusing the file name \"%s\"", name.c_str());
        return {};
    }
    return writableDir() + "/" + name;
}

bool isValidFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::access(path.c_str(), R_OK) == 0;
}

void setFaultHookForTests(FaultHook hook) { g_faultHook = std::move(hook); }

bool renameFile(const std::string& from, const std::string& to) {
    if (injected("rename", from)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

ReadStatus readFile(const std::string& path, std::string& out, const ReadLimits& limits, std::string& why) {
    out.clear();
    why.clear();
    auto fail = [&why](ReadStatus status, std::string text) {
        why = std::move(text);
        return status;
    };
    if (path.empty()) return fail(ReadStatus::Failed, "no file name");
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below like any other odd file.
    int fd = injected("open", path) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err != ENOENT) return fail(ReadStatus::Failed, std::strerror(err));
        // Only a name that is not there at all is missing; a dangling symlink is something else.
        struct stat lst;
        if (!injected("lstat", path) && ::lstat(path.c_str(), &lst) != 0 && errno == ENOENT)
            return fail(ReadStatus::Missing, std::strerror(ENOENT));
        return fail(ReadStatus::Failed, "it is there but cannot be opened");
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (injected("fstat", path) || ::fstat(fd, &st) != 0) return fail(ReadStatus::Failed, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(ReadStatus::NotRegular, std::string("it is ") + fileKind(st.st_mode));
    if (static_cast<unsigned long long>(st.st_size) > limits.maxBytes)
        return fail(ReadStatus::TooLarge, std::to_string(st.st_size) + " bytes, more than the " +
                                              std::to_string(limits.maxBytes) + " allowed");
    if (!limits.within.empty()) {
        const std::string folder = resolvedFolder(limits.within);
        const std::string real = openedPath(fd);
        if (folder.empty() || real.compare(0, folder.size(), folder) != 0)
            return fail(ReadStatus::Outside, "it lies outside " + limits.within);
    }
    // Straight into out, with room for what fstat saw and one byte more, so a file that grew while being
    // read is noticed; the room then grows, never past the limit and one byte.
    const size_t cap = limits.maxBytes < SIZE_MAX ? limits.maxBytes + 1 : SIZE_MAX;
    auto tooLarge = [&] {
        out.clear();
        return fail(ReadStatus::TooLarge, "more than the " + std::to_string(limits.maxBytes) + " bytes allowed");
    };
    size_t got = 0;
    out.resize(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
        if (got == out.size()) {
            if (got > limits.maxBytes) return tooLarge(); // it grew while being read
            out.resize(std::min(got + std::max<size_t>(got, 65536), cap));
        }
        ssize_t n = injected("read", path) ? -1 : ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            out.clear();
            return fail(ReadStatus::Failed, std::strerror(err));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > limits.maxBytes) return tooLarge();
    out.resize(got);
    return ReadStatus::Ok;
}

bool readFile(const std::string& path, std::string& out) {
    std::string why;
    if (readFile(path, out, ReadLimits{}, why) == ReadStatus::Ok) return true;
    Log::print("Cannot read %s: %s", path.c_str(), why.c_str());
    return false;
}

// Archive buffers up to this size stay with their thread between reads.
constexpr size_t KEPT_ARCHIVE_BYTES = 4u << 20;

bool readZipEntry(const std::string& zipPath, const std::string& entry, std::string& out,
                  const std::string& within) {
    out.clear();
    // Read through readFile, so an odd file or one outside its folder is refused before libzip sees it.
    // The archive's bytes are needed only meanwhile: one buffer per thread keeps its memory from one
    // archive to the next instead of the allocator trimming and faulting it in again (big ones go).
    thread_local std::string archive;
    std::string why;
    const ReadStatus status = readFile(zipPath, archive, ReadLimits{MAX_ZIP_ARCHIVE_BYTES, within}, why);
    const bool ok = status == ReadStatus::Ok && readEntryFromMemory(archive.data(), archive.size(), entry, zipPath, out);
    if (status != ReadStatus::Ok) Log::print("Cannot open zip archive %s: %s", zipPath.c_str(), why.c_str());
    archive.clear();
    if (archive.capacity() > KEPT_ARCHIVE_BYTES) std::string().swap(archive);
    return ok;
}

bool readZipEntryFromMemory(const void* data, size_t size, const std::string& entry, std::string& out) {
    return readEntryFromMemory(data, size, entry, "memory", out);
}

namespace {
bool readEntryFromMemory(const void* data, size_t size, const std::string& entry, const std::string& label,
                         std::string& out) {
    out.clear();
    if (data && readPlainStoredEntry(static_cast<const unsigned char*>(data), size, entry, out)) return true;
    out.clear();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!archive) {
        Log::print("Cannot open zip archive %s (%zu bytes): %s", label.c_str(), size, zip_error_strerror(&err));
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    bool ok = readEntry(archive, entry, label, out);
    zip_discard(archive); // also frees the source
    return ok;
}
} // namespace

std::string tempPrefix(const std::string& path) { return path + ".tmp-"; }

bool writeAtomic(const std::string& path, const void* data, size_t size) {
    if (path.empty()) {
        Log::print("Cannot write a file without a name");
        return false;
    }
    std::string tmp = tempPrefix(path) + "XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::print("Cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const char* step = nullptr;
    if (fchmod(fd, 0644) != 0) step = "chmod";
    else if (!writeAll(fd, data, size)) step = "write";
    else if (fsync(fd) != 0) step = "fsync";
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    if (!step && std::rename(tmp.c_str(), path.c_str()) != 0) {
        step = "rename";
        err = errno;
    }
    if (step) {
        Log::print("Cannot write %s (%s): %s", path.c_str(), step, std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is synced.
    const std::string folder = parentOf(path);
    int dirFd = injected("open", folder) ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Log::print("Cannot open the folder of %s to sync it: %s", path.c_str(), std::strerror(errno));
        return true; // the new content is in place; only its durability across a power cut is in doubt
    }
    if (fsync(dirFd) != 0) Log::print("Cannot sync the folder of %s: %s", path.c_str(), std::strerror(errno));
    ::close(dirFd);
    return true;
}

int removeStaleTemps(const std::string& path) {
    const std::string prefix = fs::path(tempPrefix(path)).filename().string();
    std::error_code ec;
    int removed = 0;
    for (const auto& e : fs::directory_iterator(parentOf(path), ec)) {
        std::string name = e.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            e.is_regular_file(ec)) {
            if (fs::remove(e.path(), ec)) ++removed;
        }
    }
    return removed;
}

} // namespace Files
