#include "platform/desktop/Browser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/Log.h"

namespace Browser {
namespace {

// The first executable xdg-open on PATH, found before forking (the child may only exec).
std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue; // a relative PATH entry would depend on the folder we are in
        std::string candidate = dir + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

bool isAllowedUrl(const std::string& url) {
    static const std::string SCHEME = "https://";
    if (url.size() <= SCHEME.size() || url.size() > MAX_URL_BYTES) return false;
    if (url.compare(0, SCHEME.size(), SCHEME) != 0) return false;
    const char first = url[SCHEME.size()];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`')
            return false;
    return true;
}

bool open(const std::string& url) {
    if (!isAllowedUrl(url)) {
        Log::print("Browser: only https:// links are opened; refused a link of %zu bytes", url.size());
        return false;
    }
    const std::string program = findOnPath("xdg-open");
    if (program.empty()) {
        Log::print("Browser: xdg-open is not installed; the link is not opened");
        return false;
    }
    // Everything the children need is prepared here: after fork only exec and _exit are called.
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t child = ::fork();
    if (child < 0) {
        Log::print("Browser: xdg-open could not be started (%s)", std::strerror(errno));
        if (devnull >= 0) ::close(devnull);
        return false;
    }
    if (child == 0) {
        // The middle process leaves at once, so the browser's launcher belongs to init and never
        // becomes a zombie of the game.
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    if (devnull >= 0) ::close(devnull);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::print("Browser: xdg-open could not be started");
        return false;
    }
    Log::print("Browser: opening a link with xdg-open");
    return true;
}

} // namespace Browser
