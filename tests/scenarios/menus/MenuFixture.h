#pragma once
// The menus on the headless director: a Scenario (fresh settings, bus, art, recording audio, virtual
// clock) with every screen registered again, the scene manager, saves, audio manager and setup records
// back to a first start, and a recorder of the events posted.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "account/Coins.h"
#include "account/Pack.h"
#include "analytics/Analytics.h"
#include "audio/AudioManager.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "engine/core/Engine.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "engine/platform/Settings.h"
#include "foundation/ByteBuffer.h"
#include "rules/GameSaves.h"
#include "scenarios/harness/Scenario.h"
#include "screens/game/GameScene.h"
#include "screens/menus/MainMenuScene.h"
#include "screens/menus/MenuScreens.h"
#include "screens/menus/ModeMenuScene.h"
#include "screens/menus/NumberPlayersScene.h"
#include "screens/menus/OptionsMenu.h"
#include "screens/menus/PlayerNameScene.h"
#include "screens/menus/ShopScene.h"
#include "screens/menus/SplashScenes.h"

class Posts : public EventManager::EventHandlerIF {
public:
    Posts() {
        for (int e = 0; e < Common::EVENT_COUNT; ++e) EventManager::getInstance()->addHandler(static_cast<Common::Event>(e), this);
    }
    ~Posts() override {
        for (int e = 0; e < Common::EVENT_COUNT; ++e) EventManager::getInstance()->removeHandler(static_cast<Common::Event>(e), this);
    }
    void handle(Common::Event e, std::map<std::string, const void*>&) override { log.push_back(e); }
    size_t count(Common::Event e) const {
        size_t n = 0;
        for (Common::Event x : log) n += x == e;
        return n;
    }
    std::vector<Common::Event> log;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start(const ScenarioOptions& options = {}) {
        s = std::make_unique<Scenario>(options);
        MenuScreens::registerAll();
        SceneManager::resetForTests();
        GameSaves::resetForTests();
        AudioManager::resetForTests();
        AudioManager::getInstance();
        GameSetup::resetToLoadValues();
        Common::makeAllPacksAvailable();
        // The desktop host's answers: no advertisement is ever ready, so a wait ends at once.
        Host::HostBridge::resetForTests();
        Analytics::resetForTests();
        auto* host = Host::HostBridge::getInstance();
        host->registerMethod(Host::ANALYTICS_CLASS, "hasCachedInterstitial", Host::SIG_BOOL,
                             [](const Host::Args&) { return Host::Value{false}; });
        host->registerMethod(Host::ANALYTICS_CLASS, "hasDismissedInterstitial", Host::SIG_BOOL,
                             [](const Host::Args&) { return Host::Value{true}; });
        host->registerMethod(Host::ANALYTICS_CLASS, "trackEvent", Host::SIG_SS_VOID, [this](const Host::Args& a) {
            tracked.push_back(std::get<std::string>(a.at(0)));
            return Host::Value{};
        });
        SceneManager::getInstance()->setMainMenuHook([](bool first) {
            if (!first) return;
            AudioManager::getInstance()->musicOn(true);
            AudioManager::getInstance()->setMusicVolume(Common::MUSIC_AUDIO_VOLUME * 100);
        });
        posts = std::make_unique<Posts>();
    }
    void stop() {
        posts.reset();
        Director::getInstance()->reset();
        Analytics::resetForTests();
        Host::HostBridge::resetForTests();
        AudioManager::resetForTests();
        SceneManager::resetForTests();
        GameSetup::resetToLoadValues();
        s.reset();
    }

    // The first screen, as the program shows it (no transition).
    void open(Common::SceneId id) {
        SceneManager::getInstance()->showScene(id, true);
        s->runFrames(1);
    }
    // Lets a fade (0.5 s) end.
    void settle() { s->runFor(0.7f); }

    template <class T>
    T* on() const {
        return dynamic_cast<T*>(s->runningScene());
    }
    bool fading() const { return dynamic_cast<TransitionScene*>(s->runningScene()) != nullptr; }
    Common::SceneId current() const { return SceneManager::getInstance()->getCurrentScene(); }

    MainMenuScene::MenuLayer* mainMenu() const { return on<MainMenuScene>() ? on<MainMenuScene>()->getLayer() : nullptr; }
    ModeMenuScene::MenuLayer* modeMenu() const { return on<ModeMenuScene>() ? on<ModeMenuScene>()->getLayer() : nullptr; }
    PlayerNameScene::PlayerNameLayer* setup() const {
        return on<PlayerNameScene>() ? on<PlayerNameScene>()->getLayer() : nullptr;
    }
    ShopScene::ShopMenuLayer* shop() const { return on<ShopScene>() ? on<ShopScene>()->getMenuLayer() : nullptr; }
    MenuItem* mainItem(int i) const {
        if (!mainMenu()) {
            ADD_FAILURE() << "not on the main menu";
            return nullptr;
        }
        return mainMenu()->getMenu()->items().at(i);
    }

    // A save of the kind, as a game in progress leaves it.
    void makeSave(bool multi) {
        Common::ByteBuffer b;
        b.write(std::string("a game in progress"));
        GameSaves::getInstance()->setSave(multi, &b);
    }
    // A real one-player save: a game against Culto played until its first turn is saved. The director
    // is reset afterwards, so the next screen is the first again.
    void makeRealSave() {
        GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
        s->show(RefPtr<Scene>(GameScene::create()));
        for (int i = 0; i < 6000 && !hasSave(false); ++i) {
            if (i % 20 == 0) s->tapAt({480, 320});
            s->runFrames(1);
        }
        ASSERT_TRUE(hasSave(false));
        Director::getInstance()->reset();
        SceneManager::resetForTests();
        GameSetup::resetToLoadValues();
    }
    bool hasSave(bool multi) const { return GameSaves::getInstance()->isSaveAvailable(multi); }

    std::unique_ptr<Scenario> s;
    std::unique_ptr<Posts> posts;
    std::vector<std::string> tracked; // analytics events sent
};
