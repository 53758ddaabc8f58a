#pragma once
// Renders frames into memory with SDL's software renderer: no window and no display needed (works
// with SDL_VIDEODRIVER=dummy). Used for screenshots, tests and benchmarks.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Image.h"
#include "engine/sdl/SdlRenderer.h"

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False (logged) when the surface or renderer cannot be made.
    bool create(int width, int height);
    SdlRenderer* renderer() const { return renderer_.get(); }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

    // Draws the director's running scene into the target (the director's own renderer is restored).
    void renderFrame();
    // The last frame, premultiplied RGBA (opaque), rows top to bottom.
    Image capture() const;
    // RGBA of a pixel in the layout's coordinates (origin lower left).
    Color4B pixelAt(int x, int yUp) const;
    // Writes the last frame as a PNG, atomically.
    bool savePng(const std::string& path) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};
