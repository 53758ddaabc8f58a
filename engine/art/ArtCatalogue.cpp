/*
 * Reads a JSON catalogue of pictures, templates, sheets and screens, then draws its SVG pictures
 * into pixel images on demand and caches them by name and scale. load fills the maps and has to
 * come first; each request for an image then ends in render, whether it comes from a caller, a
 * pool worker or the background thread, except takeIfReady, which only looks in the cache. mutex_
 * guards catalogue and cache, poolMutex_ the pool and backgroundMutex_ the queue, and none is
 * taken while another is held. Methods ending in Locked, and problem, loadFile and validate,
 * expect mutex_ to be held already.
 */
#include "engine/art/ArtCatalogue.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/art/RenderPool.h"
#include "engine/art/SvgRasteriser.h"
#include "engine/art/SvgTemplate.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace fs = std::filesystem;

namespace {

// Includes deeper than this are a loop the visiting set missed (links) or a mistake.
const int MAX_INCLUDE_DEPTH = 16;
// Larger than any window we draw for; also keeps a bad scale from asking cairo for gigabytes.
const int MAX_PIXELS_PER_SIDE = 16384;

// Catalogue paths stay inside the art folder: relative, no "..".
bool safeRelative(const std::string& p) {
    // An empty path would join to the folder itself. The test for ".." goes part by part, so
    // "a/../b.svg" is refused although it would end inside the folder, while "a..b.svg" passes.
    if (p.empty()) return false;
    fs::path path(p);
    if (path.is_absolute()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

// Normalising gives different spellings of a path the same text: "art" with "./ui/a.json" becomes
// "art/ui/a.json". loadFile finds include loops by comparing these strings, so an unnormalised one
// would not match.
std::string joinPath(const std::string& dir, const std::string& rel) { return (fs::path(dir) / rel).lexically_normal().string(); }

// Turns a JSON scalar into the text that is filled into a template. Null, arrays and objects
// return false and leave out as it was.
bool paramText(const rapidjson::Value& v, std::string& out) {
    if (v.IsString()) {
        // Integers are tested before numbers in general, since IsNumber is true for them too and
        // %g keeps only six significant digits: 1234567 stays "1234567" here, but would become
        // "1.23457e+06" below.
        out = v.GetString();
    } else if (v.IsInt64()) {
        out = std::to_string(v.GetInt64());
    } else if (v.IsNumber()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v.GetDouble());
        out = buf;
    } else if (v.IsBool()) {
        out = v.GetBool() ? "true" : "false";
    } else {
        return false;
    }
    return true;
}

// Appends to out as it goes, so after a false return out still holds the strings that came before
// the first non-string item.
bool stringList(const rapidjson::Value& v, std::vector<std::string>& out) {
    if (!v.IsArray()) return false;
    for (const auto& item : v.GetArray()) {
        if (!item.IsString()) return false;
        out.emplace_back(item.GetString());
    }
    return true;
}

// One line of text: a worker's first layout builds its thread's font map, which is then kept.
const char* const WARM_UP_SVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><text x=\"1\" y=\"12\" font-size=\"10\">Aa</text></svg>";

// Runs in a pool worker as it starts. Image and error are dropped on purpose: only the thread's
// font set-up matters, and if the drawing fails the first real text layout merely pays for it
// instead.
void warmUpWorker() {
    Image scratch;
    std::string error;
    SvgRasteriser::rasterise(WARM_UP_SVG, "", 16, 16, scratch, error);
}

} // namespace

ArtCatalogue::ArtCatalogue() = default;

// The background thread goes first, because its prefetches use the pool. It is joined without
// backgroundMutex_, which backgroundLoop needs in order to see the stop flag. Queued requests are
// dropped, but one already being drawn is finished before the join returns.
ArtCatalogue::~ArtCatalogue() {
    {
        std::lock_guard<std::mutex> lock(backgroundMutex_);
        backgroundStop_ = true;
        backgroundQueue_.clear();
    }
    backgroundWake_.notify_all();
    if (background_.joinable()) background_.join();
    std::lock_guard<std::mutex> lock(poolMutex_);
    pool_.reset(); // joins the workers before the maps they use go
}

unsigned ArtCatalogue::defaultPoolSize() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread.
    unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, MAX_POOL_THREADS);
}

