/*
 * Routes the engine's log into a size-limited file in the state folder by installing a sink, and
 * remembers whether lines still reach stderr, which StateDir asks before it prints.
 */
#include "platform/desktop/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/platform/Log.h"
#include "platform/desktop/AppendFile.h"
#include "platform/desktop/StateDir.h"

namespace LogFile {
namespace {
std::shared_ptr<AppendFile> g_file;
bool g_echo = true;

// UTC time in twenty characters, which fit the buffer with their terminator.
std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
} // namespace

bool start(bool verbose) {
    std::string why;
    if (!StateDir::ensure(why)) {
        // Set before reporting, so that reportUnusable leaves stderr to the log and the line is
        // not printed twice.
        g_echo = true;
        StateDir::reportUnusable("the log", StateDir::path(), why);
        return false;
    }
    auto file = std::make_shared<AppendFile>(StateDir::path() + "/brivanta.log", MAX_BYTES);
    // The first line doubles as a trial write: the sink is replaced only after it succeeds.
    if (!file->append(stamp() + " Brivanta starts")) {
        g_echo = true;
        StateDir::reportUnusable("the log", StateDir::path(), std::strerror(file->lastError()));
        return false;
    }
    g_file = file;
    g_echo = verbose;
    // Called under the log's own lock: it must not log.
    Log::setSink([file, verbose](const std::string& line) {
        file->append(stamp() + " " + line);
        if (verbose) std::fprintf(stderr, "%s\n", line.c_str());
    });
    return true;
}

// The sink holds its own reference to the file, so both must go before it is released.
void stop() {
    Log::setSink({});
    g_file.reset();
    g_echo = true;
}

bool echoesToStderr() { return g_echo; }

std::string currentPath() { return g_file ? g_file->path() : std::string(); }

} // namespace LogFile
