#include "engine/core/Renderer.h"

#include <algorithm>

#include "engine/core/EngineStats.h"

namespace {
std::vector<Renderer*>& liveRenderers() {
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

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
    if (!recording_) return;
    Call c{texture, quad, !clips_.empty(), clips_.empty() ? PixelRect{} : clips_.back()};
    calls_.push_back(c);
}

void NullRenderer::pushScissor(const PixelRect& rect) {
    PixelRect r = rect;
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        int x1 = std::min(r.x + r.width, o.x + o.width), y1 = std::min(r.y + r.height, o.y + o.height);
        r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    clips_.push_back(r);
}

void NullRenderer::popScissor() {
    if (!clips_.empty()) clips_.pop_back();
}