// Only records the wish. The pool is rebuilt by the next acquirePool, and 0 means the default
// size.
void ArtCatalogue::setPoolSize(unsigned threads) {
    std::lock_guard<std::mutex> lock(poolMutex_);
    poolThreads_ = std::min(threads, MAX_POOL_THREADS);
}

unsigned ArtCatalogue::poolSize() const {
    std::lock_guard<std::mutex> lock(poolMutex_);
    return poolThreads_ ? poolThreads_ : defaultPoolSize();
}

// Builds the pool ahead of the first prefetch, so that thread start and warm-up do not delay it.
void ArtCatalogue::startPool() { acquirePool(); }

// Returns shared ownership, not a reference: a prefetch that is still running keeps its pool alive
// when another thread changes the size and pool_ is replaced. The pool is rebuilt only when the
// wanted size differs from the one it was built for.
std::shared_ptr<RenderPool> ArtCatalogue::acquirePool() {
    std::lock_guard<std::mutex> lock(poolMutex_);
    unsigned want = poolThreads_ ? poolThreads_ : defaultPoolSize();
    if (!pool_ || poolBuiltFor_ != want) {
        // Fontconfig builds its configuration on first use; do it once here rather than racing in
        // several workers' first text layouts.
        if (!FcInit()) Log::print("Art: fontconfig did not initialise; text may fall back to other fonts");
        pool_.reset(); // a resized pool: the old workers finish what they were given, then stop
        pool_ = std::make_shared<RenderPool>(want, &warmUpWorker);
        poolBuiltFor_ = want;
    }
    return pool_;
}

// Rounds to whole pixels, halves upwards: 33 units at scale 1.5 are 49.5 and give 50. A positive
// size never vanishes, so 0.3 units at scale 1 give 1, not 0. Huge results stop at one above the
// limit, which keeps the conversion to int in range and still lets prepareLocked see that the
// picture is too big.
int ArtCatalogue::pixelSize(float units, float scale) {
    double px = std::round(double(units) * double(scale));
    if (px < 1 && units > 0 && scale > 0) return 1;
    return px > MAX_PIXELS_PER_SIDE + 1.0 ? MAX_PIXELS_PER_SIDE + 1 : int(px);
}

void ArtCatalogue::problem(const std::string& text) {
    Log::print("Art: %s", text.c_str());
    problems_.push_back(text);
}

// Replaces the whole catalogue under one lock, so other threads see either the old one or the new
// one. The result is false only when a file could not be read or parsed, or an include was bad or
// circular; faulty entries are skipped or reported in problems() and leave it true.
bool ArtCatalogue::load(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_.clear();
    templates_.clear();
    sheets_.clear();
    screens_.clear();
    problems_.clear();
    cache_.clear();
    templateTexts_.clear();
    failed_.clear();
    loggedFailures_.clear();
    // Renders still running belong to the old catalogue. The new number tells them to hand over
    // their image without caching it.
    ++generation_;
    std::set<std::string> visiting;
    bool ok = loadFile(fs::path(path).lexically_normal().string(), 0, visiting);
    // Runs after all the includes are in, so a picture may use a template that a later file
    // defines.
    validate();
    return ok;
}

