#pragma once
// Sprite sheets by name ("pins.plist"): loading one registers its frames, which are rendered on
// first use and cached; unloading it frees them. Loads are counted, so two screens that load the
// same sheet do not free it under each other's feet.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/SpriteFrame.h"

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False (and one log line) when the sheet is unknown.
    bool addSpriteFramesWithFile(const std::string& sheet);
    // Unloads the sheet after its last load: its frames go to the texture cache's kept ones, those
    // the provider rasterised ahead and were never shown too (the provider keeps no copy).
    void removeSpriteFramesFromFile(const std::string& sheet);
    bool isSheetLoaded(const std::string& sheet) const;

    // The frame of that name; never null. A frame of no loaded sheet is still rendered (after one
    // log line) so that a forgotten sheet load shows the right picture instead of failing.
    RefPtr<SpriteFrame> spriteFrameByName(const std::string& name);
    // Frames nothing else uses are dropped; loaded sheets stay registered and re-render on demand.
    void removeUnusedSpriteFrames();
    void removeAll();

    // Shorthand for TextureCache's art scale.
    void setArtScale(float scale);
    float getArtScale() const;

private:
    struct Sheet {
        std::vector<std::string> frames;
        int loads = 0;
    };
    std::unordered_map<std::string, Sheet> sheets_;
    std::unordered_map<std::string, std::string> frameSheet_; // frame name -> sheet
    std::unordered_map<std::string, bool> warned_;
};
