// brivanta-tool art: checks the picture catalogue against the names the screens use, renders one
// picture, or draws a contact sheet of all of them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tool/ToolCommand.h"
#include "engine/art/ArtCatalogue.h"
#include "engine/art/ArtCheck.h"
#include "engine/art/ContactSheet.h"
#include "engine/art/PngFile.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace {

// The scales of a 640 x 480 and a 1280 x 720 window (sprite scale = height / 640); the second is
// the one rasterising time is reported for.
const float CHECK_SCALES[] = {0.75f, 1.125f};
const float TIMING_SCALE = 1.125f;
// Every picture of one screen, rasterised cold on the worker pool, within this.
const double SCREEN_TARGET_MS = 300;

int usage() {
    std::fprintf(stderr,
                 "usage: brivanta-tool art check [--names FILE] [--assets DIR] [--threads N] [--verbose]\n"
                 "       brivanta-tool art render NAME [--scale S] --out FILE.png [--assets DIR]\n"
                 "       brivanta-tool art sheet --out FILE.png [--columns N] [--assets DIR]\n");
    // Exit code 2 marks a wrong command line; work that was started and failed gives 1.
    return 2;
}

// --assets DIR, else $BRIVANTA_ASSETS, else the assets folder beside the executable.
std::string packageDir(const ToolArgs& args) {
    // The arguments go in first, because the folder asked for next may depend on --assets.
    Files::applyCommandLine(args);
    return Files::packageDir();
}

// Loads <package>/art/catalogue.json; load problems stay in the catalogue for the check to report.
bool loadCatalogue(const ToolArgs& args, ArtCatalogue& art) {
    std::string path = packageDir(args) + "/art/catalogue.json";
    if (!std::filesystem::exists(path)) {
        std::fprintf(stderr, "art: no catalogue at %s (build the assets target, or pass --assets DIR)\n", path.c_str());
        return false;
    }
    Log::setQuiet(true); // faults of other pictures are not this command's business
    bool ok = art.load(path);
    Log::setQuiet(false);
    // A catalogue with some faulty entries still serves: load may report failure, yet the names it
    // did take are enough to go on with.
    return ok || !art.pictureNames().empty();
}

bool parseScale(const std::string& text, float& scale) {
    char* end = nullptr;
    scale = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "1.5x" stops at the x and fails. strtof also accepts "inf"
    // and "nan", which isfinite turns away. The scale is written even when the result is false, so
    // callers must not use it then.
    return end && *end == '\0' && std::isfinite(scale) && scale > 0;
}

// Reads the expected names, loads the catalogue and lets ArtCheck::run compare and render, then
// prints the report. The names come first, so an unreadable list ends the command before any
// picture is rendered. Returns 0 without faults, 1 with faults or no list, and 2 for a bad
// --threads.
int runCheck(const ToolArgs& args) {
    std::string namesPath;
    if (!toolFlag(args, "--names", namesPath)) namesPath = packageDir(args) + "/art/asset-names.txt";
    ArtCheck::AssetNames names;
    std::string error;
    if (!ArtCheck::readAssetNames(namesPath, names, error)) {
        std::fprintf(stderr, "art check: %s\n", error.c_str());
        return 1;
    }
    ArtCatalogue art;
    std::string threadsText;
    if (toolFlag(args, "--threads", threadsText)) {
        // atoi gives 0 for text that is not a number, so the lower bound catches that as well.
        int n = std::atoi(threadsText.c_str());
        if (n < 1 || n > int(ArtCatalogue::MAX_POOL_THREADS)) {
            std::fprintf(stderr, "art check: --threads takes a number from 1 to %u\n", ArtCatalogue::MAX_POOL_THREADS);
            return 2;
        }
        // The size has to be set before ArtCheck::run, which does the renders that are timed on
        // the pool. Without the flag the catalogue keeps its own choice.
        art.setPoolSize(unsigned(n));
    }
    std::string catalogue = packageDir(args) + "/art/catalogue.json";
    Log::setQuiet(true); // every fault comes out below, once
    // The result is dropped on purpose: load problems stay in the catalogue, and the check is
    // handed that same object. Stopping here would hide the remaining faults.
    art.load(catalogue);
    std::vector<float> scales(std::begin(CHECK_SCALES), std::end(CHECK_SCALES));
    ArtCheck::Report report = ArtCheck::run(art, names, scales, TIMING_SCALE);
    Log::setQuiet(false);

    for (const auto& fault : report.faults) std::printf("FAULT %s\n", fault.c_str());
    size_t slow = 0;
    for (const auto& s : report.screens) {
        // Only the pooled time is held against the target, and exactly 300 ms still counts as
        // within. The time on one thread is printed for comparison.
        bool met = s.pooledMilliseconds <= SCREEN_TARGET_MS;
        if (!met) ++slow;
        std::printf("screen %s: %zu pictures cold at scale %g (1280 x 720): %.1f ms on one thread, %.1f ms on a "
                    "pool of %u (%s the %.0f ms target); slowest %s, %.1f ms\n",
                    s.screen.c_str(), s.pictures, double(TIMING_SCALE), s.milliseconds, s.pooledMilliseconds,
                    s.poolThreads, met ? "within" : "OVER", SCREEN_TARGET_MS, s.slowest.empty() ? "-" : s.slowest.c_str(),
                    s.slowestMilliseconds);
    }
    std::printf("render pool: %u threads, started and run once over every screen in %.1f ms\n", art.poolSize(),
                report.poolStartMilliseconds);
    if (toolHas(args, "--verbose"))
        for (const auto& s : report.screens)
            for (const auto& p : s.each) std::printf("  %s %-40s %7.2f ms\n", s.screen.c_str(), p.name.c_str(), p.milliseconds);
    // Times are reported, not judged: they depend on the machine and its load, faults do not.
    if (slow) std::printf("art check: %zu screens over the %.0f ms target\n", slow, SCREEN_TARGET_MS);
    std::printf("art check: %zu pictures and %zu sheets checked (%zu renders at scales %g and %g), %zu faults\n",
                report.pictures, report.sheets, report.renders, double(CHECK_SCALES[0]), double(CHECK_SCALES[1]),
                report.faults.size());
    return report.faults.empty() ? 0 : 1;
}

