/*
 * Draws a grid of labelled thumbnails into one image, so that many pictures can be judged at a
 * glance. For each name, build paints a checkerboard, renders the picture at a scale that fits the
 * cell, and writes its name and design size beneath. A picture that cannot be shown becomes a
 * magenta box and is counted in the return value.
 */
#include "engine/art/ContactSheet.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>

#include "engine/art/CairoImage.h"

namespace ContactSheet {

namespace {

const int CELL_W = 220;
const int CELL_H = 200;
const int THUMB_W = 200;
const int THUMB_H = 150;
const int MARGIN = 10;
// Never enlarge a small picture more than this: the sheet is for judging the art at game sizes.
const double MAX_THUMB_SCALE = 2.0;

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // Keeps squares at the right and bottom edges inside the area when its size is no multiple of
    // 10; the restore below lifts the clip.
    cairo_clip(cr);
    const double sq = 10;
    for (int j = 0; j * sq < h; ++j)
        for (int i = 0; i * sq < w; ++i) {
            double v = (i + j) % 2 ? 0.80 : 0.93;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + i * sq, y + j * sq, sq, sq);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

void label(cairo_t* cr, const std::string& text, double x, double y, double maxWidth, double size) {
    cairo_set_font_size(cr, size);
    std::string shown = text;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, shown.c_str(), &ext);
    // Each pass ends up one character shorter: "abcdefgh" becomes "abcd...", then "abc...". The
    // length test ends the loop even if nothing fits.
    while (ext.x_advance > maxWidth && shown.size() > 4) {
        shown = shown.substr(0, shown.size() - 4) + "...";
        cairo_text_extents(cr, shown.c_str(), &ext);
    }
    cairo_move_to(cr, x + (maxWidth - ext.x_advance) / 2, y);
    cairo_show_text(cr, shown.c_str());
}

} // namespace

size_t build(ArtCatalogue& art, const std::vector<std::string>& names, Image& out, int columns) {
    columns = std::max(1, columns);
    // Rounds up: 7 names in 3 columns need (7 + 2) / 3 = 3 rows. An empty list still gives one
    // blank row.
    const int rows = std::max<int>(1, int((names.size() + size_t(columns) - 1) / size_t(columns)));
    const int width = columns * CELL_W, height = rows * CELL_H;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    size_t failures = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const double cx = double(int(i) % columns * CELL_W), cy = double(int(i) / columns * CELL_H);
        const double tx = cx + (CELL_W - THUMB_W) / 2.0, ty = cy + MARGIN;
        checkerboard(cr, tx, ty, THUMB_W, THUMB_H);

        float w = 0, h = 0;
        Image img;
        bool ok = art.designSize(name, w, h);
        if (ok) {
            // The tightest limit wins: 400 x 100 gets min(0.5, 1.5, 2) = 0.5, while 50 x 50 gets
            // min(4, 3, 2) = 2. Rendering at that scale lets the thumbnail be painted without
            // resampling.
            double fit = std::min({double(THUMB_W) / w, double(THUMB_H) / h, MAX_THUMB_SCALE});
            ok = art.renderPicture(name, float(fit), img);
        }
        cairo_surface_t* thumb = ok ? CairoImage::toSurface(img) : nullptr;
        if (thumb) {
            cairo_set_source_surface(cr, thumb, tx + (THUMB_W - img.width) / 2.0, ty + (THUMB_H - img.height) / 2.0);
            cairo_paint(cr);
            // The context holds its own reference while the surface is its source, so ours can go
            // now.
            cairo_surface_destroy(thumb);
        } else {
            ++failures;
            cairo_set_source_rgb(cr, 1, 0, 1);
            cairo_rectangle(cr, tx, ty, THUMB_W, THUMB_H);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        label(cr, name, cx + MARGIN / 2.0, ty + THUMB_H + 16, CELL_W - MARGIN, 12);
        char size[64];
        // Looked up again because a picture may have a design size and still have failed to
        // render.
        if (art.designSize(name, w, h))
            std::snprintf(size, sizeof size, "%g x %g", double(w), double(h));
        else
            std::snprintf(size, sizeof size, "not in the catalogue");
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        label(cr, size, cx + MARGIN / 2.0, ty + THUMB_H + 31, CELL_W - MARGIN, 10);
    }
    cairo_destroy(cr);
    cairo_surface_flush(sheet);
    CairoImage::fromSurface(sheet, out);
    cairo_surface_destroy(sheet);
    return failures;
}

} // namespace ContactSheet
