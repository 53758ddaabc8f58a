#pragma once
// The baseline of the frame benchmarks: the quads one engine frame drew (same pictures, places, tints,
// clips and order), drawn again with plain SDL calls on a software renderer of the same size, as a
// program without our engine would draw them: SDL_RenderCopyEx per picture with colour and alpha
// modulation, SDL_RenderFillRect per solid box, SDL_RenderGeometry for anything not axis-aligned.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Renderer.h"

class Texture2D;

// Forwards to another renderer and, while recording, keeps every quad and scissor change.
class QuadRecorder : public Renderer {
public:
    struct Op {
        enum Kind { QUAD, PUSH, POP } kind;
        const Texture2D* texture; // QUAD only; null for a solid quad
        Quad quad;
        PixelRect clip; // PUSH: the clip in force after the push
    };
    explicit QuadRecorder(Renderer* inner) : inner_(inner) {}
    void setRecording(bool on) { recording_ = on; }
    // Drops what was recorded (the next frame starts afresh).
    void clear() { ops_.clear(); }
    const std::vector<Op>& ops() const { return ops_; }

    void beginFrame(int w, int h) override;
    void drawQuad(const Texture2D* texture, const Quad& quad) override;
    void pushScissor(const PixelRect& rect) override;
    void popScissor() override;
    void endFrame() override { inner_->endFrame(); }
    void textureReleased(uint64_t id) override { inner_->textureReleased(id); }

private:
    Renderer* inner_;
    bool recording_ = false;
    std::vector<Op> ops_;
    std::vector<PixelRect> clips_;
};

class PlainSdlFrame {
public:
    PlainSdlFrame() = default;
    ~PlainSdlFrame();
    PlainSdlFrame(const PlainSdlFrame&) = delete;
    PlainSdlFrame& operator=(const PlainSdlFrame&) = delete;

    bool create(int width, int height);
    // Takes the recorded frame; its textures must live as long as this object draws it. Pictures are
    // made SDL textures here, once, as a plain program would at load time.
    void load(const std::vector<QuadRecorder::Op>& ops);
    // Clears, draws every recorded quad and flushes; returns the quads drawn.
    size_t draw();
    // The last frame as a BMP, to set beside the engine's.
    bool saveBmp(const std::string& path) const { return surface_ && SDL_SaveBMP(surface_, path.c_str()) == 0; }

private:
    struct Item {
        enum Kind { COPY, FILL, GEOMETRY, CLIP, UNCLIP } kind;
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{255, 255, 255, 255};
        SDL_Rect clip{};
        SDL_Vertex vertices[4]{};
    };
    SDL_Texture* textureOf(const Texture2D* t);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    int height_ = 0;
    std::map<uint64_t, SDL_Texture*> textures_; // by texture id: an address can be reused
    std::vector<Item> items_;
};
