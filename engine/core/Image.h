#pragma once
// A raster image in memory: premultiplied RGBA, 8 bits per channel, rows top to bottom, no padding.
#include <cstdint>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};
