// brivanta-make-music SCORE SOUNDFONT OUT.wav: renders a score's loop through the General MIDI sound
// font into a stereo WAV that loops seamlessly.
#include <cstdio>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "tools/audio/Arrange.h"
#include "tools/audio/FluidRender.h"
#include "tools/audio/Loop.h"
#include "tools/audio/Score.h"

// Runs the steps in strict order: parse, arrange, render, cut, normalise, write. Each step needs
// the result of the one before, so the first failure ends the run with 1, and wrong arguments with
// 2.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SCORE SOUNDFONT OUT.wav\n", argv[0]);
        return 2;
    }
    const std::string scorePath = argv[1], soundFont = argv[2], outPath = argv[3];
    std::string text;
    if (!Files::readFile(scorePath, text)) {
        Log::print("cannot read %s", scorePath.c_str());
        return 1;
    }
    Audio::Score score;
    std::string error;
    if (!Audio::parseScore(text, scorePath, score, error)) {
        Log::print("%s", error.c_str());
        return 1;
    }
    const std::vector<Audio::NoteEvent> notes = Audio::arrange(score);
    Audio::Sound render;
    if (!Audio::renderPasses(score, notes, soundFont, 2, render, error)) {
        Log::print("%s: %s", scorePath.c_str(), error.c_str());
        return 1;
    }
    const size_t loop = Audio::loopFrames(score);
    // The last two arguments are a fiftieth and a tenth of a second, given in frames.
    Audio::Sound cut = Audio::cutLoop(render, loop, Audio::SAMPLE_RATE / 50, Audio::SAMPLE_RATE / 10);
    // An empty result is how a failed cut shows, so it is tested before the level is changed or a
    // file is written.
    if (cut.frames() == 0) {
        Log::print("%s: the loop is too short to cut", scorePath.c_str());
        return 1;
    }
    // Works on the cut piece rather than the full render, so the level is set on exactly the
    // frames that are written.
    Audio::normaliseLoop(cut, score.loudnessDb, -1.0);
    if (!Audio::writeWav(outPath, cut)) return 1;
    Log::print("%s: %zu notes, %.1f s loop", outPath.c_str(), notes.size(), cut.seconds());
    return 0;
}
