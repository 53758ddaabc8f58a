// brivanta-make-effects LIST OUTDIR: renders every effect named in the list ("file recipe seconds" per
// line, # comments) into OUTDIR/file.
#include <cstdio>
#include <sstream>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "tools/audio/Effects.h"

// Returns 2 for wrong arguments, and 1 when the list can't be read or at least one line failed. A
// failing line is only counted, so the effects after it are still rendered.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIST OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string listPath = argv[1], outDir = argv[2];
    std::string text;
    if (!Files::readFile(listPath, text)) {
        Log::print("cannot read %s", listPath.c_str());
        return 1;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0, failures = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        // The comment goes before the line is split, so a blank or comment-only line yields no
        // first word and is skipped without counting as a failure.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string file, recipe, extra;
        double seconds = 0;
        if (!(words >> file)) continue;
        // A fourth word is refused too, and the file name is checked before it is joined to
        // outDir.
        if (!(words >> recipe >> seconds) || (words >> extra) || !Files::isPlainName(file)) {
            Log::print("%s:%d: expected \"file recipe seconds\"", listPath.c_str(), number);
            ++failures;
            continue;
        }
        Audio::Sound sound;
        if (!Audio::renderEffect(recipe, seconds, sound) || !Audio::writeWav(outDir + "/" + file, sound)) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
