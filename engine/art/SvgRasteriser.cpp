/*
 * Parses SVG text with librsvg, works out the size of the drawing in its own units, and renders it
 * through a cairo matrix that stretches it to the requested pixels. The pixels are drawn either
 * straight into the image's buffer or into a separate surface that is converted afterwards. The
 * output image is assigned only after rendering succeeded, so a failure leaves it untouched.
 */
#include "engine/art/SvgRasteriser.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <utility>

#include "engine/art/CairoImage.h"

namespace SvgRasteriser {

namespace {

std::string oneLine(const char* message) {
    std::string s = message ? message : "unknown error";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

bool rasterise(const std::string& svg, const std::string& baseFile, int width, int height, Image& out,
               std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "empty pixel size";
        return false;
    }
    // The stream borrows the bytes of svg without copying them. That holds because the document is
    // read synchronously, while the caller's string is still alive.
    GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), gssize(svg.size()), nullptr);
    GFile* base = baseFile.empty() ? nullptr : g_file_new_for_path(baseFile.c_str());
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &gerror);
    g_object_unref(stream);
    if (base) g_object_unref(base);
    if (!handle) {
        error = oneLine(gerror ? gerror->message : nullptr);
        g_clear_error(&gerror);
        return false;
    }

    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength lengthW, lengthH;
    RsvgRectangle viewBox{0, 0, 0, 0};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthW, &hasHeight, &lengthH, &hasViewBox, &viewBox);
    double boxW = 0, boxH = 0;
    // A viewBox with a positive area takes precedence over width and height. Without one, the size
    // must be convertible to pixels, which percentage lengths are not.
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
        boxW = viewBox.width;
        boxH = viewBox.height;
    } else if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &boxW, &boxH) || boxW <= 0 || boxH <= 0) {
        g_object_unref(handle);
        error = "the SVG has neither a viewBox nor an absolute width and height";
        return false;
    }

    // Cairo draws straight into the image's own buffer when its rows need no padding (always, for
    // ARGB32), so a full-screen picture costs one buffer, not a surface plus a copy.
    Image image;
    const bool direct = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) == width * 4;
    cairo_surface_t* surface = nullptr;
    if (direct) {
        image.width = width;
        image.height = height;
        // Cairo draws over whatever the buffer holds, so it starts as zeros, which is fully
        // transparent.
        image.pixels.assign(size_t(width) * size_t(height) * 4, 0);
        surface = cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    } else {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot allocate the surface: ") + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        g_object_unref(handle);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // The viewport has the viewBox's own proportions, so librsvg maps it 1:1; the stretch to the
    // picture's design box is done by cairo's matrix and may be non-uniform.
    cairo_scale(cr, width / boxW, height / boxH);
    // For example, a 200 x 100 viewBox drawn into 400 x 400 pixels is scaled by 2 across and 4
    // down, while librsvg still sees a 200 x 100 viewport.
    RsvgRectangle viewport{0, 0, boxW, boxH};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    if (ok && cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        ok = false;
        error = std::string("cairo: ") + cairo_status_to_string(cairo_status(cr));
    } else if (!ok) {
        error = oneLine(gerror ? gerror->message : nullptr);
        g_clear_error(&gerror);
    }
    cairo_destroy(cr);
    if (ok) {
        // Cairo may hold back drawing; the flush completes it before the pixels are read directly.
        cairo_surface_flush(surface);
        if (!direct) CairoImage::fromSurface(surface, out);
    }
    // In the direct case the surface points into image.pixels, so it goes before that buffer is
    // converted and moved to the caller.
    cairo_surface_destroy(surface);
    if (ok && direct) {
        CairoImage::wordsToRgba(image.pixels);
        out = std::move(image);
    }
    g_object_unref(handle);
    return ok;
}

} // namespace SvgRasteriser
