/*
 * Turns the argument list into GameOptions in one pass from left to right, stopping at the first
 * fault with a one-line message. Each argument is split at its "=" when it has one, matched by
 * name, and then either sets a switch or goes through a check of its value before it is stored.
 * The size helpers are shared with the program's start: one reads an explicit size, the other
 * picks a size from the desktop when none was given. The help text is kept by hand beside the
 * parser.
 */
#include "app/support/CommandLine.h"

#include <algorithm>
#include <cstdlib>

#include "platform/desktop/CloudService.h"

namespace {

// Only whether the address parses matters; host and port are dropped, and the option keeps the
// text as typed.
bool validServerAddress(const std::string& text) {
    std::string host;
    uint16_t port = 0;
    return DesktopHost::parseServerAddress(text, host, port);
}
// The message for a bad --size spells these limits out, so change both together.
constexpr int MIN_WIDTH = 320, MIN_HEIGHT = 200, MAX_SIDE = 16384;

// Digits only, so signs, spaces and an empty string are refused. Six digits at most (999999) keep
// atoi within int.
bool parseInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::atoi(s.c_str());
    return true;
}
} // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
    // The first x splits the text: "1280x720x2" leaves "720x2" for the height, which parseInt
    // refuses.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    if (w < MIN_WIDTH || h < MIN_HEIGHT || w > MAX_SIDE || h > MAX_SIDE) return false;
    // Written only once both numbers pass, so a refused size leaves the caller's values alone.
    width = w;
    height = h;
    return true;
}

void defaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height) {
    // The caller passes zeros when the desktop's size is unknown.
    if (desktopWidth <= 0 || desktopHeight <= 0) {
        width = 960;
        height = 640;
        return;
    }
    // Never below 480 x 320, where the smallest text stays readable.
    double w = std::max(480.0, std::min(desktopWidth * 0.8, desktopHeight * 0.8 * 1.5));
    // A 1920x1080 desktop gives min(1536, 1296) = 1296, so the window is 1296x864: the height is
    // the limit there.
    width = static_cast<int>(w);
    height = static_cast<int>(w / 1.5);
}

CommandLineResult parseCommandLine(const std::vector<std::string>& args, GameOptions& out) {
    auto fail = [](std::string message) { return CommandLineResult{false, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // No plain arguments are taken, so "--" is accepted only as the last one.
        if (arg == "--") {
            if (i + 1 < args.size()) return fail("unexpected argument '" + args[i + 1] + "'");
            break;
        }
        if (arg.rfind("--", 0) != 0) {
            // "-v" is reported as an option, a lone "-" as a plain argument.
            if (arg.size() > 1 && arg[0] == '-') return fail("unrecognized option '" + arg + "'");
            return fail("unexpected argument '" + arg + "'");
        }
        std::string name = arg, value;
        bool hasValue = false;
        // Only the first "=" splits, so "--data-dir=/a=b" gives the folder "/a=b".
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Refuses "--help=x" by returning false with the target unchanged; the check after the
        // chain turns that into the error.
        auto flag = [&](bool& target) {
            if (hasValue) return false;
            target = true;
            return true;
        };
        // An option that needs a value takes the next argument when it has no "=value".
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            // Moving i on keeps the loop from reading the value as an option. The value is taken
            // whatever it looks like, even with leading dashes.
            value = args[++i];
            return true;
        };
        // Stays true for options with a value, which report their own errors.
        bool noValueAllowed = true;
        if (name == "--help") {
            noValueAllowed = flag(out.help);
        } else if (name == "--version") {
            noValueAllowed = flag(out.version);
        } else if (name == "--fullscreen") {
            // A throwaway target: flag() only checks here that no value was attached.
            bool on = false;
            noValueAllowed = flag(on);
            out.fullscreen = true;
        } else if (name == "--windowed") {
            bool on = false;
            noValueAllowed = flag(on);
            out.fullscreen = false;
        } else if (name == "--software") {
            noValueAllowed = flag(out.software);
        } else if (name == "--exit-after-first-frame") {
            noValueAllowed = flag(out.exitAfterFirstFrame);
        } else if (name == "--exit-on-main-menu") {
            noValueAllowed = flag(out.exitOnMainMenu);
        } else if (name == "--no-analytics") {
            noValueAllowed = flag(out.noAnalytics);
        } else if (name == "--verbose") {
            noValueAllowed = flag(out.verbose);
        } else if (name == "--server") {
            if (!takeValue()) return fail("option '" + name + "' requires an argument");
            if (!validServerAddress(value))
                return fail("invalid server '" + value + "' (expected wss://HOST:PORT, e.g. wss://localhost:7443)");
            out.server = value;
        } else if (name == "--size" || name == "--data-dir" || name == "--assets") {
            if (!takeValue()) return fail("option '" + name + "' requires an argument");
            if (name == "--size") {
                // Sets width and height together or not at all, so the program can test the width
                // alone to know a size was given.
                if (!parseWindowSize(value, out.width, out.height))
                    return fail("invalid size '" + value + "' (expected WIDTHxHEIGHT from 320x200 to 16384x16384, e.g. 1280x720)");
            } else if (value.empty()) {
                return fail("option '" + name + "' requires a folder");
            } else {
                (name == "--data-dir" ? out.dataDir : out.assetsDir) = value;
            }
        } else {
            return fail("unrecognized option '" + arg + "'");
        }
        if (!noValueAllowed) return fail("option '" + name + "' doesn't allow an argument");
    }
    return {};
}

// A new option in the parser needs its entry here too.
std::string usageText(const std::string& program) {
    return "Usage: " + program + " [OPTION]...\n"
           "Brivanta, a trivia board game in Spanish for one to six players.\n"
           "\n"
           "  --windowed           play in a window (the default)\n"
           "  --fullscreen         play full screen (F11 switches while playing)\n"
           "  --size WxH           the window's size in pixels, e.g. 1280x720\n"
           "                       (by default about 80 % of the desktop)\n"
           "  --data-dir DIR       keep settings and saved games in DIR\n"
           "                       (default $XDG_DATA_HOME/brivanta or ~/.local/share/brivanta)\n"
           "  --assets DIR         read pictures, sounds and questions from DIR\n"
           "  --software           draw with the software renderer\n"
           "  --server wss://HOST:PORT\n"
           "                       the accounts and online server (default: the setting\n"
           "                       ServerAddress, else wss://localhost:7443)\n"
           "  --no-analytics       keep no analytics file this session\n"
           "                       (events go to $XDG_STATE_HOME/brivanta/analytics.jsonl)\n"
           "  --verbose            print the log on stderr too\n"
           "                       (it is kept in $XDG_STATE_HOME/brivanta/brivanta.log)\n"
           "  --exit-after-first-frame\n"
           "                       leave once the first frame is shown and print how long it took\n"
           "  --exit-on-main-menu  print when the first frame is shown and when the main menu\n"
           "                       takes input, then leave (for timing a skip of the splashes)\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "\n"
           "Exit status: 0 when the game ends normally, 1 when it cannot start, 2 for bad arguments.\n";
}
