/*
 * Registers the desktop's analytics, advertising, browser and reward handlers with the host
 * bridge, and checks the folders the game depends on. registerAll sets up the handlers and opens
 * the analytics log that trackEvent writes to; unregisterAll takes both away again. The folder
 * helpers stand apart from this and can be called without registering anything.
 */
#include "platform/desktop/DesktopHost.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/desktop/AchievementBanner.h"
#include "platform/desktop/AnalyticsLog.h"
#include "platform/desktop/Browser.h"
#include "platform/desktop/StateDir.h"

namespace DesktopHost {
namespace {

// Null when analytics are off or have no folder; users of it check for that first.
std::unique_ptr<AnalyticsLog> g_analytics;

// Returns a reference, so the fallback is a static string that outlives the call. A reference into
// args is good only as long as args is.
const std::string& text(const Host::Args& args, size_t i) {
    static const std::string EMPTY;
    const std::string* s = i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
    return s ? *s : EMPTY;
}

void registerAnalytics(const Options& options) {
    Host::HostBridge* bridge = Host::HostBridge::getInstance();
    const char* cls = Host::ANALYTICS_CLASS;
    // Dropped first, so that registering again with analytics off does not leave the earlier file
    // in use.
    g_analytics.reset();
    if (options.analytics) {
        std::string dir = options.stateDir, why;
        if (dir.empty()) {
            if (StateDir::ensure(why))
                dir = StateDir::path();
            else
                StateDir::reportUnusable("analytics", StateDir::path(), why);
        }
        // An unusable folder leaves the log null, and trackEvent is registered regardless: the
        // game's calls are then accepted and do nothing.
        if (!dir.empty()) g_analytics = std::make_unique<AnalyticsLog>(dir + "/" + AnalyticsLog::FILE_NAME);
    }
    bridge->registerMethod(cls, "trackEvent", Host::SIG_SS_VOID, [](const Host::Args& a) {
        if (g_analytics) g_analytics->record(text(a, 0), text(a, 1));
        return Host::Value{};
    });
    // No advertising on the desktop: nothing is ever ready, and a wait ends at the first frame.
    bridge->registerMethod(cls, "cacheInterstitial", Host::SIG_VOID, [](const Host::Args&) { return Host::Value{}; });
    bridge->registerMethod(cls, "showInterstitial", Host::SIG_VOID, [](const Host::Args&) { return Host::Value{}; });
    bridge->registerMethod(cls, "hasCachedInterstitial", Host::SIG_BOOL,
                           [](const Host::Args&) { return Host::Value{false}; });
    bridge->registerMethod(cls, "hasDismissedInterstitial", Host::SIG_BOOL,
                           [](const Host::Args&) { return Host::Value{true}; });
    bridge->registerMethod(cls, "showMoreApps", Host::SIG_VOID, [](const Host::Args&) {
        Log::print("Desktop: there is no panel of more applications");
        return Host::Value{};
    });
    // The result is not passed on, since the method returns nothing to the game; Browser::open
    // logs a refused link itself.
    bridge->registerMethod(cls, "openBrowser", Host::SIG_S_VOID, [](const Host::Args& a) {
        Browser::open(text(a, 0));
        return Host::Value{};
    });
}

// The class name given to setJVM and the one the method is registered under must stay the same.
void registerRewards() {
    Java_com_winclap_WinClapHelper_setJVM(REWARD_CLASS);
    Host::HostBridge::getInstance()->registerMethod(
        REWARD_CLASS, Host::REWARD_METHOD, Host::SIG_S_VOID, [](const Host::Args& a) {
            // rewardShowed is handed over as a callback, so the banner decides when the game hears
            // that the reward was shown.
            AchievementBanner::getInstance()->enqueue(text(a, 0), [] { Java_com_winclap_WinClapHelper_rewardShowed(); });
            return Host::Value{};
        });
}

} // namespace

void registerAll(const Options& options) {
    registerAnalytics(options);
    registerRewards();
}

void unregisterAll() {
    Host::HostBridge::getInstance()->unregisterClass(Host::ANALYTICS_CLASS);
    Host::HostBridge::getInstance()->unregisterClass(REWARD_CLASS);
    g_analytics.reset();
}

std::string analyticsPath() { return g_analytics ? g_analytics->path() : std::string(); }

// Works in two steps, so the player is told whether the folder is missing or merely closed to
// writing.
bool checkDataFolder() {
    const std::string dir = Files::writableDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        StateDir::reportUnusable("your settings, saved games and achievements", dir, "the folder cannot be created");
        return false;
    }
    // Making a file in a folder takes both write and search permission, hence the two flags.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        StateDir::reportUnusable("your settings, saved games and achievements", dir, std::strerror(errno));
        return false;
    }
    return true;
}

// Follows the link to the running executable, so the working directory does not matter:
// /usr/bin/game leads to /usr/share/brivanta. An unreadable link gives an empty result.
std::string installedPackageDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path share = exe.parent_path().parent_path() / "share" / "brivanta";
    if (std::filesystem::is_directory(share / "art", ec)) return share.lexically_normal().string();
    return {};
}

} // namespace DesktopHost
