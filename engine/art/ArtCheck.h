#pragma once
// The art check: every picture and sheet the screens name must resolve in the catalogue and render to
// something visible at each of the given scales; and how long each screen's pictures take to rasterise
// from a cold cache, one after another on one thread and all at once on the catalogue's worker pool.
#include <string>
#include <vector>

#include "engine/art/ArtCatalogue.h"

namespace ArtCheck {

// The picture and sheet sections of the asset-name list ("# pictures (314)" followed by one name a line).
struct AssetNames {
    std::vector<std::string> pictures;
    std::vector<std::string> sheets;
};
bool readAssetNames(const std::string& path, AssetNames& out, std::string& error);

struct PictureTime {
    std::string name;
    double milliseconds = 0;
};

struct ScreenTime {
    std::string screen;
    size_t pictures = 0;
    double milliseconds = 0; // one thread, picture after picture
    std::string slowest;     // the picture that took longest, to know where to look
    double slowestMilliseconds = 0;
    std::vector<PictureTime> each; // every picture's one-thread time, slowest first
    double pooledMilliseconds = 0; // the same pictures, cold again, prefetched on the pool
    unsigned poolThreads = 0;
};

struct Report {
    std::vector<std::string> faults; // one line each
    std::vector<ScreenTime> screens;
    size_t pictures = 0;             // picture names checked
    size_t sheets = 0;               // sheet names checked
    size_t renders = 0;              // renders made (names x scales, sheet frames included)
    double poolStartMilliseconds = 0; // starting the pool and one untimed round of every screen on it
};

// Checks `names` against the loaded catalogue (its load problems count as faults too), then times
// every screen of the catalogue at timingScale with the cache cleared before each timing: one thread,
// then the pool (of the catalogue's pool size).
Report run(ArtCatalogue& art, const AssetNames& names, const std::vector<float>& scales, float timingScale);

// True when every pixel is fully transparent.
bool isBlank(const Image& image);

} // namespace ArtCheck
