#include "engine/core/TextureCache.h"

#include <cmath>

#include "engine/core/EngineStats.h"
#include "engine/core/ImageProvider.h"
#include "engine/platform/Log.h"

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

void TextureCache::setArtScale(float scale) {
    if (!(scale > 0) || scale == artScale_) return;
    artScale_ = scale;
    frames_.clear();
}

RefPtr<SpriteFrame> TextureCache::frameFor(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    RefPtr<SpriteFrame> f = render(name);
    frames_[name] = f;
    return f;
}

RefPtr<SpriteFrame> TextureCache::render(const std::string& name) {
    ImageProvider* provider = imageProvider();
    float w = 0, h = 0;
    bool known = provider && provider->designSize(name, w, h) && w > 0 && h > 0;
    if (known) {
        Image img;
        if (provider->renderPicture(name, artScale_, img) && !img.empty()) {
            ++EngineStats::get().pictureRenders;
            provider->release({name}); // the texture holds the pixels from now on
            RefPtr<Texture2D> tex = Texture2D::create(std::move(img));
            return SpriteFrame::create(tex, {w, h}, name);
        }
        Log::print("Picture '%s' could not be rendered; showing a placeholder", name.c_str());
    } else if (!provider) {
        Log::print("No image provider installed; picture '%s' shows a placeholder", name.c_str());
    } else {
        Log::print("Picture '%s' is unknown; showing a placeholder", name.c_str());
    }
    if (!known) w = h = PLACEHOLDER_SIZE;
    int pw = std::max(1, static_cast<int>(std::lround(w * artScale_)));
    int ph = std::max(1, static_cast<int>(std::lround(h * artScale_)));
    RefPtr<Texture2D> tex = Texture2D::solid(pw, ph, 255, 0, 255, 255);
    RefPtr<SpriteFrame> f = SpriteFrame::create(tex, {w, h}, name);
    f->setPlaceholder(true);
    return f;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        const SpriteFrame* f = it->second.get();
        bool unused = f->referenceCount() == 1 && (!f->getTexture() || f->getTexture()->referenceCount() == 1);
        it = unused ? frames_.erase(it) : std::next(it);
    }
}
