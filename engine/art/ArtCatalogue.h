#pragma once
// The picture catalogue (assets/art/catalogue.json and the files it includes): every picture and
// sheet frame the screens name, as an SVG file or a filled-in SVG template, with its design size.
// Rendered images are cached per (name, scale) until their sheet is released or the cache cleared.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ImageProvider.h"

class ArtCatalogue : public ImageProvider {
public:
    // Replaces the catalogue with the one at `path` and its includes. Returns false when a catalogue
    // file cannot be read or parsed; whatever could be read stays usable. Every fault is logged and
    // kept in problems().
    bool load(const std::string& path);

    bool renderPicture(const std::string& name, float scale, Image& out) override;
    bool designSize(const std::string& name, float& width, float& height) const override;
    bool sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const override;

    bool hasPicture(const std::string& name) const;
    std::vector<std::string> pictureNames() const;
    std::vector<std::string> sheetNames() const;
    // Screen name -> the pictures it shows (sheet names expanded to their frames).
    std::map<std::string, std::vector<std::string>> screens() const;
    // Faults found while loading: unreadable files, names defined twice, dangling references.
    std::vector<std::string> problems() const;

    // Renders every frame of a sheet into the cache; false if any frame failed.
    bool preloadSheet(const std::string& sheet, float scale);
    // Drops the cached images of a sheet's frames, at every scale.
    void releaseSheet(const std::string& sheet);
    // Drops every cached image and template text (the next renders are cold).
    void clearCache();
    size_t cachedImageCount() const;

    // round(units * scale), at least one pixel for a positive size.
    static int pixelSize(float units, float scale);

private:
    struct Entry {
        std::string svgFile;  // absolute path, for an SVG picture
        std::string templateName;
        std::map<std::string, std::string> params;
        std::string baseDir;  // folder of the catalogue file that defined it
        std::string definedIn;
        float width = 0;
        float height = 0;
    };
    struct TemplateDef {
        std::string file;
        std::string definedIn;
    };
    using CacheKey = std::pair<std::string, uint32_t>; // name, scale's bits

    bool loadFile(const std::string& path, int depth, std::set<std::string>& visiting);
    void problem(const std::string& text);
    void validate();
    bool renderLocked(const std::string& name, float scale, Image& out);
    bool sourceText(const Entry& e, std::string& svg, std::string& base, std::string& why);

    mutable std::mutex mutex_;
    std::map<std::string, Entry> pictures_;
    std::map<std::string, TemplateDef> templates_;
    std::map<std::string, std::vector<std::string>> sheets_;
    std::map<std::string, std::vector<std::string>> screens_;
    std::vector<std::string> problems_;

    std::map<CacheKey, Image> cache_;
    std::map<std::string, std::string> templateTexts_;
    std::set<CacheKey> failed_;
    std::set<std::string> loggedFailures_;
};
