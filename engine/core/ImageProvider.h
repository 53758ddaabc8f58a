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

    // Renders the named pictures (or a sheet's frames) at `scale` ahead of use, so that the
    // renderPicture calls that follow are served from the provider's cache. Returns when done;
    // faults show up later as failed renders. Providers without a cache ignore it.
    virtual void prefetch(const std::vector<std::string>& names, float scale) {}
    // The same off the calling thread, returning at once: for pictures a screen shows later, so
    // that showing them costs the frame no rasterising. Providers without a cache ignore it.
    virtual void prefetchInBackground(const std::vector<std::string>& names, float scale) {}

    // Forgets what the provider keeps of these pictures (their rendered images at every scale), once
    // the caller holds its own copy, so that no picture stays in memory twice.
    virtual void release(const std::vector<std::string>& names) {}

    // Hands over the picture if it is already rasterised at that scale (as takePicture does), and
    // never renders; false otherwise.
    virtual bool takeIfReady(const std::string& name, float scale, Image& out) { return false; }

    // renderPicture followed by release({name}) for a caller that keeps the result: a provider
    // with a cache hands its own copy over instead of copying it.
    virtual bool takePicture(const std::string& name, float scale, Image& out) {
        if (!renderPicture(name, scale, out)) return false;
        release({name});
        return true;
    }
};

// The process-wide provider (not owned). Null until the program or a test installs one.
void setImageProvider(ImageProvider* provider);
ImageProvider* imageProvider();
