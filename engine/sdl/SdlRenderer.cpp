/*
 * Draws the core's quads with SDL's renderer, between beginFrame and endFrame. drawQuad chooses
 * the route: a rectangle fill, a direct pixel blit into a target surface, a texture copy, or two
 * triangles for turned or multicoloured quads. Converted pictures are cached by texture id,
 * untinted in uploads_, tinted in variants_ and as plain memory in direct_, until they are
 * evicted, dropped or the texture is released. Quads and clips have their origin at the lower left
 * and are flipped with height_, which beginFrame sets. Direct blits bypass SDL's command queue, so
 * they flush it first when pendingSdl_ is set.
 */
#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/EngineStats.h"
#include "engine/core/Texture2D.h"
#include "engine/platform/Log.h"

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer) {
    // The direct blits write 32-bit ARGB words, so a surface in another format is not taken as a
    // target and drawing goes through SDL.
    if (target && target->format->format == SDL_PIXELFORMAT_ARGB8888) target_ = target;
    // The source factor is one because premultiplied colours already contain their alpha; the
    // usual blend would multiply by it again and darken soft edges.
    SDL_BlendMode pm = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Support for a custom blend mode depends on the renderer and shows when it is set on a
    // texture, hence the 1 x 1 probe. If it is refused, createArgb converts pixels to straight
    // alpha instead.
    SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe && SDL_SetTextureBlendMode(probe, pm) == 0) {
        premultiplied_ = true;
        blend_ = pm;
    }
    if (probe) SDL_DestroyTexture(probe);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The direct blits of a target surface read the core's pixels every time; a renderer that
    // neither blends premultiplied nor can read its textures back makes tinted copies from them.
    dropsPixels_ = !target_ && (premultiplied_ || software_);
}

SdlRenderer::~SdlRenderer() { dropUploads(); }

// Destroys SDL's textures, and they are made again on the next draw. Failed uploads stored as null
// are forgotten too, so they get another try. direct_ stays, being plain memory that does not
// depend on the renderer's textures.
void SdlRenderer::dropUploads() {
    for (auto& [id, t] : uploads_)
        if (t) SDL_DestroyTexture(t);
    for (auto& v : variants_)
        if (v.texture) SDL_DestroyTexture(v.texture);
    uploads_.clear();
    variants_.clear();
    variantBytes_ = 0;
}

// One texture may have several entries in direct_ and variants_, one per tint, but a single one in
// uploads_. The byte totals must drop with the entries, or the caches would evict too early.
void SdlRenderer::textureReleased(uint64_t id) {
    for (auto d = direct_.begin(); d != direct_.end();) {
        if (d->id != id) {
            ++d;
            continue;
        }
        directBytes_ -= d->pixels.argb.size() * 4;
        d = direct_.erase(d);
    }
    for (auto v = variants_.begin(); v != variants_.end();) {
        if (v->id != id) {
            ++v;
            continue;
        }
        if (v->texture) SDL_DestroyTexture(v->texture);
        variantBytes_ -= v->bytes;
        v = variants_.erase(v);
    }
    auto it = uploads_.find(id);
    if (it == uploads_.end()) return;
    if (it->second) SDL_DestroyTexture(it->second);
    uploads_.erase(it);
}

// Converts the core's premultiplied RGBA bytes to ARGB words, tinted by c, and gives a new texture
// the caller must keep and destroy, or null. The result is premultiplied or straight depending on
// which blend mode the renderer accepted.
SDL_Texture* SdlRenderer::createArgb(const Image& img, const Color4B& c) {
    // The software renderer's streaming textures are the same surfaces as its static ones, but may
    // be read back (tintUpload).
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, img.width,
                                       img.height);
    if (!t) {
        Log::print("SDL texture of %d x %d failed: %s", img.width, img.height, SDL_GetError());
        return nullptr;
    }
    const bool plain = c == Color4B(255, 255, 255, 255);
    std::vector<uint32_t> argb(static_cast<size_t>(img.width) * img.height);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &img.pixels[i * 4];
        uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
        // Half-transparent white (128, 128, 128, 128) with tint (255, 0, 0, 128) becomes red 128 *
        // 128 / 255 = 64, green and blue 0, alpha 64.
        if (!plain) { // premultiplied: tint the colour, fade every channel
            r = r * c.r / 255 * c.a / 255;
            g = g * c.g / 255 * c.a / 255;
            b = b * c.b / 255 * c.a / 255;
            a = a * c.a / 255;
        }
        // Back to straight alpha, rounded: red 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
        // Alpha 0 would divide by zero and 255 needs no change; the cap catches a colour greater
        // than its alpha.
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

