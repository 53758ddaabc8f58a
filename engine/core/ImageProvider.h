#pragma once
// Where pictures come from. The core engine knows pictures only by name; the art catalogue
// (engine/art) implements this and is installed at start-up. With no provider, or for a name the
// provider does not know, the core shows a placeholder and logs one line.
#include <string>
#include <vector>

#include "engine/core/Image.h"

class ImageProvider {
public:
    virtual ~ImageProvider() = default;

    // Rasterises a picture or sheet frame so that one design unit covers `scale` pixels.
    // Returns false when the name does not resolve or cannot be rendered.
    virtual bool renderPicture(const std::string& name, float scale, Image& out) = 0;

    // The picture's size in design units (the 960 x 640 design). False when unknown.
    virtual bool designSize(const std::string& name, float& width, float& height) const = 0;

    // The frame names grouped under a sheet name ("pins.plist"). False when unknown.
    virtual bool sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const = 0;
};

// The process-wide provider (not owned). Null until the program or a test installs one.
void setImageProvider(ImageProvider* provider);
ImageProvider* imageProvider();
