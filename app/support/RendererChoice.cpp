#include "app/support/RendererChoice.h"

#include <filesystem>
#include <system_error>

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool hasGraphicsDevice(const std::string& devDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& [dir, prefixes] : {std::pair{devDir + "/dri", std::pair{"renderD", "card"}},
                                        std::pair{devDir, std::pair{"nvidia0", "nvidia0"}}}) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (startsWith(name, prefixes.first) || startsWith(name, prefixes.second)) return true;
        }
        ec.clear();
    }
    return false;
}
} // namespace

bool drawInSoftware(bool asked, const char* renderDriver, const std::string& devDir) {
    if (asked) return true;
    if (renderDriver && *renderDriver) return false; // the player's choice; SDL follows it
    return !hasGraphicsDevice(devDir);
}
