#pragma once
// Plays a score's notes through FluidSynth with a General MIDI sound font, two passes of the loop in a
// row, so the second pass carries the first one's ringing tails exactly as every later pass would.
#include <string>
#include <vector>

#include "tools/audio/Arrange.h"
#include "tools/audio/Sound.h"

namespace Audio {

// Frames of one pass of the loop.
size_t loopFrames(const Score& score);

// Renders `passes` passes of the loop into a stereo sound (passes * loopFrames frames). False, with
// `error` set, when FluidSynth or the sound font cannot be loaded or a program is missing from it.
bool renderPasses(const Score& score, const std::vector<NoteEvent>& notes, const std::string& soundFont,
                  int passes, Sound& out, std::string& error);

} // namespace Audio
