/*
 * Renders every listed picture and sheet frame through the catalogue at the given scales, then
 * times its screens. readAssetNames supplies the names; run hands each distinct one to
 * checkPicture, which returns a single fault text covering all scales. The timings come last
 * because they count on both the calling thread and the pool having drawn already. All rendering
 * shares the catalogue's cache, so run empties it before each timing and again at the end.
 */
#include "engine/art/ArtCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>

#include "engine/platform/Log.h"

namespace ArtCheck {

namespace {

// Carriage returns are stripped too, so a list with Windows line endings gives the same names. A
// line of blanks becomes empty.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string scaleText(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(s));
    return buf;
}

// Renders a name at every scale; returns the fault text, empty when it is fine. The catalogue's own
// log line says why a render failed, so it is captured and quoted.
std::string checkPicture(ArtCatalogue& art, const std::string& name, const std::vector<float>& scales, size_t& renders) {
    std::vector<std::string> failedAt, blankAt;
    std::string reason;
    for (float s : scales) {
        Log::Capture capture;
        Image img;
        ++renders;
        if (!art.renderPicture(name, s, img)) {
            failedAt.push_back(scaleText(s));
            // The reason comes from the first failing scale that logged anything, and is its last
            // line; later failures only add their scale to the list.
            if (reason.empty() && !capture.lines().empty()) reason = capture.lines().back();
        } else if (isBlank(img)) {
            blankAt.push_back(scaleText(s));
        }
    }
    // Joins the scales for reading: 0.5, 1 and 2 become "0.5, 1 and 2".
    auto list = [](const std::vector<std::string>& v) {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) out += (i ? (i + 1 == v.size() ? " and " : ", ") : "") + v[i];
        return out;
    };
    if (!failedAt.empty()) {
        if (reason.rfind("Art: ", 0) == 0) reason = reason.substr(5);
        if (reason.empty()) reason = "picture \"" + name + "\" does not render";
        return reason + " (at " + list(failedAt) + ")";
    }
    // Blank scales are mentioned only when no scale failed, so a picture yields at most one fault.
    if (!blankAt.empty()) return "picture \"" + name + "\" renders empty, fully transparent (at " + list(blankAt) + ")";
    return "";
}

} // namespace

bool readAssetNames(const std::string& path, AssetNames& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Cleared only once the file is open: an unreadable path leaves the caller's lists as they
    // were, while a file without sections leaves them empty.
    out = AssetNames{};
    std::vector<std::string>* section = nullptr;
    bool sawSection = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty()) continue;
        if (line[0] == '#') {
            std::string header = trim(line.substr(1));
            std::string word = header.substr(0, header.find(' '));
            if (header.find('(') == std::string::npos) continue; // a comment, not a section
            sawSection = true;
            // "# pictures (314)" gives the word "pictures". Any other heading with a parenthesis
            // sets the pointer to null, so names below it are skipped until the next known
            // section.
            section = word == "pictures" ? &out.pictures : word == "sheets" ? &out.sheets : nullptr;
            continue;
        }
        if (section) section->push_back(line);
    }
    if (!sawSection) {
        error = path + " has no \"# pictures (n)\" or \"# sheets (n)\" section";
        return false;
    }
    return true;
}

bool isBlank(const Image& image) {
    // Byte 3 is the alpha of the first R,G,B,A pixel. An image with no pixels counts as blank.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 0) return false;
    return true;
}

Report run(ArtCatalogue& art, const AssetNames& names, const std::vector<float>& scales, float timingScale) {
    Report report;
    for (const auto& p : art.problems()) report.faults.push_back(p);

    // Shared by both loops, so a frame that is also listed as a picture, or sits in two sheets, is
    // rendered once. The picture and sheet counts still include repeats.
    std::set<std::string> checked;
    for (const auto& name : names.pictures) {
        ++report.pictures;
        if (!checked.insert(name).second) continue;
        std::string fault = checkPicture(art, name, scales, report.renders);
        if (!fault.empty()) report.faults.push_back(fault);
    }
    for (const auto& sheet : names.sheets) {
        ++report.sheets;
        std::vector<std::string> frames;
        if (!art.sheetFrames(sheet, frames)) {
            report.faults.push_back("sheet \"" + sheet + "\" is not in the catalogue");
            continue;
        }
        if (frames.empty()) {
            report.faults.push_back("sheet \"" + sheet + "\" has no frames");
            continue;
        }
        for (const auto& frame : frames) {
            if (!checked.insert(frame).second) continue;
            std::string fault = checkPicture(art, frame, scales, report.renders);
            if (!fault.empty()) report.faults.push_back(fault + " [frame of " + sheet + "]");
        }
    }

    const auto screens = art.screens();
    {
        // The one-thread figures come from a thread that has just drawn everything above; the pool
        // gets the same start (its threads' allocator arenas and caches), once, before any timing.
        Log::Capture quiet;
        auto start = std::chrono::steady_clock::now();
        art.startPool();
        // Pictures checked above at timingScale may still be cached, which would leave the pool
        // nothing to draw.
        art.clearCache();
        for (const auto& [screen, pictures] : screens) art.prefetchPictures(pictures, timingScale);
        report.poolStartMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    for (const auto& [screen, pictures] : screens) {
        // A name listed twice would be a cache hit the second time and add a meaningless,
        // near-zero time.
        std::set<std::string> unique(pictures.begin(), pictures.end());
        art.clearCache();
        Log::Capture quiet; // faults were reported above
        ScreenTime time;
        time.screen = screen;
        time.pictures = unique.size();
        Image img;
        for (const auto& name : unique) {
            auto start = std::chrono::steady_clock::now();
            art.renderPicture(name, timingScale, img);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            time.milliseconds += ms;
            time.each.push_back({name, ms});
            if (ms > time.slowestMilliseconds) {
                time.slowestMilliseconds = ms;
                time.slowest = name;
            }
        }

        // The one-thread round has just cached these pictures; the pool must start cold for the
        // two figures to compare.
        art.clearCache();
        std::vector<std::string> list(unique.begin(), unique.end());
        auto start = std::chrono::steady_clock::now();
        art.prefetchPictures(list, timingScale);
        time.pooledMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        time.poolThreads = art.poolSize();

        // Equal times keep the alphabetical order they got from the set.
        std::stable_sort(time.each.begin(), time.each.end(),
                         [](const PictureTime& a, const PictureTime& b) { return a.milliseconds > b.milliseconds; });
        report.screens.push_back(time);
    }
    art.clearCache();
    return report;
}

} // namespace ArtCheck
