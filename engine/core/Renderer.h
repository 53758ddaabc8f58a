#pragma once
// What the core needs from a graphics backend: textured or solid quads in window pixels (origin at
// the lower left, y up), with a colour per vertex (straight RGB tint plus opacity), and a stack of
// scissor rectangles. engine/sdl implements it; NullRenderer counts and records for tests.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

class Texture2D;

struct Vertex {
    float x = 0, y = 0; // window pixels, y up
    float u = 0, v = 0; // texture coordinates, 0..1, v down the image
    Color4B color;      // tint (straight) and opacity
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0; // window pixels, origin lower left
};

// The overlap of two rectangles; empty (zero width or height) when they do not meet.
inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
    int x1 = (a.x + a.width) < (b.x + b.width) ? a.x + a.width : b.x + b.width;
    int y1 = (a.y + a.height) < (b.y + b.height) ? a.y + a.height : b.y + b.height;
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

// The quad of the node-space box (0, 0)-(width, height), mapped to window pixels, in one colour.
Quad solidQuad(const Affine& toPixels, float width, float height, const Color4B& color);

class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts a frame of the given size in pixels, cleared to opaque black.
    virtual void beginFrame(int pixelWidth, int pixelHeight) = 0;
    // A null texture draws the vertex colours alone.
    virtual void drawQuad(const Texture2D* texture, const Quad& quad) = 0;
    virtual void pushScissor(const PixelRect& rect) = 0;
    virtual void popScissor() = 0;
    virtual void endFrame() = 0;
    // The texture with this id was destroyed: drop any upload of it.
    virtual void textureReleased(uint64_t id) {}

    // Called by Texture2D's destructor; reaches every live renderer.
    static void notifyTextureReleased(uint64_t id);
};

// Draws nothing; records what it was asked so headless tests can check order and clipping.
class NullRenderer : public Renderer {
public:
    struct Call {
        const Texture2D* texture;
        Quad quad;
        bool clipped;
        PixelRect clip;
    };
    void beginFrame(int pixelWidth, int pixelHeight) override;
    void drawQuad(const Texture2D* texture, const Quad& quad) override;
    void pushScissor(const PixelRect& rect) override;
    void popScissor() override;
    void endFrame() override {}

    void setRecording(bool on) { recording_ = on; }
    const std::vector<Call>& calls() const { return calls_; }
    int frames() const { return frames_; }

private:
    std::vector<Call> calls_;
    std::vector<PixelRect> clips_;
    bool recording_ = true;
    int frames_ = 0;
};
