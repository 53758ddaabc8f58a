#pragma once
// The desktop's implementations of the host's services, registered with the host bridge: analytics
// as a local JSON-lines file, no interstitials (none is ever ready and every wait ends at once), the
// browser through xdg-open, "more applications" as a log line, and the reward service as our own
// achievement banner. The account, document, e-mail, log-in and online-storage classes are not
// registered here: their requests are skipped and answered with HostResult::NO_HOST.
#include <string>

namespace DesktopHost {

// The class the desktop's reward service registers (its setJVM).
inline constexpr const char* REWARD_CLASS = "com/winclap/WinClapHelper";

struct Options {
    bool analytics = true; // false: --no-analytics
    // Where the analytics file goes; empty: the state folder (created, and reported when unusable).
    std::string stateDir;
};

// Registers every desktop service. Call at launch before the scene manager is first used, so the
// first-run event is written. Main thread.
void registerAll(const Options& options);
// Unregisters them (tests, the program's end).
void unregisterAll();
// The analytics file in use; empty when analytics are off or have no folder.
std::string analyticsPath();

// Checks that the player's data folder (Files::writableDir) exists or can be made and takes files;
// when not, one line on stderr and in the log says so (the game then keeps its data in memory).
bool checkDataFolder();

// The package directory of an installed program: <executable dir>/../share/brivanta when it holds
// the game's art; empty otherwise (a build tree, where the package sits beside the executable).
std::string installedPackageDir();

} // namespace DesktopHost
