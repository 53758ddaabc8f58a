#pragma once
// The game's log on the desktop: every line to $XDG_STATE_HOME/brivanta/brivanta.log (kept under
// MAX_BYTES with one older file, brivanta.log.1), each with the time, and to stderr as well with
// --verbose. Without a usable folder the log stays on stderr.
#include <cstddef>
#include <string>

namespace LogFile {

constexpr size_t MAX_BYTES = 1u << 20;

// Sends the log to the file (and to stderr when verbose). False, with one line on stderr, when the
// folder or the file cannot be used; the log then stays on stderr. Call once, early.
bool start(bool verbose);
// Back to stderr only (the program's end, tests).
void stop();
// Whether log lines currently reach stderr.
bool echoesToStderr();
// The file in use; empty when none.
std::string currentPath();

} // namespace LogFile
