#pragma once
// Pictures by name, rasterised once by the installed ImageProvider at the art scale and kept until
// purged. A name that does not resolve logs one line and gets a magenta placeholder of its design
// size (or a small default), cached like any other picture, so the same name never logs twice.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/SpriteFrame.h"

class TextureCache {
public:
    static TextureCache* getInstance();

    // Pixels per design unit for every picture rendered from now on. Changing it drops the cache
    // (textures already on screen keep their old raster until their sprites are rebuilt).
    void setArtScale(float scale);
    float getArtScale() const { return artScale_; }

    // The picture or frame of that name; never null.
    RefPtr<SpriteFrame> frameFor(const std::string& name);
    RefPtr<Texture2D> addImage(const std::string& name) { return frameFor(name)->getTexture(); }
    bool isCached(const std::string& name) const { return frames_.count(name) != 0; }

    void remove(const std::string& name) { frames_.erase(name); }
    // Drops the pictures nothing else uses.
    void removeUnusedTextures();
    void removeAllTextures() { frames_.clear(); }
    size_t cachedCount() const { return frames_.size(); }

    // Design units of a placeholder whose real size is unknown.
    static constexpr float PLACEHOLDER_SIZE = 32;

private:
    RefPtr<SpriteFrame> render(const std::string& name);

    float artScale_ = 1;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};
