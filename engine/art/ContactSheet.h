#pragma once
// A labelled contact sheet: every named picture fitted into a cell over a checkerboard (so that
// transparency shows), its name and design size under it; a picture that fails is a magenta cell.
#include <string>
#include <vector>

#include "engine/art/ArtCatalogue.h"

namespace ContactSheet {

// Returns the number of pictures that failed to render.
size_t build(ArtCatalogue& art, const std::vector<std::string>& names, Image& out, int columns = 8);

} // namespace ContactSheet