bool ArtCatalogue::loadFile(const std::string& path, int depth, std::set<std::string>& visiting) {
    // visiting holds only the chain of files now being read, from the first one down to this one.
    // The first file has depth 0, so 16 levels of includes below it are accepted and the 17th is
    // refused.
    if (depth > MAX_INCLUDE_DEPTH || visiting.count(path)) {
        problem("catalogue " + path + " includes itself");
        return false;
    }
    std::string text, error;
    if (Files::readFile(path, text, Files::ReadLimits{}, error) != Files::ReadStatus::Ok) {
        problem("cannot read catalogue " + path + ": " + error);
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size()); // nesting cannot exhaust the stack
    if (doc.HasParseError() || !doc.IsObject()) {
        problem("catalogue " + path + " is not a JSON object" +
                (doc.HasParseError() ? std::string(" (offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                                           rapidjson::GetParseError_En(doc.GetParseError()) + ")"
                                     : ""));
        return false;
    }
    visiting.insert(path);
    // Paths in a file are relative to that file's own folder, so an included file in a subfolder
    // names its pictures from there.
    const std::string dir = fs::path(path).parent_path().string();
    const std::string file = fs::path(path).filename().string();
    bool ok = true;

    if (doc.HasMember("templates")) {
        const auto& t = doc["templates"];
        if (!t.IsObject()) problem(file + ": \"templates\" is not an object");
        for (auto it = t.IsObject() ? t.MemberBegin() : t.MemberEnd(); t.IsObject() && it != t.MemberEnd(); ++it) {
            std::string name = it->name.GetString();
            if (!it->value.IsString() || !safeRelative(it->value.GetString())) {
                problem(file + ": template \"" + name + "\" needs a relative SVG path");
                continue;
            }
            // emplace keeps the first definition. A file registers its own entries before it reads
            // its includes, so on a double name the including file wins over the included one.
            auto [at, inserted] = templates_.emplace(name, TemplateDef{joinPath(dir, it->value.GetString()), file});
            if (!inserted) problem("template \"" + name + "\" is defined twice (" + at->second.definedIn + " and " + file + ")");
        }
    }

    if (doc.HasMember("pictures")) {
        const auto& p = doc["pictures"];
        if (!p.IsObject()) problem(file + ": \"pictures\" is not an object");
        for (auto it = p.IsObject() ? p.MemberBegin() : p.MemberEnd(); p.IsObject() && it != p.MemberEnd(); ++it) {
            std::string name = it->name.GetString();
            const auto& v = it->value;
            auto bad = [&](const std::string& why) { problem(file + ": picture \"" + name + "\" " + why); };
            if (!v.IsObject()) {
                bad("is not an object");
                continue;
            }
            Entry e;
            e.baseDir = dir;
            e.definedIn = file;
            // The tests run from left to right: type and length come first because rapidjson
            // asserts on indexing a non-array or past its end. Zero and negative sizes are refused
            // too, which pixelSize and the area sort rely on.
            if (!v.HasMember("size") || !v["size"].IsArray() || v["size"].Size() != 2 || !v["size"][0].IsNumber() ||
                !v["size"][1].IsNumber() || !(v["size"][0].GetDouble() > 0) || !(v["size"][1].GetDouble() > 0)) {
                bad("needs \"size\": [width, height] in design units");
                continue;
            }
            e.width = float(v["size"][0].GetDouble());
            e.height = float(v["size"][1].GetDouble());
            bool hasSvg = v.HasMember("svg"), hasTemplate = v.HasMember("template");
            // Equal flags mean both or neither. With both there would be two sources for one
            // image, with neither there would be none.
            if (hasSvg == hasTemplate) {
                bad("needs exactly one of \"svg\" and \"template\"");
                continue;
            }
            if (hasSvg) {
                if (!v["svg"].IsString() || !safeRelative(v["svg"].GetString())) {
                    bad("needs a relative SVG path");
                    continue;
                }
                e.svgFile = joinPath(dir, v["svg"].GetString());
            } else {
                if (!v["template"].IsString()) {
                    bad("names its template with a non-string");
                    continue;
                }
                // The template need not be known yet. validate reports a missing one once
                // everything is loaded, and prepareLocked checks again when the picture is drawn.
                e.templateName = v["template"].GetString();
                if (v.HasMember("params")) {
                    const auto& params = v["params"];
                    bool paramsOk = params.IsObject();
                    for (auto pi = paramsOk ? params.MemberBegin() : params.MemberEnd(); paramsOk && pi != params.MemberEnd(); ++pi) {
                        std::string value;
                        if (!paramText(pi->value, value)) paramsOk = false;
                        e.params[pi->name.GetString()] = value;
                    }
                    if (!paramsOk) {
                        // One unusable value drops the whole picture, rather than drawing it with
                        // an empty text in that place.
                        bad("has \"params\" that are not an object of texts and numbers");
                        continue;
                    }
                }
            }
            auto [at, inserted] = pictures_.emplace(name, std::move(e));
            if (!inserted) problem("picture \"" + name + "\" is defined twice (" + at->second.definedIn + " and " + file + ")");
        }
    }

    // Shared by sheets and screens, which have the same form: a name and a list of names. Order
    // and repeats within a list are kept, a list with a non-string is left out whole, and the
    // first definition of a name stays.
    auto readLists = [&](const char* member, std::map<std::string, std::vector<std::string>>& into, const char* what) {
        if (!doc.HasMember(member)) return;
        const auto& s = doc[member];
        if (!s.IsObject()) {
            problem(file + ": \"" + member + "\" is not an object");
            return;
        }
        for (auto it = s.MemberBegin(); it != s.MemberEnd(); ++it) {
            std::string name = it->name.GetString();
            std::vector<std::string> items;
            if (!stringList(it->value, items)) {
                problem(file + ": " + what + " \"" + name + "\" is not a list of picture names");
                continue;
            }
            if (into.count(name)) {
                problem(std::string(what) + " \"" + name + "\" is defined twice (" + file + ")");
                continue;
            }
            into[name] = std::move(items);
        }
    };
    readLists("sheets", sheets_, "sheet");
    readLists("screens", screens_, "screen");

    if (doc.HasMember("include")) {
        std::vector<std::string> includes;
        if (!stringList(doc["include"], includes)) {
            problem(file + ": \"include\" is not a list of file names");
            ok = false;
        }
        // When the list had a non-string item, the names before it are still loaded, though the
        // result is already false.
        for (const auto& inc : includes) {
            if (!safeRelative(inc)) {
                problem(file + ": include \"" + inc + "\" must be a relative path inside the art folder");
                ok = false;
                continue;
            }
            // The call stands to the left of && so that it always runs. The other way round, one
            // failed include would make the loop skip all the later ones.
            ok = loadFile(joinPath(dir, inc), depth + 1, visiting) && ok;
        }
    }
    // Taken off again so that two files may include the same third one without it counting as a
    // loop. That third file is then read twice, and its names are reported as defined twice.
    visiting.erase(path);
    return ok;
}