// Finds or makes the untinted texture, which uploads_ owns. Pixels dropped earlier are restored
// for the conversion, and dropped again only once a texture exists to stand for them.
SDL_Texture* SdlRenderer::upload(const Texture2D* texture) {
    auto it = uploads_.find(texture->id());
    if (it != uploads_.end()) return it->second;
    SDL_Texture* t = texture->restorePixels() ? createArgb(texture->image(), Color4B(255, 255, 255, 255)) : nullptr;
    uploads_[texture->id()] = t; // a failure stays null: no retry every frame
    if (t && dropsPixels_) texture->dropPixels();
    return t;
}

// Makes a tinted copy from an uploaded texture when the core no longer holds the pixels. It relies
// on the software renderer, where locking a streaming texture exposes its present contents;
// elsewhere a lock is for writing and the old pixels cannot be counted on.
SDL_Texture* SdlRenderer::tintUpload(SDL_Texture* plain, int width, int height, const Color4B& c) {
    void* from = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(plain, nullptr, &from, &pitch) != 0) {
        Log::print("SDL texture could not be read back: %s", SDL_GetError());
        return nullptr;
    }
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows of the locked texture may be padded, so they are stepped by pitch in bytes, while
        // the output rows are packed.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from) + static_cast<size_t>(y) * pitch);
        uint32_t* out = &argb[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) { // straight alpha: tint the colour, fade the alpha
            const uint32_t px = row[x];
            // The opacity goes into alpha alone, since straight colours do not contain it: alpha
            // 200 at tint alpha 128 becomes 100.
            const uint32_t a = (px >> 24) * c.a / 255;
            const uint32_t r = ((px >> 16) & 0xFFu) * c.r / 255;
            const uint32_t g = ((px >> 8) & 0xFFu) * c.g / 255;
            const uint32_t b = (px & 0xFFu) * c.b / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockTexture(plain); // unchanged, but unlocking hands it back
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!t) {
        Log::print("SDL texture of %d x %d failed: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, argb.data(), width * 4);
    SDL_SetTextureBlendMode(t, blend_);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ++EngineStats::get().textureUploads;
    return t;
}

// Gives a copy of the texture with the tint worked into its pixels, for renderers without the
// premultiplied blend. variants_ keeps ownership. A failed copy is stored as null and not tried
// again until its entry goes.
SDL_Texture* SdlRenderer::modulated(const Texture2D* texture, const Color4B& c) {
    // Four channels in one word for a quick compare: (255, 128, 0, 64) is 0xFF800040.
    uint32_t key = (static_cast<uint32_t>(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a;
    for (auto& v : variants_) {
        if (v.id == texture->id() && v.rgba == key) {
            v.lastUsed = frame_;
            return v.texture;
        }
    }
    const size_t bytes = static_cast<size_t>(texture->pixelsWide()) * texture->pixelsHigh() * 4;
    // Evicts the least recently used copies until both the count and the bytes fit. A picture
    // larger than the whole budget empties the list and is then stored all the same, which is why
    // the loop also stops on empty.
    while (!variants_.empty() && (variants_.size() >= MAX_VARIANTS || variantBytes_ + bytes > MAX_VARIANT_BYTES)) {
        auto oldest = std::min_element(variants_.begin(), variants_.end(),
                                       [](const Variant& x, const Variant& y) { return x.lastUsed < y.lastUsed; });
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        variantBytes_ -= oldest->bytes;
        variants_.erase(oldest);
    }
    SDL_Texture* t = nullptr;
    // The sources are tried in order: pixels still in memory, the software renderer's upload read
    // back, then pixels restored by the texture.
    if (texture->hasPixels()) {
        t = createArgb(texture->image(), c);
    } else if (SDL_Texture* plain = software_ ? upload(texture) : nullptr) {
        t = tintUpload(plain, texture->pixelsWide(), texture->pixelsHigh(), c);
    } else if (texture->restorePixels()) { // not reached as set up; slow but right
        t = createArgb(texture->image(), c);
        if (dropsPixels_) texture->dropPixels();
    }
    // The bytes are counted even for a null texture, so that eviction can subtract the same
    // amount.
    variants_.push_back(Variant{texture->id(), key, t, frame_, bytes});
    variantBytes_ += bytes;
    return t;
}

// Prepares ARGB pixels and their runs for blitDirect. The pointer leads into direct_ and must be
// used before the next call, which may evict its entry. Null means the pixels could not be
// restored.
const SdlRenderer::Pixels* SdlRenderer::directPixels(const Texture2D* texture, const Color4B& c) {
    uint32_t key = (static_cast<uint32_t>(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a;
    for (auto& d : direct_) {
        if (d.id == texture->id() && d.rgba == key) {
            d.lastUsed = frame_;
            return &d.pixels;
        }
    }
    if (!texture->restorePixels()) return nullptr;
    const Image& img = texture->image();
    const size_t bytes = static_cast<size_t>(img.width) * img.height * 4;
    while (!direct_.empty() && (direct_.size() >= 4 * MAX_VARIANTS || directBytes_ + bytes > 2 * MAX_VARIANT_BYTES)) {
        auto oldest = std::min_element(direct_.begin(), direct_.end(),
                                       [](const DirectEntry& x, const DirectEntry& y) { return x.lastUsed < y.lastUsed; });
        directBytes_ -= oldest->pixels.argb.size() * 4;
        direct_.erase(oldest);
    }
    DirectEntry e{texture->id(), key, {}, frame_};
    e.pixels.width = img.width;
    e.pixels.height = img.height;
    e.pixels.argb.resize(static_cast<size_t>(img.width) * img.height);
    const bool plain = c == Color4B(255, 255, 255, 255);
    for (size_t i = 0; i < e.pixels.argb.size(); ++i) {
        const uint8_t* p = &img.pixels[i * 4];
        uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
        if (!plain) {
            r = r * c.r / 255 * c.a / 255;
            g = g * c.g / 255 * c.a / 255;
            b = b * c.b / 255 * c.a / 255;
            a = a * c.a / 255;
        }
        // blitDirect adds channels without saturating, so no colour may exceed its alpha. Red 120
        // at alpha 100 over red 255 would give 120 + 155 = 275 and carry into the alpha byte.
        e.pixels.argb[i] = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
    }
    Pixels& px = e.pixels;
    // Row y owns the runs from rowRuns[y] up to, not including, rowRuns[y + 1], so there is one
    // entry more than rows. A fully transparent row has two equal entries.
    px.rowRuns.reserve(static_cast<size_t>(px.height) + 1);
    for (int y = 0; y < px.height; ++y) {
        px.rowRuns.push_back(px.runs.size());
        const uint32_t* row = &px.argb[static_cast<size_t>(y) * px.width];
        int x = 0;
        while (x < px.width) {
            uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            // Runs split where opacity changes, and transparent pixels belong to none: alphas 0,
            // 255, 255, 90, 0 give an opaque run at 1 of length 2 and a blended one at 3 of length
            // 1.
            bool opaque = a == 255;
            int start = x;
            while (x < px.width && (row[x] >> 24) != 0 && ((row[x] >> 24) == 255) == opaque) ++x;
            px.runs.push_back(Run{start, x - start, opaque});
        }
    }
    // The closing entry ends the last row's range.
    px.rowRuns.push_back(px.runs.size());
    ++EngineStats::get().textureUploads;
    directBytes_ += bytes;
    direct_.push_back(std::move(e));
    return &direct_.back().pixels;
}

// Premultiplied "over" into the target surface, two channels at a time.
void SdlRenderer::blitDirect(const Pixels& src, const SDL_Rect& from, int toX, int toY, uint32_t fade) {
    // The writable area is the surface cut by the current clip. The clip is turned over first: on
    // a height of 720, y 100 with height 50 starts at row 570. An empty overlap draws nothing.
    SDL_Rect area{0, 0, target_->w, target_->h};
    if (!clips_.empty()) {
        const PixelRect& c = clips_.back();
        SDL_Rect clip{c.x, height_ - (c.y + c.height), c.width, c.height};
        SDL_Rect both;
        if (!SDL_IntersectRect(&area, &clip, &both)) return;
        area = both;
    }
    int x0 = std::max(toX, area.x), y0 = std::max(toY, area.y);
    int x1 = std::min(toX + from.w, area.x + area.w), y1 = std::min(toY + from.h, area.y + area.h);
    if (x0 >= x1 || y0 >= y1) return;
    // Drawing that SDL still holds in its queue would otherwise land on top of this picture later.
    // Several direct blits in a row flush once.
    if (pendingSdl_) {
        SDL_RenderFlush(renderer_);
        pendingSdl_ = false;
    }
    for (int y = y0; y < y1; ++y) {
        // The source row for target row y: with toY 10 and from.y 4, row 12 reads source row 6.
        const int sy = from.y + y - toY;
        const uint32_t* srow = &src.argb[static_cast<size_t>(sy) * src.width];
        uint32_t* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) + y * target_->pitch);
        for (size_t r = src.rowRuns[static_cast<size_t>(sy)]; r < src.rowRuns[static_cast<size_t>(sy) + 1]; ++r) {
            const Run& run = src.runs[r];
            // The run's span on the target, cut to the visible part and to the part of the source asked for.
            int a0 = std::max(run.x, from.x), a1 = std::min(run.x + run.length, from.x + from.w);
            // With toX 50, from.x 10 and from.w 20, a run at 5 of length 15 is cut to source 10 to
            // 20 and lands on target 50 to 60, before the clip narrows it further.
            int dx0 = std::max(toX + a0 - from.x, x0), dx1 = std::min(toX + a1 - from.x, x1);
            if (dx0 >= dx1) continue;
            const uint32_t* sp = srow + (dx0 - toX + from.x);
            uint32_t* dp = drow + dx0;
            int n = dx1 - dx0;
            // Opaque pixels at full opacity replace what is below, so the run is copied without
            // reading the target.
            if (run.opaque && fade == 255) {
                std::memcpy(dp, sp, static_cast<size_t>(n) * 4);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                uint32_t spx = sp[i];
                if (fade != 255) {
                    // As a conversion at that opacity would have it: each channel * fade / 255, the
                    // colour no more than the alpha.
                    const uint32_t fa = (spx >> 24) * fade / 255;
                    const uint32_t fr = std::min(((spx >> 16) & 0xFFu) * fade / 255, fa);
                    const uint32_t fg = std::min(((spx >> 8) & 0xFFu) * fade / 255, fa);
                    const uint32_t fb = std::min((spx & 0xFFu) * fade / 255, fa);
                    spx = (fa << 24) | (fr << 16) | (fg << 8) | fb;
                }
                uint32_t inv = 255 - (spx >> 24), dpx = dp[i];
                // Red and blue share one word in 16-bit lanes; 255 * 255 + 128 = 65153 fits, so
                // neither spills over. Adding 128 and folding in the high byte divides by 255 with
                // rounding: 200 * 127 = 25400 becomes 100.
                uint32_t rb = (dpx & 0x00FF00FFu) * inv + 0x00800080u;
                rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
                // Alpha and green are shifted down to get the same lanes. Their result is left in
                // the high bytes, where these channels belong, so the last shift is not needed.
                uint32_t ag = ((dpx >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
                ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
                // Plain addition cannot carry: a source channel is at most its alpha, and the
                // target's share at most 255 minus that alpha.
                dp[i] = spx + (rb | ag);
            }
        }
    }
}

// Pushes out what SDL still has queued, so the target is complete when the caller shows or reads
// it.
void SdlRenderer::endFrame() {
    SDL_RenderFlush(renderer_);
    pendingSdl_ = false;
}

// Starts from a known state: no clip left from the last frame and a black picture. The renderer's
// real output height is preferred, and the argument serves when it cannot be had. frame_ is the
// clock for the caches' least-recently-used order.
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
    queued();
}

void SdlRenderer::drawQuad(const Texture2D* texture, const Quad& q) {
    ++EngineStats::get().quadsDrawn;
    const Color4B& c = q.bl.color;
    // One colour and upright edges allow the rectangle routes. The comparisons are exact, so even
    // a slight turn takes the triangle route at the end.
    bool uniform = c == q.br.color && c == q.tl.color && c == q.tr.color;
    bool axis = q.bl.y == q.br.y && q.tl.y == q.tr.y && q.bl.x == q.tl.x && q.br.x == q.tr.x;
    if (texture && (texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0)) return;

    if (uniform && axis) {
        float x0 = std::min(q.bl.x, q.br.x), x1 = std::max(q.bl.x, q.br.x);
        float y0 = std::min(q.bl.y, q.tl.y), y1 = std::max(q.bl.y, q.tl.y);
        // SDL measures from the top, so the upper edge counts: y1 = 200 on a height of 600 starts
        // at 400.
        SDL_FRect dst{x0, static_cast<float>(height_) - y1, x1 - x0, y1 - y0};
        if (!texture) {
            // An opaque fill needs no blending with what lies below.
            SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &dst);
            queued();
            return;
        }
        int tw = texture->pixelsWide(), th = texture->pixelsHigh();
        // Which corner is at the top left of the destination decides the flips.
        bool flipH = (q.bl.x <= q.br.x) != (q.bl.u <= q.br.u);
        // v grows downwards in the picture, so an upright quad has the smaller v at its top
        // corners, the reverse of its y.
        bool flipV = (q.bl.y <= q.tl.y) != (q.tl.v <= q.bl.v);
        float u0 = std::min(q.bl.u, q.br.u), u1 = std::max(q.bl.u, q.br.u);
        float v0 = std::min(q.tl.v, q.bl.v), v1 = std::max(q.tl.v, q.bl.v);
        // From shares to texels: u 0.25 to 0.75 of a 64 wide texture is x 16, width 32. The size
        // is rounded from the difference, so it does not change with the position in an atlas.
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        if (src.w <= 0 || src.h <= 0) return;
        // A picture drawn at (nearly) its own size is drawn pixel for pixel: crisp, and the software
        // renderer's unscaled blit is several times faster than its scaled one.
        if (std::fabs(dst.w - src.w) < 1.0f && std::fabs(dst.h - src.h) < 1.0f) {
            // Half the size difference keeps the picture centred before it snaps to whole pixels:
            // x 10.3 and width 32.6 for a 32 wide source give 10.6, so 11.
            dst.x = std::round(dst.x + (dst.w - src.w) / 2);
            dst.y = std::round(dst.y + (dst.h - src.h) / 2);
            dst.w = static_cast<float>(src.w);
            dst.h = static_cast<float>(src.h);
        }
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        // The direct blit can neither mirror nor scale, so it takes unflipped pictures at their
        // own size. If the pixels cannot be had, nothing is drawn.
        if (target_ && flip == 0 && dst.w == static_cast<float>(src.w) && dst.h == static_cast<float>(src.h)) {
            // A picture fading in or out is the untinted one scaled as it is drawn: converting the
            // whole picture again for every step of its opacity would cost each frame of the fade.
            const bool fading = c.r == 255 && c.g == 255 && c.b == 255 && c.a < 255;
            if (const Pixels* px = directPixels(texture, fading ? Color4B(255, 255, 255, 255) : c))
                blitDirect(*px, src, static_cast<int>(dst.x), static_cast<int>(dst.y), fading ? c.a : 255u);
            return;
        }
        SDL_Texture* t = upload(texture);
        if (!t) return;
        // The texture is shared by quads of different tints, so both mods are set at each draw.
        // The colour mod includes the opacity, as premultiplied pixels need: (255, 0, 0, 128) sets
        // colour (128, 0, 0) and alpha 128.
        if (premultiplied_) {
            SDL_SetTextureColorMod(t, static_cast<Uint8>(c.r * c.a / 255), static_cast<Uint8>(c.g * c.a / 255),
                                   static_cast<Uint8>(c.b * c.a / 255));
            SDL_SetTextureAlphaMod(t, c.a);
        } else if (!(c == Color4B(255, 255, 255, 255))) {
            // Here the tint is already in the copy's pixels, so no mods are needed.
            t = modulated(texture, c);
            if (!t) return;
        }
        // The plain copy is the software renderer's fast path; the flipping one makes temporaries.
        if (flip == 0)
            SDL_RenderCopyF(renderer_, t, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, t, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        queued();
        return;
    }

    SDL_Texture* t = texture ? upload(texture) : nullptr;
    if (texture && !t) return;
    auto vert = [&](const Vertex& v) {
        SDL_Vertex s;
        s.position = {v.x, static_cast<float>(height_) - v.y};
        // Vertex colours are premultiplied only to match a premultiplied texture. A plain coloured
        // quad uses SDL's ordinary blend, which multiplies by alpha itself, so k = 255 leaves its
        // colours as they are.
        Uint8 k = premultiplied_ && t ? v.color.a : 255;
        s.color = {static_cast<Uint8>(v.color.r * k / 255), static_cast<Uint8>(v.color.g * k / 255),
                   static_cast<Uint8>(v.color.b * k / 255), v.color.a};
        s.tex_coord = {v.u, v.v};
        return s;
    };
    scratch_.assign({vert(q.bl), vert(q.br), vert(q.tl), vert(q.tr)});
    // Two triangles, bottom left, bottom right, top left and top left, bottom right, top right,
    // sharing one diagonal.
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    if (t) {
        // A rectangle drawn earlier may have left its tint on this texture, which would multiply
        // with the vertex colours.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, t, scratch_.data(), 4, indices, 6);
    queued();
}

// Hands the top of the clip stack to SDL, turned to a top-left origin. Direct blits do not pass
// through SDL and read clips_ themselves.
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
    // The stored clip is already cut by the one around it, so the top entry alone describes the
    // visible area and a pop restores the outer one.
    clips_.push_back(clips_.empty() ? rect : intersect(rect, clips_.back()));
    applyClip();
}

void SdlRenderer::popScissor() {
    // A pop without a matching push changes nothing and leaves drawing unclipped.
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}
