#pragma once
// Writes an Image as a PNG file, atomically (temporary file in the same folder, fsync, rename), so a
// half-written contact sheet or screenshot never replaces a good one.
#include <string>

#include "engine/core/Image.h"

namespace PngFile {

// False (logged) when the image is empty or the file cannot be written.
bool write(const Image& image, const std::string& path);

// Encodes to PNG bytes in memory.
bool encode(const Image& image, std::string& png);

} // namespace PngFile
