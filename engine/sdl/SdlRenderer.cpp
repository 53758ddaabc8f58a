#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineStats.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/Log.h"

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_BlendMode pm = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe && SDL_SetTextureBlendMode(probe, pm) == 0) {
        premultiplied_ = true;
        blend_ = pm;
    }
    if (probe) SDL_DestroyTexture(probe);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, t] : uploads_)
        if (t) SDL_DestroyTexture(t);
    for (auto& v : variants_)
        if (v.texture) SDL_DestroyTexture(v.texture);
}

void SdlRenderer::textureReleased(uint64_t id) {
    for (auto v = variants_.begin(); v != variants_.end();) {
        if (v->id != id) {
            ++v;
            continue;
        }
        if (v->texture) SDL_DestroyTexture(v->texture);
        v = variants_.erase(v);
    }
    auto it = uploads_.find(id);
    if (it == uploads_.end()) return;
    if (it->second) SDL_DestroyTexture(it->second);
    uploads_.erase(it);
}

SDL_Texture* SdlRenderer::createArgb(const Image& img, const Color4B& c) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) {
        Log::print("SDL texture of %d x %d failed: %s", img.width, img.height, SDL_GetError());
        return nullptr;
    }
    const bool plain = c == Color4B(255, 255, 255, 255);
    std::vector<uint32_t> argb(static_cast<size_t>(img.width) * img.height);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &img.pixels[i * 4];
        uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
        if (!plain) { // premultiplied: tint the colour, fade every channel
            r = r * c.r / 255 * c.a / 255;
            g = g * c.g / 255 * c.a / 255;
            b = b * c.b / 255 * c.a / 255;
            a = a * c.a / 255;
        }
        if (!premultiplied_ && a != 0 && a != 255) {
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        argb[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    SDL_UpdateTexture(t, nullptr, argb.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, blend_);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ++EngineStats::get().textureUploads;
    return t;
}

SDL_Texture* SdlRenderer::upload(const Texture2D* texture) {
    auto it = uploads_.find(texture->id());
    if (it != uploads_.end()) return it->second;
    SDL_Texture* t = createArgb(texture->image(), Color4B(255, 255, 255, 255));
    uploads_[texture->id()] = t; // a failure stays null: no retry every frame
    return t;
}

SDL_Texture* SdlRenderer::modulated(const Texture2D* texture, const Color4B& c) {
    uint32_t key = (static_cast<uint32_t>(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a;
    for (auto& v : variants_) {
        if (v.id == texture->id() && v.rgba == key) {
            v.lastUsed = frame_;
            return v.texture;
        }
    }
    if (variants_.size() >= MAX_VARIANTS) {
        auto oldest = std::min_element(variants_.begin(), variants_.end(),
                                       [](const Variant& a, const Variant& b) { return a.lastUsed < b.lastUsed; });
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        variants_.erase(oldest);
    }
    SDL_Texture* t = createArgb(texture->image(), c);
    variants_.push_back(Variant{texture->id(), key, t, frame_});
    return t;
}

void SdlRenderer::beginFrame(int, int pixelHeight) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    height_ = h > 0 ? h : pixelHeight;
    ++frame_;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawQuad(const Texture2D* texture, const Quad& q) {
    ++EngineStats::get().quadsDrawn;
    const Color4B& c = q.bl.color;
    bool uniform = c == q.br.color && c == q.tl.color && c == q.tr.color;
    bool axis = q.bl.y == q.br.y && q.tl.y == q.tr.y && q.bl.x == q.tl.x && q.br.x == q.tr.x;
    SDL_Texture* t = texture ? upload(texture) : nullptr;
    if (texture && !t) return;

    if (uniform && axis) {
        float x0 = std::min(q.bl.x, q.br.x), x1 = std::max(q.bl.x, q.br.x);
        float y0 = std::min(q.bl.y, q.tl.y), y1 = std::max(q.bl.y, q.tl.y);
        SDL_FRect dst{x0, static_cast<float>(height_) - y1, x1 - x0, y1 - y0};
        if (!t) {
            SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        int tw = texture->pixelsWide(), th = texture->pixelsHigh();
        // Which corner is at the top left of the destination decides the flips.
        bool flipH = (q.bl.x <= q.br.x) != (q.bl.u <= q.br.u);
        bool flipV = (q.bl.y <= q.tl.y) != (q.tl.v <= q.bl.v);
        float u0 = std::min(q.bl.u, q.br.u), u1 = std::max(q.bl.u, q.br.u);
        float v0 = std::min(q.tl.v, q.bl.v), v1 = std::max(q.tl.v, q.bl.v);
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        if (src.w <= 0 || src.h <= 0) return;
        // A picture drawn at (nearly) its own size is drawn pixel for pixel: crisp, and the software
        // renderer's unscaled blit is several times faster than its scaled one.
        if (std::fabs(dst.w - src.w) < 1.0f && std::fabs(dst.h - src.h) < 1.0f) {
            dst.x = std::round(dst.x + (dst.w - src.w) / 2);
            dst.y = std::round(dst.y + (dst.h - src.h) / 2);
            dst.w = static_cast<float>(src.w);
            dst.h = static_cast<float>(src.h);
        }
        if (premultiplied_) {
            SDL_SetTextureColorMod(t, static_cast<Uint8>(c.r * c.a / 255), static_cast<Uint8>(c.g * c.a / 255),
                                   static_cast<Uint8>(c.b * c.a / 255));
            SDL_SetTextureAlphaMod(t, c.a);
        } else if (!(c == Color4B(255, 255, 255, 255))) {
            t = modulated(texture, c);
            if (!t) return;
        }
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        // The plain copy is the software renderer's fast path; the flipping one makes temporaries.
        if (flip == 0)
            SDL_RenderCopyF(renderer_, t, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, t, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }

    auto vert = [&](const Vertex& v) {
        SDL_Vertex s;
        s.position = {v.x, static_cast<float>(height_) - v.y};
        Uint8 k = premultiplied_ && t ? v.color.a : 255;
        s.color = {static_cast<Uint8>(v.color.r * k / 255), static_cast<Uint8>(v.color.g * k / 255),
                   static_cast<Uint8>(v.color.b * k / 255), v.color.a};
        s.tex_coord = {v.u, v.v};
        return s;
    };
    scratch_.assign({vert(q.bl), vert(q.br), vert(q.tl), vert(q.tr)});
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    if (t) {
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, t, scratch_.data(), 4, indices, 6);
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& r = clips_.back();
    SDL_Rect rect{r.x, height_ - (r.y + r.height), r.width, r.height};
    if (rect.w <= 0 || rect.h <= 0) rect = {-1, -1, 0, 0}; // an empty clip hides everything
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderer::pushScissor(const PixelRect& rect) {
    PixelRect r = rect;
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        int x1 = std::min(r.x + r.width, o.x + o.width), y1 = std::min(r.y + r.height, o.y + o.height);
        r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    clips_.push_back(r);
    applyClip();
}

void SdlRenderer::popScissor() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}
