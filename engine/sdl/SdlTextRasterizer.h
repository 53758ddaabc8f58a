#pragma once
// The core's text rasteriser on SDL_ttf. Font names ("DINBlack.ttf") are mapped to installed files
// by FontMap; fonts are opened once per file and pixel size.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "engine/core/TextRasterizer.h"

class SdlTextRasterizer : public TextRasterizer {
public:
    SdlTextRasterizer();
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    bool ok() const { return ok_; }
    bool metrics(const std::string& font, int pixelSize, FontMetrics& out) override;
    int measure(const std::string& font, int pixelSize, const std::string& utf8) override;
    bool renderLine(const std::string& font, int pixelSize, const std::string& utf8, Image& out) override;

    // The file used when the font map finds nothing.
    static constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

private:
    TTF_Font* open(const std::string& font, int pixelSize);

    bool ok_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<std::string, std::string> paths_;
};