// Only reports dangling names and removes nothing. A picture with an unknown template stays in the
// catalogue and fails when it is drawn.
void ArtCatalogue::validate() {
    for (const auto& [name, e] : pictures_)
        if (!e.templateName.empty() && !templates_.count(e.templateName))
            problem("picture \"" + name + "\" uses the unknown template \"" + e.templateName + "\"");
    for (const auto& [sheet, frames] : sheets_)
        for (const auto& f : frames)
            if (!pictures_.count(f)) problem("sheet \"" + sheet + "\" lists \"" + f + "\", which is not a picture");
    for (const auto& [screen, items] : screens_)
        for (const auto& item : items)
            if (!pictures_.count(item) && !sheets_.count(item))
                problem("screen \"" + screen + "\" shows \"" + item + "\", which is neither a picture nor a sheet");
}

// Collects under the lock all that the drawing needs, as copies or shared text, so that render can
// work unlocked while load or clearCache empties the maps. On false, why completes the sentence
// that failLocked logs after the picture's name.
bool ArtCatalogue::prepareLocked(const std::string& name, float scale, Job& job, std::string& why) {
    auto it = pictures_.find(name);
    if (it == pictures_.end()) {
        why = "is not in the catalogue";
        return false;
    }
    // Also keeps NaN and infinity away from pixelSize, whose conversion to int has no defined
    // result for NaN.
    if (!std::isfinite(scale) || scale <= 0) {
        why = "cannot be drawn at scale " + std::to_string(scale);
        return false;
    }
    const Entry& e = it->second;
    job.width = pixelSize(e.width, scale);
    job.height = pixelSize(e.height, scale);
    if (job.width > MAX_PIXELS_PER_SIDE || job.height > MAX_PIXELS_PER_SIDE) {
        why = "would be " + std::to_string(job.width) + " x " + std::to_string(job.height) + " pixels at scale " +
              std::to_string(scale);
        return false;
    }
    if (!e.svgFile.empty()) {
        // base is the path of the SVG source, here the picture's own file and further down the
        // template's. It goes to the rasteriser and names the file in error messages.
        job.svgFile = job.base = e.svgFile;
        return true;
    }
    auto t = templates_.find(e.templateName);
    if (t == templates_.end()) {
        why = "uses the unknown template \"" + e.templateName + "\"";
        return false;
    }
    job.base = t->second.file;
    auto cached = templateTexts_.find(e.templateName);
    if (cached == templateTexts_.end()) {
        // Read under the lock, once per template: small files, and every frame of a sheet wants it.
        auto text = std::make_shared<std::string>();
        std::string error;
        if (Files::readFile(t->second.file, *text, Files::ReadLimits{}, error) != Files::ReadStatus::Ok) {
            why = "cannot read template " + t->second.file + ": " + error;
            return false;
        }
        cached = templateTexts_.emplace(e.templateName, std::move(text)).first;
    }
    // Shares the text instead of copying it. If clearCache drops the map entry meanwhile, the job
    // still holds it.
    job.templateText = cached->second;
    job.templateName = e.templateName;
    job.params = e.params;
    return true;
}

