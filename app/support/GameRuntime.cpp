#include "app/support/GameRuntime.h"

#include "engine/audio/DeferredAudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "audio/AudioManager.h"
#include "engine/core/ImageProvider.h"
#include "engine/core/TextureCache.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "foundation/AppLifecycle.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "host/HostBridge.h"

GameRuntime::~GameRuntime() {
    finishWarmUp();
    if (artInstalled_ && imageProvider() == &art_) setImageProvider(nullptr);
    if (audio_ && &sharedAudioEngine() == audio_.get()) setSharedAudioEngine(nullptr);
}

namespace {
// What the launch's and the sheets' prefetches may hold in rasterised pictures not yet on screen. The
// game screen's whole list is about 80 MiB at 1280x720 (the twelve full-screen question cards alone
// 36), most of it shown one picture at a time; those render when first shown instead.
constexpr size_t PREFETCH_BUDGET = 24u << 20;
// Workers the launch's warm-up rasterises on: the splashes' few pictures need no more, and every
// further worker (each sets up its own fonts) takes a core from the window's opening. The pool is
// back at its full size for the next prefetch (a screen's sheets), which starts the workers anew.
constexpr unsigned LAUNCH_POOL_THREADS = 3;
} // namespace

bool GameRuntime::loadArt() {
    if (artLoaded_) return artOk_;
    artLoaded_ = true;
    art_.setPrefetchBudget(PREFETCH_BUDGET);
    std::string path = Files::packageDir() + "/art/catalogue.json";
    artOk_ = std::filesystem::exists(path) && art_.load(path);
    if (!artOk_) Log::print("Pictures: no usable catalogue at %s; pictures show placeholders", path.c_str());
    return artOk_;
}

void GameRuntime::startWarmUp(const std::vector<std::string>& screenNames, float expectedSpriteScale,
                              std::function<void()> more) {
    finishWarmUp();
    warmPrepared_ = false;
    warmUp_ = std::thread([this, screenNames, expectedSpriteScale, more = std::move(more)] {
        bool ok = loadArt();
        if (more) more();
        {
            std::lock_guard<std::mutex> lock(warmMutex_);
            warmPrepared_ = true;
        }
        warmReady_.notify_all();
        if (ok && expectedSpriteScale > 0) {
            const unsigned before = art_.poolSize();
            art_.setPoolSize(std::min(LAUNCH_POOL_THREADS, before));
            const auto screens = art_.screens();
            for (const std::string& screen : screenNames)
                if (auto it = screens.find(screen); it != screens.end()) art_.prefetchPictures(it->second, expectedSpriteScale);
            art_.setPoolSize(before == ArtCatalogue::defaultPoolSize() ? 0 : before);
        }
    });
}

void GameRuntime::waitForWarmUp() {
    std::unique_lock<std::mutex> lock(warmMutex_);
    warmReady_.wait(lock, [this] { return warmPrepared_; });
}

void GameRuntime::finishWarmUp() {
    if (warmUp_.joinable()) warmUp_.join();
}

bool GameRuntime::installArt() {
    waitForWarmUp();
    bool ok = loadArt();
    setImageProvider(&art_);
    TextureCache::getInstance()->setArtScale(Common::SPRITE_SCALE);
    artInstalled_ = true;
    return ok;
}

void GameRuntime::installAudio(Sound sound) {
    if (sound == Sound::Silent) {
        auto rec = std::make_unique<RecordingAudioEngine>();
        rec->setRecordLimit(RecordingAudioEngine::STAND_IN_RECORD_LIMIT);
        audio_ = std::move(rec);
    } else if (sound == Sound::Deferred) {
        auto deferred = std::make_unique<DeferredAudioEngine>();
        deferred_ = deferred.get();
        audio_ = std::move(deferred);
    } else {
        audio_ = createAudioEngine();
    }
    setSharedAudioEngine(audio_.get());
    AppLifecycle::getInstance()->setAudioHooks({
        [] { AudioManager::getInstance()->pause(); },
        [] { AudioManager::getInstance()->resume(); },
        [this] {
            if (audio_) audio_->end();
        },
    });
}

void GameRuntime::openAudioDevice() {
    if (!deferred_ || deferred_->opening()) return;
    const std::string soundDir = Files::packageDir() + "/audio";
    deferred_->openInBackground([soundDir] { return createAudioEngine(soundDir); },
                                [] {
                                    // The last thing the opening thread does: SDL keeps per-thread
                                    // data that it frees only for threads of its own making.
                                    SDL_TLSCleanup();
                                    // The engine is looked up again on the main thread: a runtime
                                    // gone by then has left nothing to hand over.
                                    Host::HostBridge::getInstance()->post([] {
                                        if (auto* d = dynamic_cast<DeferredAudioEngine*>(&sharedAudioEngine()))
                                            d->adoptOpened();
                                    });
                                });
}

void GameRuntime::finishAudioOpen() {
    if (deferred_) deferred_->finishOpening();
}

void GameRuntime::startMusic() {
    AudioManager* audio = AudioManager::getInstance();
    audio->musicOn(true);
    audio->setMusicVolume(Common::MUSIC_AUDIO_VOLUME * 100);
}

void GameRuntime::installMainMenuMusic() {
    SceneManager::getInstance()->setMainMenuHook([](bool firstAfterSplash) {
        if (firstAfterSplash) startMusic();
    });
}

void GameRuntime::forgetScreenArt(const std::string& screen) {
    const auto screens = art_.screens();
    auto it = screens.find(screen);
    if (it == screens.end()) return;
    std::set<std::string> elsewhere;
    for (const auto& [name, pictures] : screens)
        if (name != screen) elsewhere.insert(pictures.begin(), pictures.end());
    std::vector<std::string> only;
    for (const std::string& picture : it->second)
        if (!elsewhere.count(picture)) only.push_back(picture);
    art_.release(only);
}
