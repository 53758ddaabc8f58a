/*
 * Tracks the live renderers so that a destroyed texture can be reported to each of them, maps
 * solid boxes to pixel quads, and lets NullRenderer record draw calls with the clip in force.
 */
#include "engine/core/Renderer.h"

#include <algorithm>

#include "engine/core/EngineStats.h"

namespace {
std::vector<Renderer*>& liveRenderers() {
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

Quad solidQuad(const Affine& toPixels, float width, float height, const Color4B& color) {
    auto corner = [&](float x, float y) {
        Point p = toPixels.apply({x, y});
        return Vertex{p.x, p.y, 0, 0, color};
    };
    return Quad{corner(0, 0), corner(width, 0), corner(0, height), corner(width, height)};
}

Renderer::Renderer() { liveRenderers().push_back(this); }

Renderer::~Renderer() {
    auto& list = liveRenderers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Renderer::notifyTextureReleased(uint64_t id) {
    for (Renderer* r : liveRenderers()) r->textureReleased(id);
}

void NullRenderer::beginFrame(int, int) {
    calls_.clear();
    clips_.clear();
    ++frames_;
}

void NullRenderer::drawQuad(const Texture2D* texture, const Quad& quad) {
    ++EngineStats::get().quadsDrawn;
    // Turning recording off skips only the stored call; the quad is still counted.
    if (!recording_) return;
    Call c{texture, quad, !clips_.empty(), clips_.empty() ? PixelRect{} : clips_.back()};
    calls_.push_back(c);
}

void NullRenderer::pushScissor(const PixelRect& rect) {
    // Each entry is already cut to the one below it, so the top alone is the effective clip: x
    // 0-100, then 50-150, leaves 50-100.
    clips_.push_back(clips_.empty() ? rect : intersect(rect, clips_.back()));
}

void NullRenderer::popScissor() {
    if (!clips_.empty()) clips_.pop_back();
}