// The failed key is remembered by name and exact scale, so render answers later calls at once
// without trying again, until load or clearCache empties the set. Only load empties the set of
// logged names, so a retry after clearCache does not log again.
void ArtCatalogue::failLocked(const CacheKey& key, const std::string& why) {
    failed_.insert(key);
    // One line per name, not per scale or per call: the core asks again for every sprite.
    if (loggedFailures_.insert(key.first).second) Log::print("Art: picture \"%s\" %s", key.first.c_str(), why.c_str());
}

// The single way to an image: look in the cache, wait if another thread is drawing the same key,
// else draw it here. With a null out it only fills the cache, as prefetching does. With take the
// image is moved out instead of copied, and the cached copies of that name at all scales go.
bool ArtCatalogue::render(const std::string& name, float scale, Image* out, bool take) {
    // The scale is compared by its bits, so only exactly the same float hits. This also gives the
    // ordered map a proper order for NaN, which as a float would break it.
    const CacheKey key{name, std::bit_cast<uint32_t>(scale)};
    Job job;
    uint64_t generation = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        bool waited = false;
        for (;;) {
            // The cache is looked at again after each wake-up, since the finished image may be
            // there, may have failed, or may already have been taken. In the last case a caller
            // that wants the image falls through and draws it itself.
            auto hit = cache_.find(key);
            if (hit != cache_.end()) {
                if (out && take) {
                    *out = std::move(hit->second);
                    eraseLocked(name);
                } else if (out) {
                    *out = hit->second;
                }
                return true;
            }
            if (failed_.count(key)) return false;
            // A prefetch that waited for someone else's render of it has nothing to add, even if
            // that render was taken and is no longer here.
            if (!inflight_.count(key)) {
                if (waited && !out) return true;
                break;
            }
            rendered_.wait(lock); // another thread is drawing this very picture
            waited = true;
        }
        std::string why;
        if (!prepareLocked(name, scale, job, why)) {
            failLocked(key, why);
            return false;
        }
        // Marks the key before the lock is released, so that no second thread starts the same
        // picture. From here on each path has to reach the erase below, or threads waiting for
        // this key would sleep on.
        inflight_.insert(key);
        generation = generation_;
    }

    // The slow part, without the lock: reading, filling in and rasterising.
    std::string svg, why, error;
    // An empty why means that nothing has failed so far. Each step sets it on failure, and the
    // rasteriser runs only while it is still empty.
    Image image;
    if (job.templateText) {
        std::string missing;
        if (!SvgTemplate::fill(*job.templateText, job.params, svg, missing))
            why = "lacks the parameter \"" + missing + "\" of template \"" + job.templateName + "\"";
    } else if (Files::readFile(job.svgFile, svg, Files::ReadLimits{}, error) != Files::ReadStatus::Ok) {
        why = "cannot read " + job.svgFile + ": " + error;
    }
    if (why.empty() && !SvgRasteriser::rasterise(svg, job.base, job.width, job.height, image, error))
        why = "cannot be rendered from " + fs::path(job.base).filename().string() + ": " + error;

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Erased under the same lock that stores the result, so a woken thread never finds the key
        // both absent from inflight_ and not yet decided.
        inflight_.erase(key);
        const bool current = generation == generation_; // else the cache was cleared meanwhile
        if (!why.empty()) {
            if (current) {
                // Recorded only for the current generation. A failure from before a clearing says
                // nothing about the files as they are now, so it is just logged and the next call
                // may try again.
                failLocked(key, why);
            } else if (loggedFailures_.insert(name).second) {
                Log::print("Art: picture \"%s\" %s", name.c_str(), why.c_str());
            }
        } else if (current && take && out) {
            eraseLocked(name);
            *out = std::move(image);
        } else if (current) {
            // The copy has to come before the next line, which moves the image into the cache.
            if (out) *out = image;
            cache_.emplace(key, std::move(image));
        } else if (out) {
            *out = std::move(image);
        }
    }
    // Wakes all, because threads waiting for different pictures share this one condition variable
    // and each has to check its own key.
    rendered_.notify_all();
    return why.empty();
}

bool ArtCatalogue::renderPicture(const std::string& name, float scale, Image& out) { return render(name, scale, &out); }

// For a caller that keeps its own copy: the pixels are moved out and the cache gives up the
// picture at every scale.
bool ArtCatalogue::takePicture(const std::string& name, float scale, Image& out) { return render(name, scale, &out, true); }

