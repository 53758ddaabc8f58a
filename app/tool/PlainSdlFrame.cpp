/*
 * Records the quads and scissor changes of a frame while passing them on to another renderer, then
 * replays them through SDL on a software renderer that draws into a memory surface. The recorder's
 * ops go to load, which turns them into items with y counted from the top and with their textures
 * ready; draw then walks the items in order. create must succeed before load, which needs both the
 * SDL renderer and the height. Textures stay cached by id from one load to the next and go with
 * the frame object.
 */
#include "app/tool/PlainSdlFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Texture2D.h"

void QuadRecorder::beginFrame(int w, int h) {
    // Scissors left open by the previous frame would otherwise cut the clips recorded in this one.
    // The ops stay; only clear() drops them.
    clips_.clear();
    inner_->beginFrame(w, h);
}

void QuadRecorder::drawQuad(const Texture2D* texture, const Quad& quad) {
    if (recording_) ops_.push_back({Op::QUAD, texture, quad, {}});
    inner_->drawQuad(texture, quad);
}

void QuadRecorder::pushScissor(const PixelRect& rect) {
    // Each entry is already cut by the one below it, so the top alone is the clip in force and the
    // replay needs no stack. The inner renderer still gets the uncut rect.
    clips_.push_back(clips_.empty() ? rect : intersect(rect, clips_.back()));
    if (recording_) ops_.push_back({Op::PUSH, nullptr, {}, clips_.back()});
    inner_->pushScissor(rect);
}

void QuadRecorder::popScissor() {
    if (!clips_.empty()) clips_.pop_back();
    // A pop records the clip it returns to. With no scissor left that is a default PixelRect,
    // whose zero size load reads as clipping off.
    if (recording_) ops_.push_back({Op::POP, nullptr, {}, clips_.empty() ? PixelRect{} : clips_.back()});
    inner_->popScissor();
}

