#pragma once
// The command line of `brivanta`, in the GNU manner: long options, "--name=value" or "--name value",
// "--" ends the options. Parsing only: nothing is opened or changed here.
#include <string>
#include <vector>

struct GameOptions {
    bool help = false;
    bool version = false;
    // Full screen or a window; the last of --fullscreen / --windowed wins.
    bool fullscreen = false;
    // 0 x 0: a window that fits the desktop.
    int width = 0;
    int height = 0;
    std::string dataDir;   // --data-dir: the player's data (settings, saves)
    std::string assetsDir; // --assets: the package of pictures, sounds and questions
    bool software = false; // --software: SDL's software renderer
    // Developer's options: leave after the first frame is on screen, print the time it took.
    bool exitAfterFirstFrame = false;
    // Developer's option for the launch benchmark: once the first frame is shown, print its time and
    // the window's id; once the main menu takes input, print that time and leave.
    bool exitOnMainMenu = false;
    bool noAnalytics = false; // --no-analytics: no analytics file this session
    bool verbose = false;     // --verbose: the log on stderr as well as in its file
    std::string server;       // --server wss://HOST:PORT: the accounts and online server this session
};

struct CommandLineResult {
    bool ok = true;
    std::string error; // one line, without the program name
};

// Arguments without the program name. On failure `out` holds what was read up to the fault.
CommandLineResult parseCommandLine(const std::vector<std::string>& args, GameOptions& out);

// The text of --help.
std::string usageText(const std::string& program);

// A size such as "1280x720" (320x200 to 16384x16384).
bool parseWindowSize(const std::string& text, int& width, int& height);

// The window of about 80 % of the usable desktop with the design's 3:2 shape.
void defaultWindowSize(int desktopWidth, int desktopHeight, int& width, int& height);
