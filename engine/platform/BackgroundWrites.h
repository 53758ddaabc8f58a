#pragma once
// Whole-file atomic writes (Files::writeAtomic) on one background thread, for files written while a
// screen animates (the game's save at every turn and move), whose two fsyncs would otherwise stall
// the frame. Writes run in the order asked; a newer write of a path still waiting replaces the older,
// so only the newest content is written. Failures are logged. Anyone who reads, replaces or removes
// such a file calls finish() first, so it sees the newest content and no queued write overtakes it.
#include <cstddef>
#include <string>

namespace BackgroundWrites {

// Queues the bytes for path (copied); returns at once. Any thread.
void writeAtomic(const std::string& path, std::string bytes);
// Returns once every write asked for so far is done (written or failed and logged). Any thread.
void finish();
// Writes still waiting or running (for tests).
size_t pending();

} // namespace BackgroundWrites
