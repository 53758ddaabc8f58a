#pragma once
// Conversions between Image (premultiplied R,G,B,A bytes) and cairo's ARGB32 surfaces (premultiplied,
// one native-endian 32-bit word per pixel, rows padded to the surface's stride).
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/core/Image.h"

namespace CairoImage {

// Copies a flushed ARGB32 surface into `out`.
void fromSurface(cairo_surface_t* surface, Image& out);

// Turns unpadded ARGB32 words (cairo's layout) into R,G,B,A bytes, in place.
void wordsToRgba(std::vector<uint8_t>& pixels);

// A new ARGB32 surface holding the image; null when it cannot be allocated. The caller destroys it.
cairo_surface_t* toSurface(const Image& image);

} // namespace CairoImage
