/*
 * Turns a font name into the path of an installed font file in two steps: a map read from JSON
 * gives a family and style, then fontconfig finds a file for them. Look-ups first make sure that a
 * load has been tried, then work under the one mutex that guards the map, the default face and the
 * cache of paths found so far. A successful load replaces the map and the default and empties the
 * cache; a failed one leaves all three as they were.
 */
#include "engine/art/FontMap.h"

#include <fontconfig/fontconfig.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <strings.h>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace {

// Used when fonts.json is missing or has no "default" entry. fonts-dejavu-core is always installed.
const FontMap::Face BUILT_IN_DEFAULT{"DejaVu Sans Condensed", "Bold"};

// Only the family is required. A missing or non-string style becomes "", which findFile takes to
// mean any style. The face may already be overwritten when false is returned (an empty family
// string does that), so callers must not use it then.
bool readFace(const rapidjson::Value& v, FontMap::Face& face) {
    if (!v.IsObject() || !v.HasMember("family") || !v["family"].IsString()) return false;
    face.family = v["family"].GetString();
    face.style = v.HasMember("style") && v["style"].IsString() ? v["style"].GetString() : "";
    return !face.family.empty();
}

// A pattern can hold several values for one property, such as a family name in several languages,
// so the index runs on until fontconfig reports no further match. Case is ignored: "dejavu sans"
// matches "DejaVu Sans".
bool hasValue(FcPattern* pattern, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(value), wanted.c_str()) == 0) return true;
    return false;
}

} // namespace

FontMap& FontMap::getInstance() {
    static FontMap instance;
    return instance;
}

FontMap::FontMap() : default_(BUILT_IN_DEFAULT) {}

void FontMap::ensureLoaded() const {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (loadTried_) return;
        // Set before the load is attempted, so a missing or broken file is tried once and not
        // again at each look-up. The lock must be released before load(), which takes the same
        // non-recursive mutex.
        loadTried_ = true;
    }
    const_cast<FontMap*>(this)->load(Files::packageDir() + "/fonts.json");
}

bool FontMap::load(const std::string& fontsJsonPath) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An explicit load counts as the attempt even when it fails, so a later look-up does not
        // bring in the package's own file over it.
        loadTried_ = true;
    }
    std::string text, error;
    if (Files::readFile(fontsJsonPath, text, Files::ReadLimits{}, error) != Files::ReadStatus::Ok) {
        Log::print("Fonts: cannot read %s: %s", fontsJsonPath.c_str(), error.c_str());
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size()); // nesting cannot exhaust the stack
    if (doc.HasParseError()) {
        Log::print("Fonts: %s is not valid JSON at offset %zu: %s", fontsJsonPath.c_str(), doc.GetErrorOffset(),
                   rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    if (!doc.IsObject() || !doc.HasMember("fonts") || !doc["fonts"].IsObject()) {
        Log::print("Fonts: %s has no \"fonts\" object", fontsJsonPath.c_str());
        return false;
    }
    // The new mapping is built in locals and the lock is taken only for the swap, so look-ups do
    // not wait for the parsing and an early return changes nothing.
    std::map<std::string, Face> faces;
    for (auto it = doc["fonts"].MemberBegin(); it != doc["fonts"].MemberEnd(); ++it) {
        Face face;
        if (!readFace(it->value, face)) {
            Log::print("Fonts: entry \"%s\" of %s has no family; skipped", it->name.GetString(), fontsJsonPath.c_str());
            continue;
        }
        // When a name occurs twice in the file, the later usable entry wins.
        faces[it->name.GetString()] = face;
    }
    Face fallback = BUILT_IN_DEFAULT;
    if (doc.HasMember("default") && !readFace(doc["default"], fallback)) {
        Log::print("Fonts: the \"default\" entry of %s has no family; using %s", fontsJsonPath.c_str(),
                   BUILT_IN_DEFAULT.family.c_str());
        fallback = BUILT_IN_DEFAULT;
    }

    std::lock_guard<std::mutex> lock(mutex_);
    faces_ = std::move(faces);
    default_ = fallback;
    // Cached paths were found through the old mapping and would otherwise still be returned for
    // names that now map elsewhere.
    resolved_.clear();
    return true;
}

std::string FontMap::findFile(const Face& face) {
    if (!FcInit()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.family.c_str()));
    if (!face.style.empty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(face.style.c_str()));
    // FcFontMatch expects both substitutions, configuration first and defaults second, to have
    // been applied to the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        // Asked for a family that is not installed, fontconfig may well answer with another one;
        // the comparison turns such an answer into an empty result, so the caller can choose its
        // own fallback.
        bool same = hasValue(match, FC_FAMILY, face.family) && (face.style.empty() || hasValue(match, FC_STYLE, face.style));
        // The path points into the match pattern, so it is copied before the pattern is destroyed.
        if (same && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

FontMap::Face FontMap::faceFor(const std::string& fontName) const {
    ensureLoaded();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = faces_.find(fontName);
    return it != faces_.end() ? it->second : default_;
}

std::vector<std::string> FontMap::names() const {
    ensureLoaded();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, face] : faces_) out.push_back(name);
    return out;
}

std::string FontMap::pathFor(const std::string& fontName) const {
    ensureLoaded();
    std::lock_guard<std::mutex> lock(mutex_);
    auto cached = resolved_.find(fontName);
    if (cached != resolved_.end()) return cached->second;
    std::string path = resolveLocked(fontName);
    // An empty result is cached too, so a name that cannot be resolved is searched for and logged
    // once per loaded mapping.
    resolved_[fontName] = path;
    return path;
}

// The caller must hold mutex_, since this reads faces_ and default_ without locking.
std::string FontMap::resolveLocked(const std::string& fontName) const {
    auto it = faces_.find(fontName);
    if (it != faces_.end()) {
        std::string path = findFile(it->second);
        if (!path.empty()) return path;
        Log::print("Fonts: family \"%s\" (%s) for %s is not installed; using %s", it->second.family.c_str(),
                   it->second.style.c_str(), fontName.c_str(), default_.family.c_str());
    } else {
        Log::print("Fonts: no mapping for %s; using %s", fontName.c_str(), default_.family.c_str());
    }
    std::string path = findFile(default_);
    // The default's style may be what is missing, so any style of its family is accepted before
    // the built-in face is tried.
    if (path.empty()) path = findFile(Face{default_.family, ""});
    if (path.empty()) path = findFile(BUILT_IN_DEFAULT);
    if (path.empty()) Log::print("Fonts: the default family \"%s\" is not installed either", default_.family.c_str());
    return path;
}
