/*
 * Encodes an image to PNG bytes in memory through a cairo surface, then passes the complete bytes
 * to an atomic file write, so a failed encoding never touches the target path.
 */
#include "engine/art/PngFile.h"

#include <cairo.h>

#include "engine/art/CairoImage.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace PngFile {

namespace {

// The closure is the string given to cairo_surface_write_to_png_stream; cairo may deliver the PNG
// in several pieces, so each is appended after the last.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

bool encode(const Image& image, std::string& png) {
    if (image.empty()) return false;
    cairo_surface_t* surface = CairoImage::toSurface(image);
    if (!surface) return false;
    png.clear();
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, &appendBytes, &png);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

bool write(const Image& image, const std::string& path) {
    std::string png;
    if (!encode(image, png)) {
        Log::print("PNG: cannot encode a %d x %d image for %s", image.width, image.height, path.c_str());
        return false;
    }
    return Files::writeAtomic(path, png); // logs its own failure
}

} // namespace PngFile
