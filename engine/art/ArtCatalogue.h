#pragma once
// The picture catalogue (assets/art/catalogue.json and the files it includes): every picture and
// sheet frame the screens name, as an SVG file or a filled-in SVG template, with its design size.
// Rendered images are cached per (name, scale) until their sheet is released or the cache cleared.
// Every method may be called from any thread; pictures are rasterised outside the catalogue's lock,
// on the calling thread or, for prefetches, on a small pool of worker threads.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/ImageProvider.h"

class RenderPool;

class ArtCatalogue : public ImageProvider {
public:
    ArtCatalogue();
    ~ArtCatalogue() override;
    ArtCatalogue(const ArtCatalogue&) = delete;
    ArtCatalogue& operator=(const ArtCatalogue&) = delete;

    // Replaces the catalogue with the one at `path` and its includes. Returns false when a catalogue
    // file cannot be read or parsed; whatever could be read stays usable. Every fault is logged and
    // kept in problems().
    bool load(const std::string& path);

    bool renderPicture(const std::string& name, float scale, Image& out) override;
    // The cached image moved out (the name's other scales dropped too), or rendered without being
    // cached: the caller's copy is the only one.
    bool takePicture(const std::string& name, float scale, Image& out) override;
    bool takeIfReady(const std::string& name, float scale, Image& out) override;
    bool designSize(const std::string& name, float& width, float& height) const override;
    bool sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const override;

    bool hasPicture(const std::string& name) const;
    std::vector<std::string> pictureNames() const;
    std::vector<std::string> sheetNames() const;
    // Screen name -> the pictures it shows (sheet names expanded to their frames).
    std::map<std::string, std::vector<std::string>> screens() const;
    // Faults found while loading: unreadable files, names defined twice, dangling references.
    std::vector<std::string> problems() const;

    // Renders the pictures (sheet names stand for their frames) into the cache on the worker pool and
    // returns when all are there; false if any failed (each failure logged once, as for
    // renderPicture). Pictures already cached cost nothing. Under a prefetch budget, a picture that
    // would take the cache over it is left to be rendered when asked for (not a failure).
    void prefetch(const std::vector<std::string>& names, float scale) override;
    // Queues the same for a background thread of the catalogue and returns at once; requests run
    // in order. A picture asked for while its prefetch runs is waited for, not rendered twice. The
    // destructor finishes the request running and drops the rest.
    void prefetchInBackground(const std::vector<std::string>& names, float scale) override;
    // Returns once every background request made so far has been done (tests and benchmarks).
    void waitForBackground();
    // True when the picture is in the cache at that scale (tests).
    bool isCached(const std::string& name, float scale) const;
    bool prefetchPictures(const std::vector<std::string>& names, float scale);
    // Renders every frame of a sheet into the cache (on the pool); false if any frame failed.
    bool preloadSheet(const std::string& sheet, float scale);

    // Worker threads for prefetches: 0 chooses defaultPoolSize(). A new size takes effect at the next
    // prefetch. startPool() starts the workers now (each lays out one line of text first, so its first
    // picture does not pay for its font set-up); prefetches start them when needed.
    void setPoolSize(unsigned threads);
    unsigned poolSize() const;
    void startPool();
    // The hardware's concurrency, at least 1 and at most MAX_POOL_THREADS.
    static unsigned defaultPoolSize();
    static constexpr unsigned MAX_POOL_THREADS = 8;
    // Bytes of pixels the cache may hold for prefetches to add more; 0 (the default) sets no bound.
    // Pictures asked for one by one are always cached.
    void setPrefetchBudget(size_t bytes);
    size_t cachedBytes() const;
    // Drops the cached images of the pictures (sheet names stand for their frames), at every scale.
    void release(const std::vector<std::string>& names) override;
    void releaseSheet(const std::string& sheet) { release({sheet}); }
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
    // What a render needs, copied under the lock so the slow part can run without it.
    struct Job {
        std::string svgFile;
        std::shared_ptr<const std::string> templateText;
        std::map<std::string, std::string> params;
        std::string templateName;
        std::string base;
        int width = 0;
        int height = 0;
    };

    bool loadFile(const std::string& path, int depth, std::set<std::string>& visiting);
    void problem(const std::string& text);
    void validate();
    // Finds or renders one picture; copies it to `out` when given, or with `take` moves it there
    // and keeps none of the name.
    bool render(const std::string& name, float scale, Image* out, bool take = false);
    void eraseLocked(const std::string& name);
    size_t cachedBytesLocked() const;
    bool prepareLocked(const std::string& name, float scale, Job& job, std::string& why);
    void failLocked(const CacheKey& key, const std::string& why);
    std::vector<std::string> expandLocked(const std::vector<std::string>& names) const;
    std::shared_ptr<RenderPool> acquirePool();

    mutable std::mutex mutex_;
    std::condition_variable rendered_; // a picture left inflight_
    std::map<std::string, Entry> pictures_;
    std::map<std::string, TemplateDef> templates_;
    std::map<std::string, std::vector<std::string>> sheets_;
    std::map<std::string, std::vector<std::string>> screens_;
    std::vector<std::string> problems_;

    std::map<CacheKey, Image> cache_;
    std::map<std::string, std::shared_ptr<const std::string>> templateTexts_;
    std::set<CacheKey> failed_;
    std::set<std::string> loggedFailures_;
    std::set<CacheKey> inflight_; // being rendered by some thread; others wait for it
    size_t prefetchBudget_ = 0;
    uint64_t generation_ = 0;     // bumped by load and clearCache: older renders are not stored

    void backgroundLoop();
    std::mutex backgroundMutex_; // never taken while holding mutex_
    std::condition_variable backgroundWake_;
    std::deque<std::pair<std::vector<std::string>, float>> backgroundQueue_;
    bool backgroundBusy_ = false;
    bool backgroundStop_ = false;
    std::thread background_; // started by the first request

    mutable std::mutex poolMutex_; // never taken while holding mutex_
    unsigned poolThreads_ = 0;      // 0: defaultPoolSize()
    unsigned poolBuiltFor_ = 0;     // the size pool_ was asked for
    std::shared_ptr<RenderPool> pool_; // callers keep a copy while they use it
};
