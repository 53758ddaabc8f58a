#pragma once
// Counters of expensive work, read by benchmarks and tests to prove that a steady frame creates
// nothing: textures (CPU pictures and renderer uploads) and text renders.
#include <cstdint>

struct EngineStats {
    uint64_t texturesCreated = 0;  // Texture2D objects made (pictures, frames, labels, placeholders)
    uint64_t textureUploads = 0;   // renderer-side textures created from them
    uint64_t textRenders = 0;      // label strings rasterised
    uint64_t pictureRenders = 0;   // pictures rasterised by the image provider
    uint64_t quadsDrawn = 0;

    static EngineStats& get();
    void reset() { *this = EngineStats{}; }
};
