/*
 * Draws the director's scene into a surface in memory and reads pixels back from it. create()
 * builds a chain in which the SDL renderer draws into the surface and the SdlRenderer wraps both;
 * renderFrame() lends that wrapper to the director for one draw. The reading methods take whatever
 * the surface holds at that moment, so renderFrame() comes first. Before create(), drawing does
 * nothing and reading gives an empty or failed result.
 */
#include "engine/sdl/OffscreenTarget.h"

#include "engine/art/PngFile.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

OffscreenTarget::~OffscreenTarget() {
    // Torn down in reverse order of creation: the wrapper was built on the two objects freed
    // below.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenTarget::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::print("Off-screen target: bad size %d x %d", width, height);
        return false;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        Log::print("Off-screen target: no surface: %s", SDL_GetError());
        return false;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        Log::print("Off-screen target: no software renderer: %s", SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_, surface_);
    return true;
}

void OffscreenTarget::renderFrame() {
    if (!renderer_) return;
    Director* d = Director::getInstance();
    Renderer* previous = d->getRenderer();
    d->setRenderer(renderer_.get());
    d->drawScene();
    d->setRenderer(previous);
}

Image OffscreenTarget::capture() const {
    Image img;
    if (!surface_) return img;
    img.width = surface_->w;
    img.height = surface_->h;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
    SDL_LockSurface(surface_);
    for (int y = 0; y < img.height; ++y) {
        // pitch is the row length in bytes and may exceed width * 4, so rows are found by bytes,
        // not by pixel count.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
        for (int x = 0; x < img.width; ++x) {
            uint32_t p = row[x];
            uint8_t* d = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
            // The format is a packed number, so shifts work on either byte order: 0xFF112233 gives
            // 0x11, 0x22, 0x33.
            d[0] = static_cast<uint8_t>(p >> 16);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p);
            d[3] = 255; // frames are opaque
        }
    }
    SDL_UnlockSurface(surface_);
    return img;
}

Color4B OffscreenTarget::pixelAt(int x, int yUp) const {
    // Alpha 0 marks a point outside the target; a real pixel comes back with alpha 255.
    if (!surface_ || x < 0 || yUp < 0 || x >= surface_->w || yUp >= surface_->h) return {0, 0, 0, 0};
    // Rows are stored from the top: in a target 600 high, yUp 0 is row 599.
    int y = surface_->h - 1 - yUp;
    SDL_LockSurface(surface_);
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch)[x];
    SDL_UnlockSurface(surface_);
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
}

bool OffscreenTarget::savePng(const std::string& path) const {
    if (!surface_) return false;
    return PngFile::write(capture(), path);
}
