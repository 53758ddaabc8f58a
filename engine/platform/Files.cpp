#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/platform/Log.h"

namespace fs = std::filesystem;

namespace Files {
namespace {

std::mutex g_mutex;
std::string g_packageDir;  // explicit override, empty when none
std::string g_writableDir; // explicit override, empty when none
std::string g_testDir;     // the temporary folder made by resetForTests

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
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > MAX_ZIP_ENTRY_BYTES) {
        Log::print("Zip entry %s in %s has no usable size", entry.c_str(), label.c_str());
        return false;
    }
    zip_file_t* file = zip_fopen(archive, entry.c_str(), 0);
    if (!file) {
        Log::print("Cannot open zip entry %s in %s: %s", entry.c_str(), label.c_str(), zip_strerror(archive));
        return false;
    }
    out.assign(static_cast<size_t>(st.size), '\0');
    size_t got = 0;
    bool ok = true;
    while (got < out.size()) {
        zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
        if (n <= 0) { // an early end or an error: the archive is shorter than it claims
            ok = false;
            break;
        }
        got += static_cast<size_t>(n);
    }
    // One more read reaches the end, where the checksum is verified.
    char extra;
    if (ok && got == out.size() && zip_fread(file, &extra, 1) != 0) ok = false;
    if (!ok || got != out.size()) {
        Log::print("Zip entry %s in %s is damaged: %s", entry.c_str(), label.c_str(), zip_file_strerror(file));
        zip_fclose(file);
        out.clear();
        return false;
    }
    zip_fclose(file);
    return true;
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

bool isPlainName(const std::string& name) {
    if (name.empty() || name == ".") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    return name.find('\0') == std::string::npos;
}

std::string packagePath(const std::string& relative) {
    if (relative.empty() || relative[0] == '/' || relative.find('\0') != std::string::npos ||
        relative.find('\\') != std::string::npos)
        return {};
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return {};
        start = end + 1;
    }
    return packageDir() + "/" + relative;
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

bool readFile(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    error.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool readFile(const std::string& path, std::string& out) {
    std::string error;
    if (readFile(path, out, error)) return true;
    Log::print("Cannot read %s: %s", path.c_str(), error.c_str());
    return false;
}

bool readZipEntry(const std::string& zipPath, const std::string& entry, std::string& out) {
    out.clear();
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        Log::print("Cannot open zip archive %s: %s", zipPath.c_str(), zip_error_strerror(&err));
        zip_error_fini(&err);
        return false;
    }
    bool ok = readEntry(archive, entry, zipPath, out);
    zip_discard(archive);
    return ok;
}

bool readZipEntryFromMemory(const void* data, size_t size, const std::string& entry, std::string& out) {
    out.clear();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!archive) {
        Log::print("Cannot open zip archive in memory (%zu bytes): %s", size, zip_error_strerror(&err));
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    bool ok = readEntry(archive, entry, "memory", out);
    zip_discard(archive); // also frees the source
    return ok;
}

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
    int dirFd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (fsync(dirFd) != 0) Log::print("Cannot sync the folder of %s: %s", path.c_str(), std::strerror(errno));
        ::close(dirFd);
    }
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
