#pragma once
// Pictures by name, rasterised once by the installed ImageProvider at the art scale and kept until
// purged. A name that does not resolve logs one line and gets a magenta placeholder of its design
// size (or a small default), cached like any other picture, so the same name never logs twice.
// Pictures let go of (their sheet unloaded, or purged as unused, which every new render does too)
// are kept aside, least recently let go first out, up to a byte budget, so a screen built again soon
// after finds them without rasterising them again.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/SpriteFrame.h"

class TextureCache {
public:
    static TextureCache* getInstance();

    // Pixels per design unit for every picture rendered from now on. Changing it drops the cache
    // (textures already on screen keep their old raster until their sprites are rebuilt), and,
    // unless a budget was set explicitly, sizes the keep budget for the new scale.
    void setArtScale(float scale);
    float getArtScale() const { return artScale_; }

    // The picture or frame of that name; never null.
    RefPtr<SpriteFrame> frameFor(const std::string& name);
    RefPtr<Texture2D> addImage(const std::string& name) { return frameFor(name)->getTexture(); }
    bool isCached(const std::string& name) const { return frames_.count(name) != 0; }
    // Has the provider rasterise, off the calling thread, those of the pictures (sheet frames
    // included) not held here yet: for what a screen shows later, whose first use then costs the
    // frame no rasterising. Returns at once; main thread.
    void prefetchInBackground(const std::vector<std::string>& names);

    // Those of the pictures the provider holds ready (rasterised ahead, never shown) become kept
    // ones here where the budget has room left, first to go when it is needed, so the provider holds
    // no copy and a screen built again may find them without a render. Main thread.
    void keepReady(const std::vector<std::string>& names);
    // Lets go of the picture (sprites showing it keep it); kept aside within the budget.
    void remove(const std::string& name);
    // Lets go of the pictures nothing else uses (kept aside within the budget).
    void removeUnusedTextures();
    // Drops every picture, the kept ones too.
    void removeAllTextures();
    size_t cachedCount() const { return frames_.size(); }

    // Bytes of pixels the pictures let go of may keep; 0 keeps none. Shrinking drops the oldest.
    // From then on the budget no longer follows the art scale.
    void setKeepBudget(size_t bytes);
    size_t keepBudget() const { return keepBudget_; }
    bool isKept(const std::string& name) const { return keptAt_.count(name) != 0; }
    size_t keptBytes() const { return keptBytes_; }
    // Bytes of pixels of the pictures in use (not the kept ones).
    size_t cachedBytes() const;
    // What the kept pictures may hold unless told otherwise: the game screen's pictures take about
    // 3 MiB at 1280x720 and 13 MiB at 2560x1440.
    static constexpr size_t DEFAULT_KEEP_BUDGET = 16u << 20;
    // At larger scales the budget grows to this many full design screens (960 x 640 units) of
    // pixels: a menu screen of several full-screen pictures, such as the pack screen with its three
    // tabs, then comes back without a render after a visit to another screen.
    static constexpr float KEPT_SCREENS = 6;
    // The budget that follows the art scale: DEFAULT_KEEP_BUDGET or KEPT_SCREENS screens, the larger.
    static size_t keepBudgetFor(float scale);

    // Design units of a placeholder whose real size is unknown.
    static constexpr float PLACEHOLDER_SIZE = 32;

private:
    RefPtr<SpriteFrame> render(const std::string& name);
    // The frame of a rasterised picture, able to rasterise it again.
    int pixelSizeOf(float units) const;
    RefPtr<SpriteFrame> frameOf(const std::string& name, Image image, float width, float height);
    // Moves the frame to the kept ones if it fits the budget and nothing else holds it.
    void keep(const std::string& name, RefPtr<SpriteFrame> frame);
    void dropKept();
    void trimKept(size_t budget);

    struct Kept {
        std::string name;
        RefPtr<SpriteFrame> frame;
        size_t bytes;
    };

    float artScale_ = 1;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::list<Kept> kept_; // oldest first
    std::unordered_map<std::string, std::list<Kept>::iterator> keptAt_;
    size_t keptBytes_ = 0;
    size_t keepBudget_ = DEFAULT_KEEP_BUDGET;
    bool budgetSet_ = false; // set explicitly: it no longer follows the art scale
};
