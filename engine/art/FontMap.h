#pragma once
// Maps the font file names the screens use ("DINBlack.ttf") to font files installed on this machine.
// assets/fonts.json names a fontconfig family and style for each; fontconfig finds the file. A name
// that is not mapped, or whose family is not installed, falls back to the default family (logged once).
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FontMap {
public:
    static FontMap& getInstance();

    // Reads the mapping. On failure the previous mapping stays and false is returned (logged).
    // Without a call, the first look-up loads <package>/fonts.json.
    bool load(const std::string& fontsJsonPath);

    // The file to open for a font name; empty only when not even the default family can be found.
    std::string pathFor(const std::string& fontName) const;

    // The font names the mapping knows, sorted.
    std::vector<std::string> names() const;

    struct Face {
        std::string family;
        std::string style;
    };
    // The family and style a name is mapped to (the default face for an unknown name).
    Face faceFor(const std::string& fontName) const;

    // Looks a family and style up with fontconfig. Returns the file only when the match really is
    // that family (and style, when given): fontconfig otherwise silently hands back some other font.
    static std::string findFile(const Face& face);

private:
    FontMap();
    std::string resolveLocked(const std::string& fontName) const;
    void ensureLoaded() const;

    mutable std::mutex mutex_;
    std::map<std::string, Face> faces_;
    Face default_;
    mutable bool loadTried_ = false;
    mutable std::map<std::string, std::string> resolved_;
};
