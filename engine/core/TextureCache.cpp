/*
 * Hands out sprite frames by name and holds on to recently released ones within a byte budget.
 * frames_ holds what has been handed out; remove() and removeUnusedTextures() pass frames on to
 * kept_, a list with the oldest at the front, from which frameFor() takes them back without
 * rendering. keptAt_ finds list entries by name and keptBytes_ is the sum of their sizes, so the
 * three must change together. A name found in neither place is rendered through the image
 * provider, or gets a placeholder.
 */
#include "engine/core/TextureCache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineStats.h"
#include "engine/core/ImageProvider.h"
#include "engine/platform/Log.h"

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

void TextureCache::setArtScale(float scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || scale == artScale_) return;
    artScale_ = scale;
    // Cached pictures have the pixel sizes of the old scale, so the kept ones go too. Frames still
    // held elsewhere live on until they are released.
    removeAllTextures();
    if (!budgetSet_) keepBudget_ = keepBudgetFor(scale);
}

size_t TextureCache::keepBudgetFor(float scale) {
    if (!(scale > 0)) return DEFAULT_KEEP_BUDGET;
    // Bytes of one full screen at four bytes per pixel: at scale 2 that is 1920 * 1280 * 4 =
    // 9,830,400. The budget is KEPT_SCREENS of these, but not below the default.
    const double screen = std::round(960.0 * scale) * std::round(640.0 * scale) * 4;
    return std::max(DEFAULT_KEEP_BUDGET, static_cast<size_t>(KEPT_SCREENS * screen));
}

RefPtr<SpriteFrame> TextureCache::frameFor(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    auto k = keptAt_.find(name);
    if (k != keptAt_.end()) {
        // Takes its own reference before the list entry is erased, which would otherwise release
        // the frame.
        RefPtr<SpriteFrame> back = k->second->frame;
        keptBytes_ -= k->second->bytes;
        kept_.erase(k->second);
        keptAt_.erase(k);
        frames_[name] = back;
        return back;
    }
    // A render is due anyway: pictures nothing shows any more (a question card after its question)
    // move to the kept ones first, whose budget bounds them, instead of piling up until the screen
    // is left.
    removeUnusedTextures();
    RefPtr<SpriteFrame> f = render(name);
    // Placeholders are stored as well, so a missing picture is not tried and logged again on every
    // request, only after its frame has been let go.
    frames_[name] = f;
    return f;
}

void TextureCache::prefetchInBackground(const std::vector<std::string>& names) {
    ImageProvider* provider = imageProvider();
    if (!provider) return;
    std::vector<std::string> missing;
    for (const std::string& name : names)
        if (!frames_.count(name) && !keptAt_.count(name)) missing.push_back(name);
    if (!missing.empty()) provider->prefetchInBackground(missing, artScale_);
}

RefPtr<SpriteFrame> TextureCache::render(const std::string& name) {
    ImageProvider* provider = imageProvider();
    float w = 0, h = 0;
    bool known = provider && provider->designSize(name, w, h) && w > 0 && h > 0;
    if (known) {
        Image img;
        if (provider->takePicture(name, artScale_, img) && !img.empty()) { // the texture holds the pixels from now on
            ++EngineStats::get().pictureRenders;
            return frameOf(name, std::move(img), w, h);
        }
        Log::print("Picture '%s' could not be rendered; showing a placeholder", name.c_str());
    } else if (!provider) {
        Log::print("No image provider installed; picture '%s' shows a placeholder", name.c_str());
    } else {
        Log::print("Picture '%s' is unknown; showing a placeholder", name.c_str());
    }
    // A known picture that failed to render keeps its design size, so whatever is laid out around
    // it does not move.
    if (!known) w = h = PLACEHOLDER_SIZE;
    int pw = std::max(1, static_cast<int>(std::lround(w * artScale_)));
    int ph = std::max(1, static_cast<int>(std::lround(h * artScale_)));
    RefPtr<Texture2D> tex = Texture2D::solid(pw, ph, 255, 0, 255, 255);
    RefPtr<SpriteFrame> f = SpriteFrame::create(tex, {w, h}, name);
    f->setPlaceholder(true);
    return f;
}

RefPtr<SpriteFrame> TextureCache::frameOf(const std::string& name, Image image, float width, float height) {
    RefPtr<Texture2D> tex = Texture2D::create(std::move(image));
    // A renderer holding its own copy may drop the texture's: the picture is made again from the
    // art if that copy is lost.
    tex->setRestore([name, scale = artScale_](Image& out) {
        ImageProvider* p = imageProvider();
        if (!p || !p->takePicture(name, scale, out)) return false;
        ++EngineStats::get().pictureRenders;
        return true;
    });
    return SpriteFrame::create(tex, {width, height}, name);
}

