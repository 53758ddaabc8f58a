#include "engine/core/SpriteFrameCache.h"

#include "engine/core/ImageProvider.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    auto it = sheets_.find(sheet);
    if (it != sheets_.end()) {
        ++it->second.loads;
        return true;
    }
    std::vector<std::string> frames;
    ImageProvider* provider = imageProvider();
    if (!provider || !provider->sheetFrames(sheet, frames)) {
        Log::print("Sprite sheet '%s' is unknown; its frames will show placeholders", sheet.c_str());
        return false;
    }
    // Frames not yet made into textures are rasterised together now (the provider may use several
    // threads), instead of one by one as sprites first show them.
    std::vector<std::string> missing;
    // Kept frames come back as they are; rendering them again would only leave a second copy with
    // the provider.
    TextureCache* textures = TextureCache::getInstance();
    for (const auto& f : frames)
        if (!textures->isCached(f) && !textures->isKept(f)) missing.push_back(f);
    if (!missing.empty()) provider->prefetch(missing, TextureCache::getInstance()->getArtScale());

    Sheet s;
    s.frames = std::move(frames);
    s.loads = 1;
    for (const auto& f : s.frames) frameSheet_[f] = sheet;
    sheets_[sheet] = std::move(s);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet) {
    auto it = sheets_.find(sheet);
    if (it == sheets_.end()) return;
    if (--it->second.loads > 0) return;
    std::vector<std::string> unshown;
    for (const auto& f : it->second.frames) {
        auto fs = frameSheet_.find(f);
        const bool ours = fs == frameSheet_.end() || fs->second == sheet; // else another sheet's too
        if (fs != frameSheet_.end() && fs->second == sheet) frameSheet_.erase(fs);
        if (ours && !TextureCache::getInstance()->isCached(f)) unshown.push_back(f);
        TextureCache::getInstance()->remove(f);
    }
    sheets_.erase(it);
    // Frames rasterised with the sheet but never shown would otherwise stay with the provider
    // outside any budget: they join the kept ones (the next load of the sheet finds them there).
    if (ImageProvider* provider = imageProvider(); provider && !unshown.empty()) {
        TextureCache::getInstance()->keepReady(unshown);
        provider->release(unshown);
    }
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const { return sheets_.count(sheet) != 0; }

RefPtr<SpriteFrame> SpriteFrameCache::spriteFrameByName(const std::string& name) {
    if (!frameSheet_.count(name) && !TextureCache::getInstance()->isCached(name) && !warned_[name]) {
        warned_[name] = true;
        Log::print("Sprite frame '%s' is in no loaded sheet; rendering it on its own", name.c_str());
    }
    return TextureCache::getInstance()->frameFor(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() { TextureCache::getInstance()->removeUnusedTextures(); }

void SpriteFrameCache::removeAll() {
    for (auto& [name, sheet] : sheets_)
        for (const auto& f : sheet.frames) TextureCache::getInstance()->remove(f);
    sheets_.clear();
    frameSheet_.clear();
    warned_.clear();
}

void SpriteFrameCache::setArtScale(float scale) { TextureCache::getInstance()->setArtScale(scale); }
float SpriteFrameCache::getArtScale() const { return TextureCache::getInstance()->getArtScale(); }
