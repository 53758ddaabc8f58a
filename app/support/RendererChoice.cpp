#include "app/support/RendererChoice.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {
// A device node of a graphics card: DRM render or card nodes, or the proprietary NVIDIA driver's.
bool hasGraphicsDevice(const std::string& devDir) {
    const std::pair<std::string, const char*> nodes[] = {
        {devDir + "/dri", "renderD"}, {devDir + "/dri", "card"}, {devDir, "nvidia0"}};
    for (const auto& [dir, prefix] : nodes) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().rfind(prefix, 0) == 0) return true;
    }
    return false;
}
} // namespace

bool drawInSoftware(bool asked, const char* renderDriver, const std::string& devDir) {
    if (asked) return true;
    if (renderDriver && *renderDriver) return false; // the player's choice; SDL follows it
    return !hasGraphicsDevice(devDir);
}
