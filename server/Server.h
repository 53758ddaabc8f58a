#pragma once
// brivanta-server as a whole: storage, TLS, the listening socket, the room-event channel and clean
// shutdown on SIGINT/SIGTERM.
#include <string>

#include "server/Config.h"

namespace Server {

// Runs in the foreground until a signal arrives. Returns the process exit code.
int run(const Config& config);

} // namespace Server