PlainSdlFrame::~PlainSdlFrame() {
    // Textures belong to the renderer and the renderer draws into the surface, so they are
    // released in that order. A null entry stands for a picture that gave no texture.
    for (auto& [t, sdl] : textures_)
        if (sdl) SDL_DestroyTexture(sdl);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool PlainSdlFrame::create(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    // load needs the height to turn y, which counts up from the bottom in the quads, into SDL's y,
    // which counts down from the top.
    height_ = height;
    return sdl_ != nullptr;
}

// Our pictures keep premultiplied RGBA; a plain program loads straight alpha and blends with SDL's own mode.
SDL_Texture* PlainSdlFrame::textureOf(const Texture2D* t) {
    auto it = textures_.find(t->id());
    // A stored null is a hit too, so a picture that failed once is not tried again.
    if (it != textures_.end()) return it->second;
    t->restorePixels(); // another renderer may have let them go
    const Image& img = t->image();
    SDL_Texture* sdl = nullptr;
    // Four bytes per pixel. Missing or short pixels leave the texture null, and load then skips
    // the quad. The cast comes first so that the product is not computed in int.
    if (img.width > 0 && img.height > 0 && img.pixels.size() >= static_cast<size_t>(img.width) * img.height * 4) {
        std::vector<uint32_t> argb(static_cast<size_t>(img.width) * img.height);
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* p = &img.pixels[i * 4];
            uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
            // Divides alpha back out, rounded to nearest: red 64 at alpha 128 gives (64 * 255 +
            // 64) / 128 = 128. Alpha 0 would divide by zero, and 255 changes nothing. The min
            // holds a colour that exceeds its alpha to 255.
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            argb[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        sdl = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        if (sdl) {
            SDL_UpdateTexture(sdl, nullptr, argb.data(), img.width * 4);
            SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
        }
    }
    textures_[t->id()] = sdl;
    return sdl;
}

void PlainSdlFrame::load(const std::vector<QuadRecorder::Op>& ops) {
    items_.clear();
    for (const auto& op : ops) {
        Item item;
        if (op.kind != QuadRecorder::Op::QUAD) {
            const bool none = op.kind == QuadRecorder::Op::POP && op.clip.width == 0 && op.clip.height == 0;
            item.kind = none ? Item::UNCLIP : Item::CLIP;
            // In a frame 720 high, a clip at y 100 with height 50 lands at 720 - 150 = 570.
            item.clip = {op.clip.x, height_ - (op.clip.y + op.clip.height), op.clip.width, op.clip.height};
            if (!none && (item.clip.w <= 0 || item.clip.h <= 0)) item.clip = {-1, -1, 0, 0}; // hides everything
            items_.push_back(item);
            continue;
        }
        const Quad& q = op.quad;
        const Color4B& c = q.bl.color;
        item.color = {c.r, c.g, c.b, c.a};
        // SDL's copy and fill take one tint and an upright box; a quad that fails either test goes
        // out as two triangles.
        const bool uniform = c == q.br.color && c == q.tl.color && c == q.tr.color;
        const bool axis = q.bl.y == q.br.y && q.tl.y == q.tr.y && q.bl.x == q.tl.x && q.br.x == q.tr.x;
        item.texture = op.texture ? textureOf(op.texture) : nullptr;
        if (op.texture && !item.texture) continue;
        if (!uniform || !axis) {
            item.kind = Item::GEOMETRY;
            // This corner order is what the index list in draw relies on: bl, br, tl and then tl,
            // br, tr.
            const Vertex* v[4] = {&q.bl, &q.br, &q.tl, &q.tr};
            for (int i = 0; i < 4; ++i)
                item.vertices[i] = {{v[i]->x, static_cast<float>(height_) - v[i]->y},
                                    {v[i]->color.r, v[i]->color.g, v[i]->color.b, v[i]->color.a},
                                    {v[i]->u, v[i]->v}};
            items_.push_back(item);
            continue;
        }
        // A mirrored quad may have its left corner on the right, so the box is sorted here and the
        // mirroring is worked out as a flip below.
        const float x0 = std::min(q.bl.x, q.br.x), x1 = std::max(q.bl.x, q.br.x);
        const float y0 = std::min(q.bl.y, q.tl.y), y1 = std::max(q.bl.y, q.tl.y);
        item.dst = {x0, static_cast<float>(height_) - y1, x1 - x0, y1 - y0};
        if (!op.texture) {
            item.kind = Item::FILL;
            items_.push_back(item);
            continue;
        }
        item.kind = Item::COPY;
        const int tw = op.texture->pixelsWide(), th = op.texture->pixelsHigh();
        const float u0 = std::min(q.bl.u, q.br.u), u1 = std::max(q.bl.u, q.br.u);
        const float v0 = std::min(q.tl.v, q.bl.v), v1 = std::max(q.tl.v, q.bl.v);
        // The source rect counts whole texels: u from 0.25 to 0.75 on a picture 64 wide gives x 16
        // and width 32.
        item.src = {static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                    static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        // A flip is needed when position and texture run in opposite directions; if both are
        // reversed they cancel out. An upright picture has v falling as y rises, hence the swapped
        // order in the vertical test.
        const bool flipH = (q.bl.x <= q.br.x) != (q.bl.u <= q.br.u);
        const bool flipV = (q.bl.y <= q.tl.y) != (q.tl.v <= q.bl.v);
        item.flip = static_cast<SDL_RendererFlip>((flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0));
        items_.push_back(item);
    }
}

size_t PlainSdlFrame::draw() {
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    // The previous draw may have ended with a clip set, which would cut the quads that come before
    // this one's first scissor.
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    size_t quads = 0;
    for (const Item& it : items_) {
        switch (it.kind) {
        case Item::CLIP:
            // This continue belongs to the for loop, so clip changes skip the count of quads
            // below.
            SDL_RenderSetClipRect(sdl_, &it.clip);
            continue;
        case Item::UNCLIP:
            SDL_RenderSetClipRect(sdl_, nullptr);
            continue;
        case Item::FILL:
            SDL_SetRenderDrawBlendMode(sdl_, it.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl_, it.color.r, it.color.g, it.color.b, it.color.a);
            SDL_RenderFillRectF(sdl_, &it.dst);
            break;
        case Item::COPY:
            // The modulation stays on the texture, which several quads may share, so both parts
            // are set before each copy.
            SDL_SetTextureColorMod(it.texture, it.color.r, it.color.g, it.color.b);
            SDL_SetTextureAlphaMod(it.texture, it.color.a);
            SDL_RenderCopyExF(sdl_, it.texture, &it.src, &it.dst, 0, nullptr, it.flip);
            break;
        case Item::GEOMETRY:
            // Without a texture the renderer's own blend mode applies, and an earlier opaque fill
            // may have switched it off.
            if (!it.texture) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(sdl_, it.texture, it.vertices, 4, indices, 6);
            break;
        }
        ++quads;
    }
    // SDL may queue its calls; the flush makes the drawing happen inside this call, where a
    // caller's timer sees it.
    SDL_RenderFlush(sdl_);
    return quads;
}
