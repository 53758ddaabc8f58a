#pragma once
// Renders SVG text with librsvg + cairo into an Image of exactly width x height pixels, the document's
// viewBox (or, without one, its intrinsic size) stretched to fill that box.
#include <string>

#include "engine/core/Image.h"

namespace SvgRasteriser {

// baseFile is the SVG's own path, against which librsvg resolves references to other files.
// On failure returns false with a one-line reason in `error`.
bool rasterise(const std::string& svg, const std::string& baseFile, int width, int height, Image& out,
               std::string& error);

} // namespace SvgRasteriser
