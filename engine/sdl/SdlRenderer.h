#pragma once
// The core's Renderer on an SDL_Renderer (accelerated or software). Textures are uploaded on first
// use and kept until the core's texture goes away. Drawing to a window, a texture that can make its
// pixels again drops its CPU copy once uploaded (the upload is then its only copy in memory), and
// gets them back when the uploads are lost. Axis-aligned quads of one colour (all of ours)
// go through SDL_RenderCopy, which the software renderer blits fastest; anything else through
// SDL_RenderGeometry.
#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Renderer.h"

class SdlRenderer : public Renderer {
public:
    // Not owned. With the surface a software renderer draws into, pictures shown pixel for pixel
    // are blended straight into it, which is several times faster than SDL's own blitter.
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~SdlRenderer() override;

    void beginFrame(int pixelWidth, int pixelHeight) override;
    void drawQuad(const Texture2D* texture, const Quad& quad) override;
    void pushScissor(const PixelRect& rect) override;
    void popScissor() override;
    void endFrame() override;
    void textureReleased(uint64_t id) override;

    SDL_Renderer* sdl() const { return renderer_; }
    // True when textures keep premultiplied alpha (a custom blend mode is available); the
    // software renderer has none, so its uploads are converted to straight alpha.
    bool premultiplied() const { return premultiplied_; }
    size_t uploadedCount() const { return uploads_.size() + variants_.size(); }
    // Forgets every texture it uploaded (the device lost them); each is uploaded again from the
    // core's pixels when next drawn, made again first where they were dropped.
    void dropUploads();
    // True when uploads let the core's textures drop their pixels (see above).
    bool dropsPixels() const { return dropsPixels_; }

private:
    SDL_Texture* upload(const Texture2D* texture);
    // Software only: a copy of the texture with tint and opacity baked in. SDL's software blitter
    // is several times slower when it has to modulate, so tinted or faded pictures keep a variant.
    SDL_Texture* modulated(const Texture2D* texture, const Color4B& color);
    SDL_Texture* createArgb(const Image& img, const Color4B& color);
    // Software only: a tinted or faded copy made from the plain upload's own pixels (straight alpha),
    // for a texture whose CPU copy was dropped.
    SDL_Texture* tintUpload(SDL_Texture* plain, int width, int height, const Color4B& color);
    void applyClip();
    // Spans of a row that are all opaque or all partly transparent; fully clear pixels are skipped.
    struct Run {
        int x, length;
        bool opaque;
    };
    struct Pixels {
        int width = 0, height = 0;
        std::vector<uint32_t> argb; // premultiplied
        std::vector<Run> runs;
        std::vector<size_t> rowRuns; // runs of row y: [rowRuns[y], rowRuns[y + 1])
    };
    const Pixels* directPixels(const Texture2D* texture, const Color4B& color);
    // fade < 255: the source's every channel scaled by fade / 255 first (a fading picture).
    void blitDirect(const Pixels& src, const SDL_Rect& from, int toX, int toY, uint32_t fade = 255);
    void queued() { pendingSdl_ = true; }

    SDL_Renderer* renderer_;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    bool premultiplied_ = false;
    bool software_ = false;    // SDL's software renderer: its textures are surfaces we may read
    bool dropsPixels_ = false; // see dropsPixels()
    int height_ = 0;
    std::unordered_map<uint64_t, SDL_Texture*> uploads_;
    struct Variant {
        uint64_t id;
        uint32_t rgba;
        SDL_Texture* texture;
        uint64_t lastUsed;
        size_t bytes;
    };
    std::vector<Variant> variants_;
    size_t variantBytes_ = 0;
    uint64_t frame_ = 0;
    // A fading full-screen picture makes a variant per frame; the oldest go first. Kept variants only
    // pay off for tints that stay (a fade's are used once), so the budget holds a few full-screen
    // pictures (4.4 MB each at 1280x720), not a fade's worth: 48 MiB of them made a third of a
    // six-player game's peak in software.
    static constexpr size_t MAX_VARIANTS = 96;
    static constexpr size_t MAX_VARIANT_BYTES = 16u << 20;
    std::vector<PixelRect> clips_;
    std::vector<SDL_Vertex> scratch_;
    SDL_Surface* target_ = nullptr;
    bool pendingSdl_ = false;
    struct DirectEntry {
        uint64_t id;
        uint32_t rgba;
        Pixels pixels;
        uint64_t lastUsed;
    };
    std::vector<DirectEntry> direct_;
    size_t directBytes_ = 0;
};
