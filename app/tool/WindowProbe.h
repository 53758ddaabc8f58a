#pragma once
// Programs measured from outside, in a real window (needs a display; xvfb-run on a machine without one):
// starting them, the time to their first frame, their CPU use, and the baseline SDL window.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace WindowProbe {

std::string selfPath();
// The game next to this tool.
std::string defaultGame();
// A fresh folder for the game's data, under the temporary folder.
std::string scratchDir();

// Starts argv with stdout on a pipe (stderr to /dev/null); the child's pid and the read end.
bool spawn(const std::vector<std::string>& argv, pid_t& pid, int& out);
// Ends a child started by spawn and closes its pipe.
void stop(pid_t pid, int out);
// Milliseconds from the start of the process until it writes a line with "first frame"; -1 on failure.
double timeToFirstFrame(const std::vector<std::string>& argv);
// Milliseconds from the start of the process until it writes a line containing `marker`; every
// whole line before it is handed to onLine as it arrives (which may act on the program, e.g. press
// a key). -1 on failure or after 20 s without output. The process is ended afterwards.
double timeToLine(const std::vector<std::string>& argv, const std::string& marker,
                  const std::function<void(const std::string& line)>& onLine = {});
// utime + stime of a running process, in seconds (the counters getrusage reports); -1 when it is gone.
double cpuSeconds(pid_t pid);
// The same to the nanosecond, summed over the process's threads (/proc/PID/task/*/schedstat).
double taskCpuSeconds(pid_t pid);
// Waits until the process used no CPU for two seconds in a row, at most `limit` seconds; true if it did.
bool settle(pid_t pid, int limit, int& waited);

// The baseline program: SDL's video, one window of the size with a renderer, one frame cleared and
// shown ("first frame" on stdout), then only waiting for events until it is ended.
int emptyWindow(int width, int height);

} // namespace WindowProbe
