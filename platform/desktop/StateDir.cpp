/*
 * Finds and prepares the folder for the log and analytics, and tells the player when a folder
 * cannot be used.
 */
#include "platform/desktop/StateDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/platform/Log.h"
#include "platform/desktop/LogFile.h"

namespace StateDir {

// Only absolute values count; a relative XDG_STATE_HOME is passed over in favour of HOME.
std::string path() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/brivanta";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/brivanta";
    return {};
}

bool ensure(std::string& why) {
    const std::string dir = path();
    if (dir.empty()) {
        why = "neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    // An existing folder may still be closed to this user, which creating it would not reveal.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

void reportUnusable(const std::string& what, const std::string& folder, const std::string& why) {
    const std::string line = "brivanta: " + what + " cannot be kept in " + (folder.empty() ? "(no folder)" : folder) +
                             " (" + why + "); the game goes on without it";
    // The log reaches stderr only with --verbose; this line must reach the player either way.
    if (!LogFile::echoesToStderr()) std::fprintf(stderr, "%s\n", line.c_str());
    // Runs in both cases, so the line reaches the log's sink whether or not it was printed above.
    Log::print("%s", line.c_str());
}

} // namespace StateDir
