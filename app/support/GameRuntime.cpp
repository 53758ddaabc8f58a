#include "app/support/GameRuntime.h"

#include <filesystem>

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

GameRuntime::~GameRuntime() {
    if (artInstalled_ && imageProvider() == &art_) setImageProvider(nullptr);
    if (audio_ && &sharedAudioEngine() == audio_.get()) setSharedAudioEngine(nullptr);
}

bool GameRuntime::installArt() {
    std::string path = Files::packageDir() + "/art/catalogue.json";
    bool ok = std::filesystem::exists(path) && art_.load(path);
    if (!ok) Log::print("Pictures: no usable catalogue at %s; pictures show placeholders", path.c_str());
    setImageProvider(&art_);
    TextureCache::getInstance()->setArtScale(Common::SPRITE_SCALE);
    artInstalled_ = true;
    return ok;
}

void GameRuntime::installAudio(bool silent) {
    if (silent) {
        auto rec = std::make_unique<RecordingAudioEngine>();
        rec->setRecordLimit(RecordingAudioEngine::STAND_IN_RECORD_LIMIT);
        audio_ = std::move(rec);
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