// Never draws and never waits for a render in progress; false just means not cached at this exact
// scale.
bool ArtCatalogue::takeIfReady(const std::string& name, float scale, Image& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto hit = cache_.find(CacheKey{name, std::bit_cast<uint32_t>(scale)});
    if (hit == cache_.end()) return false;
    out = std::move(hit->second);
    // Without this the moved-from image would stay and be served as a hit.
    eraseLocked(name);
    return true;
}

// Keys sort by name and then scale bits, and 0 is the smallest bit pattern, so the walk starts at
// the first scale of this name and stops at the next name. The name is read again after each
// erase, so it must not refer to a key inside cache_.
void ArtCatalogue::eraseLocked(const std::string& name) {
    auto from = cache_.lower_bound(CacheKey{name, 0});
    while (from != cache_.end() && from->first.first == name) from = cache_.erase(from);
}

// Gives design units, not pixels, and leaves width and height untouched when the name is unknown.
bool ArtCatalogue::designSize(const std::string& name, float& width, float& height) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pictures_.find(name);
    if (it == pictures_.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

bool ArtCatalogue::sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sheets_.find(sheet);
    if (it == sheets_.end()) return false;
    frames = it->second;
    return true;
}

bool ArtCatalogue::hasPicture(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_.count(name) > 0;
}

std::vector<std::string> ArtCatalogue::pictureNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, e] : pictures_) out.push_back(name);
    return out;
}

std::vector<std::string> ArtCatalogue::sheetNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, frames] : sheets_) out.push_back(name);
    return out;
}

// Replaces each sheet by its frames, in order. Repeats stay, as do names that are neither sheet
// nor picture, and a name that is both counts as a sheet here.
std::map<std::string, std::vector<std::string>> ArtCatalogue::screens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [screen, items] : screens_) {
        auto& list = out[screen];
        for (const auto& item : items) {
            auto sheet = sheets_.find(item);
            if (sheet != sheets_.end())
                list.insert(list.end(), sheet->second.begin(), sheet->second.end());
            else
                list.push_back(item);
        }
    }
    return out;
}

std::vector<std::string> ArtCatalogue::problems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problems_;
}

// Turns sheets into their frames and drops repeats. A name that is both picture and sheet counts
// as the picture. Unknown names stay in, so that drawing them reports the failure.
std::vector<std::string> ArtCatalogue::expandLocked(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& name : names) {
        auto sheet = sheets_.find(name);
        if (sheet != sheets_.end() && !pictures_.count(name)) {
            for (const auto& frame : sheet->second)
                if (seen.insert(frame).second) out.push_back(frame);
        } else if (seen.insert(name).second) {
            out.push_back(name);
        }
    }
    // Largest first: the big pictures bound how soon the pool is done.
    auto area = [&](const std::string& n) {
        auto it = pictures_.find(n);
        // Design area is enough for the order, since one scale applies to the whole batch: 100 x
        // 50 units count 5000. Unknown names count 0 and go last, and the stable sort keeps the
        // listed order among equals.
        return it == pictures_.end() ? 0.0f : it->second.width * it->second.height;
    };
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) { return area(a) > area(b); });
    return out;
}

// Draws into the cache what is not there yet. True means that no drawing failed, not that all is
// cached, because pictures left out for the budget do not count as failures.
bool ArtCatalogue::prefetchPictures(const std::vector<std::string>& names, float scale) {
    std::vector<std::string> todo;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A budget of 0 means no limit, and then the sum over the cache is not needed.
        size_t bytes = prefetchBudget_ ? cachedBytesLocked() : 0;
        for (auto& name : expandLocked(names)) {
            if (cache_.count(CacheKey{name, std::bit_cast<uint32_t>(scale)})) continue;
            if (prefetchBudget_) {
                // In the listed order, so a screen's first pictures come first; a big one that does
                // not fit leaves room for smaller ones after it.
                auto it = pictures_.find(name);
                const size_t need = it == pictures_.end() ? 0
                                                          : size_t(pixelSize(it->second.width, scale)) *
                                                                size_t(pixelSize(it->second.height, scale)) * 4;
                // Reaching the budget exactly is allowed. With 1000000 bytes and an empty cache,
                // 400 x 400 takes 640000 and 300 x 300 another 360000, which just fits; a further
                // 100 x 100 needs 40000 and is left out.
                if (bytes + need > prefetchBudget_) continue;
                bytes += need;
            }
            todo.push_back(std::move(name));
        }
    }
    if (todo.empty()) return true;
    if (todo.size() == 1) return render(todo[0], scale, nullptr); // no gain in handing one over
    std::atomic<bool> ok{true};
    std::shared_ptr<RenderPool> pool = acquirePool();
    // mutex_ has to be free by now, as each worker locks it in render. The lambda refers to local
    // variables, so run must not return before the last call has ended. ok is atomic because
    // several workers may clear it at once.
    pool->run(todo.size(), [&](size_t i) {
        if (!render(todo[i], scale, nullptr)) ok = false;
    });
    return ok;
}