int TextureCache::pixelSizeOf(float units) const { return std::max(1, static_cast<int>(std::lround(units * artScale_))); }

void TextureCache::keepReady(const std::vector<std::string>& names) {
    ImageProvider* provider = imageProvider();
    if (!provider) return;
    for (const std::string& name : names) {
        float w = 0, h = 0;
        Image img;
        if (frames_.count(name) || keptAt_.count(name) || !provider->designSize(name, w, h)) continue;
        const size_t bytes = static_cast<size_t>(pixelSizeOf(w)) * static_cast<size_t>(pixelSizeOf(h)) * 4;
        // Unlike keep(), this never pushes other pictures out to make room. The size is estimated
        // before the picture is taken and checked again below with the real byte count, which may
        // differ.
        if (keptBytes_ + bytes > keepBudget_) continue; // no room: the provider's copy is let go
        if (!provider->takeIfReady(name, artScale_, img) || img.empty()) continue;
        // Oldest end: a picture that was shown, let go of later, pushes these out first.
        const size_t real = img.pixels.size();
        if (keptBytes_ + real > keepBudget_) continue;
        kept_.push_front(Kept{name, frameOf(name, std::move(img), w, h), real});
        keptAt_[name] = kept_.begin();
        keptBytes_ += real;
    }
}

namespace {

// Only the cache holds the frame and its texture.
bool unused(const SpriteFrame* f) {
    // A count of 1 is the cache's own reference, so callers must pass the raw pointer without
    // holding another RefPtr to the frame. The texture is checked separately because something may
    // hold it without the frame.
    return f->referenceCount() == 1 && (!f->getTexture() || f->getTexture()->referenceCount() == 1);
}

size_t bytesOf(const SpriteFrame* f) {
    const Texture2D* t = f->getTexture();
    // Counted from the dimensions, so a texture whose CPU pixels were dropped still weighs the
    // same.
    return t ? static_cast<size_t>(t->pixelsWide()) * static_cast<size_t>(t->pixelsHigh()) * 4 : 0;
}

} // namespace

void TextureCache::remove(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    RefPtr<SpriteFrame> f = std::move(it->second);
    frames_.erase(it);
    keep(name, std::move(f));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (!unused(it->second.get())) {
            ++it;
            continue;
        }
        RefPtr<SpriteFrame> f = std::move(it->second);
        // The name is copied because erasing the entry destroys its key, and keep() still needs
        // it.
        std::string name = it->first;
        it = frames_.erase(it);
        keep(name, std::move(f));
    }
}

void TextureCache::removeAllTextures() {
    frames_.clear();
    dropKept();
}

void TextureCache::keep(const std::string& name, RefPtr<SpriteFrame> frame) {
    // A picture still on a sprite costs nothing more to keep until the sprite goes; a placeholder
    // costs nothing to make again.
    if (!frame || frame->isPlaceholder() || keepBudget_ == 0) return;
    const size_t bytes = bytesOf(frame.get());
    // Refused before anything is trimmed, so one oversized picture does not empty the list; it
    // also keeps the subtraction below from wrapping around.
    if (bytes > keepBudget_) return;
    auto old = keptAt_.find(name);
    if (old != keptAt_.end()) {
        keptBytes_ -= old->second->bytes;
        kept_.erase(old->second);
        keptAt_.erase(old);
    }
    // Makes room first: with a budget of 100, 80 kept and 30 coming in, the oldest go until at
    // most 70 remain.
    trimKept(keepBudget_ - bytes);
    kept_.push_back(Kept{name, std::move(frame), bytes});
    keptAt_[name] = std::prev(kept_.end());
    keptBytes_ += bytes;
}

void TextureCache::trimKept(size_t budget) {
    while (keptBytes_ > budget && !kept_.empty()) {
        keptBytes_ -= kept_.front().bytes;
        // Erased before pop_front(), since the name belongs to the list entry.
        keptAt_.erase(kept_.front().name);
        kept_.pop_front();
    }
}

void TextureCache::dropKept() {
    kept_.clear();
    keptAt_.clear();
    keptBytes_ = 0;
}

void TextureCache::setKeepBudget(size_t bytes) {
    // From now on setArtScale() leaves the budget alone. A budget of zero turns keeping off.
    budgetSet_ = true;
    keepBudget_ = bytes;
    trimKept(bytes);
}

size_t TextureCache::cachedBytes() const {
    size_t total = 0;
    // Covers frames_ only; the kept pictures are counted in keptBytes_.
    for (const auto& [name, f] : frames_) total += bytesOf(f.get());
    return total;
}
