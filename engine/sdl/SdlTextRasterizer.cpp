/*
 * Turns lines of UTF-8 text into white premultiplied pixels and answers how large they will be.
 * Measuring and drawing both get their font from one cache keyed by name and pixel size, so they
 * work on the same opened font. The file found for a name is remembered separately and shared by
 * its sizes.
 */
#include "engine/sdl/SdlTextRasterizer.h"

#include <algorithm>

#include "engine/art/FontMap.h"
#include "engine/platform/Log.h"

SdlTextRasterizer::SdlTextRasterizer() {
    ok_ = TTF_WasInit() || TTF_Init() == 0;
    if (!ok_) Log::print("SDL_ttf could not start: %s", TTF_GetError());
}

SdlTextRasterizer::~SdlTextRasterizer() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* SdlTextRasterizer::open(const std::string& font, int pixelSize) {
    if (!ok_) return nullptr;
    auto key = std::make_pair(font, pixelSize);
    auto it = fonts_.find(key);
    // A failed open is cached as null too, so it is tried and logged once per name and size.
    if (it != fonts_.end()) return it->second;
    auto p = paths_.find(font);
    if (p == paths_.end()) {
        std::string path = FontMap::getInstance().pathFor(font);
        if (path.empty()) path = FALLBACK_FONT;
        p = paths_.emplace(font, path).first;
    }
    TTF_Font* f = TTF_OpenFont(p->second.c_str(), std::max(1, pixelSize));
    if (!f && p->second != FALLBACK_FONT) {
        Log::print("Font '%s' (%s) did not open: %s; using the fallback", font.c_str(), p->second.c_str(), TTF_GetError());
        // Overwriting the remembered path sends later sizes of this name straight to the fallback.
        p->second = FALLBACK_FONT;
        f = TTF_OpenFont(FALLBACK_FONT, std::max(1, pixelSize));
    }
    if (!f) Log::print("Font '%s' could not be opened: %s", font.c_str(), TTF_GetError());
    else TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

bool SdlTextRasterizer::metrics(const std::string& font, int pixelSize, FontMetrics& out) {
    TTF_Font* f = open(font, pixelSize);
    if (!f) return false;
    out.lineHeight = std::max(1, TTF_FontLineSkip(f));
    out.ascent = TTF_FontAscent(f);
    return true;
}

int SdlTextRasterizer::measure(const std::string& font, int pixelSize, const std::string& utf8) {
    TTF_Font* f = open(font, pixelSize);
    int w = 0, h = 0;
    if (!f || utf8.empty() || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool SdlTextRasterizer::renderLine(const std::string& font, int pixelSize, const std::string& utf8, Image& out) {
    TTF_Font* f = open(font, pixelSize);
    if (!f || utf8.empty()) return false;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        Log::print("Text \"%s\" could not be rendered: %s", utf8.c_str(), TTF_GetError());
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return false;
    // The image takes the line height that metrics() reports, not the surface's height: a taller
    // surface loses its bottom rows, a shorter one leaves clear rows below.
    int lineHeight = std::max(1, TTF_FontLineSkip(f));
    out.width = argb->w;
    out.height = lineHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    SDL_LockSurface(argb);
    int rows = std::min(argb->h, lineHeight);
    for (int y = 0; y < rows; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be padded beyond its
        // width.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            uint32_t a = row[x] >> 24; // white glyphs: premultiplied colour equals alpha
            uint8_t* d = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
            // A half-covered pixel 0x80FFFFFF gives a = 0x80 and four bytes of 0x80.
            d[0] = d[1] = d[2] = d[3] = static_cast<uint8_t>(a);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}
