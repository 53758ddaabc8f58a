#pragma once
// Cuts one seamless pass of a loop out of a render of two passes.
#include <cstddef>

#include "tools/audio/Sound.h"

namespace Audio {

// `render` holds two passes of `loop` frames. The cut starts near the second pass's start, at most
// `search` frames earlier, where both channels are closest to zero (so the first play starts without
// a click), and runs one pass long. Its last `crossfade` frames blend into the frames that precede
// the cut's start in the first pass, so the file's end leads into its beginning sample for sample.
// Returns an empty sound when the render is too short.
Sound cutLoop(const Sound& render, size_t loop, size_t search, size_t crossfade);

// One gain for the whole loop (a limiter would bend the join): the RMS reaches targetDb unless that
// would push the peak above ceilingDb.
void normaliseLoop(Sound& s, double targetDb, double ceilingDb);

} // namespace Audio