int runRender(const ToolArgs& args) {
    // args[0] is the word "render", so the name must come second. Something starting with "--" in
    // its place means the name was left out.
    if (args.size() < 2 || args[1].rfind("--", 0) == 0) return usage();
    const std::string name = args[1];
    std::string out, scaleText = "1";
    if (!toolFlag(args, "--out", out)) return usage();
    float scale = 1;
    // parseScale runs only when the flag is given; otherwise the scale stays 1.
    if (toolFlag(args, "--scale", scaleText) && !parseScale(scaleText, scale)) {
        std::fprintf(stderr, "art render: the scale must be a positive number, not \"%s\"\n", scaleText.c_str());
        return 2;
    }
    ArtCatalogue art;
    if (!loadCatalogue(args, art)) return 1;
    Image img;
    if (!art.renderPicture(name, scale, img)) return 1; // the catalogue logged why
    if (!PngFile::write(img, out)) return 1;
    std::printf("%s at scale %g: %d x %d pixels -> %s\n", name.c_str(), double(scale), img.width, img.height, out.c_str());
    return 0;
}

int runSheet(const ToolArgs& args) {
    std::string out, columnsText;
    if (!toolFlag(args, "--out", out)) return usage();
    int columns = 8;
    if (toolFlag(args, "--columns", columnsText)) {
        columns = std::atoi(columnsText.c_str());
        // The lower bound also catches text that is not a number, which atoi reads as 0.
        if (columns < 1 || columns > 100) {
            std::fprintf(stderr, "art sheet: --columns takes a number from 1 to 100\n");
            return 2;
        }
    }
    ArtCatalogue art;
    if (!loadCatalogue(args, art)) return 1;
    std::vector<std::string> names = art.pictureNames();
    Image sheet;
    // Pictures that fail are counted and summed up in the line printed below, so their log
    // messages are held back while the sheet is built.
    Log::setQuiet(true);
    size_t failed = ContactSheet::build(art, names, sheet, columns);
    Log::setQuiet(false);
    if (!PngFile::write(sheet, out)) return 1;
    std::printf("contact sheet: %zu pictures, %zu failed (magenta) -> %s (%d x %d)\n", names.size(), failed, out.c_str(),
                sheet.width, sheet.height);
    // Failed pictures do not change the exit code here; the check command is the one that reports
    // faults that way.
    return 0;
}

// The first argument picks the sub-command, and the arguments are handed on whole, with that word
// still in front. runRender counts on this when it takes the name from args[1].
int runArt(const ToolArgs& args) {
    if (args.empty()) return usage();
    if (args[0] == "check") return runCheck(args);
    if (args[0] == "render") return runRender(args);
    if (args[0] == "sheet") return runSheet(args);
    return usage();
}

} // namespace

// The constructor runs before main, so the command is known by the time the tool looks at its
// arguments. Being static keeps the name cmd private to this source file, and other commands can
// use the same one.
static ToolCommand cmd("art", "check the picture catalogue, render a picture, draw a contact sheet", &runArt);