void ArtCatalogue::prefetch(const std::vector<std::string>& names, float scale) { prefetchPictures(names, scale); }

// Returns at once; requests are drawn one after another in the order they came. The thread is
// started by the first request, so a catalogue that never gets one has no such thread.
void ArtCatalogue::prefetchInBackground(const std::vector<std::string>& names, float scale) {
    if (names.empty()) return;
    std::lock_guard<std::mutex> lock(backgroundMutex_);
    if (backgroundStop_) return;
    backgroundQueue_.emplace_back(names, scale);
    if (!background_.joinable()) background_ = std::thread([this] { backgroundLoop(); });
    // waitForBackground sleeps on the same condition variable, so waking just one thread could
    // wake the wrong one.
    backgroundWake_.notify_all();
}

void ArtCatalogue::backgroundLoop() {
    std::unique_lock<std::mutex> lock(backgroundMutex_);
    for (;;) {
        backgroundWake_.wait(lock, [this] { return backgroundStop_ || !backgroundQueue_.empty(); });
        if (backgroundStop_) return;
        auto [names, scale] = std::move(backgroundQueue_.front());
        backgroundQueue_.pop_front();
        // Set under the same lock as the pop. Otherwise waitForBackground could find the queue
        // empty and nobody busy while this request is still to be drawn.
        backgroundBusy_ = true;
        // Drawing without the lock lets other threads queue requests meanwhile.
        lock.unlock();
        prefetchPictures(names, scale); // failures are logged; the picture is rendered again when asked for
        lock.lock();
        backgroundBusy_ = false;
        backgroundWake_.notify_all();
    }
}

bool ArtCatalogue::isCached(const std::string& name, float scale) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.count(CacheKey{name, std::bit_cast<uint32_t>(scale)}) != 0;
}

// Also returns once the catalogue is stopping, since the queue is then no longer worked off.
void ArtCatalogue::waitForBackground() {
    std::unique_lock<std::mutex> lock(backgroundMutex_);
    backgroundWake_.wait(lock, [this] { return backgroundStop_ || (backgroundQueue_.empty() && !backgroundBusy_); });
}

bool ArtCatalogue::preloadSheet(const std::string& sheet, float scale) {
    {
        // The lock ends with this block because prefetchPictures takes mutex_ itself, and locking
        // a std::mutex twice in one thread is undefined.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sheets_.count(sheet)) {
            if (loggedFailures_.insert(sheet).second) Log::print("Art: sheet \"%s\" is not in the catalogue", sheet.c_str());
            return false;
        }
    }
    return prefetchPictures({sheet}, scale);
}

// Limits only what later prefetches add. Nothing is evicted, and pictures drawn through
// renderPicture are cached whatever the budget.
void ArtCatalogue::setPrefetchBudget(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    prefetchBudget_ = bytes;
}

size_t ArtCatalogue::cachedBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cachedBytesLocked();
}

size_t ArtCatalogue::cachedBytesLocked() const {
    size_t total = 0;
    for (const auto& [key, image] : cache_) total += image.pixels.size();
    return total;
}

// Accepts sheet names as well as pictures and drops each at all its scales. Remembered failures
// stay.
void ArtCatalogue::release(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& name : expandLocked(names)) eraseLocked(name);
}

// Forgets images, template texts and failures but keeps the catalogue, so the next request reads
// the SVG files again. The new generation stops renders now under way from putting their older
// result into the emptied cache.
void ArtCatalogue::clearCache() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
    templateTexts_.clear();
    failed_.clear();
    ++generation_;
}

// Counts each scale of a picture as an image of its own.
size_t ArtCatalogue::cachedImageCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.size();
}
