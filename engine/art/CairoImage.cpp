/*
 * Converts pixels between cairo's 32-bit words and the R,G,B,A bytes of Image, in both directions.
 * Both sides hold premultiplied colour, so channels are only reordered, never rescaled.
 */
#include "engine/art/CairoImage.h"

#include <cstring>

namespace CairoImage {

void fromSurface(cairo_surface_t* surface, Image& out) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height) * 4);
    uint8_t* dst = out.pixels.data();
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride because cairo may pad them; the output is packed without gaps.
        const unsigned char* row = data + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x) {
            uint32_t px;
            // Shifting a whole word gives the same result on any byte order: 0x80402010 becomes R
            // 0x40, G 0x20, B 0x10, A 0x80.
            std::memcpy(&px, row + size_t(x) * 4, 4);
            *dst++ = uint8_t(px >> 16);
            *dst++ = uint8_t(px >> 8);
            *dst++ = uint8_t(px);
            *dst++ = uint8_t(px >> 24);
        }
    }
}

void wordsToRgba(std::vector<uint8_t>& pixels) {
    uint8_t* p = pixels.data();
    const size_t n = pixels.size() / 4;
    for (size_t i = 0; i < n; ++i, p += 4) {
        uint32_t px;
        // The word is copied out before its four bytes are overwritten, which makes the in-place
        // conversion possible.
        std::memcpy(&px, p, 4);
        p[0] = uint8_t(px >> 16);
        p[1] = uint8_t(px >> 8);
        p[2] = uint8_t(px);
        p[3] = uint8_t(px >> 24);
    }
}

cairo_surface_t* toSurface(const Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    // On failure cairo returns an error surface, not null, and it still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* src = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        unsigned char* row = data + size_t(y) * size_t(stride);
        for (int x = 0; x < image.width; ++x, src += 4) {
            uint32_t px = uint32_t(src[3]) << 24 | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | uint32_t(src[2]);
            std::memcpy(row + size_t(x) * 4, &px, 4);
        }
    }
    // Cairo must be told that the pixels were written directly, or it may go on using stale
    // contents.
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace CairoImage
