// The menus' figures: each menu screen built cold (empty picture and text caches) and warm (built
// again at once), and the pack screen's frame while its row scrolls, drawn by the software renderer
// off screen at 960 x 640, as a share of the 60 Hz frame budget; and screens built again after a visit
// to the main menu, which lets their pictures go, at 960 x 640, 1280 x 720 and 2560 x 1440. Targets:
// cold <= 150 ms, warm <= 30 ms, scrolling median <= 0.15 of the budget. Reported as counters (ms, and
// ratio to the target).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineStats.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "scenarios/harness/Scenario.h"
#include "screens/game/GameScene.h"
#include "screens/menus/MainMenuScene.h"
#include "screens/menus/ModeMenuScene.h"
#include "screens/menus/NumberPlayersScene.h"
#include "screens/menus/flow/OptionsMenu.h"
#include "screens/menus/flow/PlayerNameScene.h"
#include "screens/menus/ShopScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Builds the screen, shows it and draws one frame off screen: what a player waits for.
double buildAndDraw(Scenario& s, const std::function<RefPtr<Scene>()>& make) {
    const auto t0 = Clock::now();
    RefPtr<Scene> scene = make();
    s.show(scene);
    s.pixelAt({0, 0});
    return ms(Clock::now() - t0);
}

void buildScreen(benchmark::State& state, std::function<RefPtr<Scene>()> make) {
    std::vector<double> cold, warm;
    for (auto _ : state) {
        Scenario s;
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeAll();
        cold.push_back(buildAndDraw(s, make));
        warm.push_back(buildAndDraw(s, make));
    }
    std::sort(cold.begin(), cold.end());
    std::sort(warm.begin(), warm.end());
    state.counters["cold_ms"] = cold[cold.size() / 2];
    state.counters["warm_ms"] = warm[warm.size() / 2];
    state.counters["cold_ratio"] = cold[cold.size() / 2] / 150.0;
    state.counters["warm_ratio"] = warm[warm.size() / 2] / 30.0;
}

// Built again after a visit to the main menu, which lets go of the screen's pictures (they wait in
// the texture cache's kept ones): what a player waits for on a second visit. At the three window sizes.
void buildAfterMainMenu(benchmark::State& state, std::function<RefPtr<Scene>()> make) {
    const int sizes[][2] = {{960, 640}, {1280, 720}, {2560, 1440}};
    std::vector<double> again[3];
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            Scenario s({.widthPx = sizes[i][0], .heightPx = sizes[i][1]});
            buildAndDraw(s, make);
            buildAndDraw(s, [] { return RefPtr<Scene>(MainMenuScene::create()); });
            again[i].push_back(buildAndDraw(s, make));
        }
    }
    const char* names[] = {"960x640", "1280x720", "2560x1440"};
    for (int i = 0; i < 3; ++i) {
        std::sort(again[i].begin(), again[i].end());
        const double median = again[i][again[i].size() / 2];
        state.counters[std::string("again_ms_") + names[i]] = median;
        state.counters[std::string("again_ratio_") + names[i]] = median / 30.0;
    }
}

RefPtr<Scene> packsFromMainMenu() {
    RefPtr<ShopScene> shop = ShopScene::create();
    shop->onContinue(Common::SCENE_MAIN_MENU, true);
    shop->onBack(Common::SCENE_MAIN_MENU, true);
    return shop;
}

RefPtr<Scene> setupScreen() {
    RefPtr<PlayerNameScene> scene = PlayerNameScene::create();
    GameSetup::playerSettingsCount = 6;
    Director::getInstance()->runWithScene(RefPtr<Scene>(scene));
    EventManager::getInstance()->notify(Common::EVENT_SETUP_MULTI_PLAYER);
    return scene;
}

void BM_MainMenu(benchmark::State& st) { buildScreen(st, [] { return RefPtr<Scene>(MainMenuScene::create()); }); }
void BM_ModeMenu(benchmark::State& st) { buildScreen(st, [] { return RefPtr<Scene>(ModeMenuScene::create()); }); }
void BM_NumberPlayers(benchmark::State& st) { buildScreen(st, [] { return RefPtr<Scene>(NumberPlayersScene::create()); }); }
void BM_PlayerSetup(benchmark::State& st) { buildScreen(st, setupScreen); }
void BM_Options(benchmark::State& st) { buildScreen(st, [] { return RefPtr<Scene>(OptionsMenu::create()); }); }
void BM_Packs(benchmark::State& st) { buildScreen(st, [] { return RefPtr<Scene>(ShopScene::create()); }); }

void BM_PacksAfterMainMenu(benchmark::State& st) { buildAfterMainMenu(st, packsFromMainMenu); }
void BM_ModeMenuAfterMainMenu(benchmark::State& st) { buildAfterMainMenu(st, [] { return RefPtr<Scene>(ModeMenuScene::create()); }); }
void BM_OptionsAfterMainMenu(benchmark::State& st) { buildAfterMainMenu(st, [] { return RefPtr<Scene>(OptionsMenu::create()); }); }

// The game screen built again after a whole way through the menus (results -> main menu -> mode menu
// -> setup -> packs -> game), whose pictures compete with the game's for the kept ones: the build's
// time and the pictures it had to render again, at the three window sizes.
void BM_GameAfterTheMenus(benchmark::State& state) {
    const int sizes[][2] = {{960, 640}, {1280, 720}, {2560, 1440}};
    const char* names[] = {"960x640", "1280x720", "2560x1440"};
    std::vector<double> again[3];
    double renders[3] = {0, 0, 0}, kept[3] = {0, 0, 0};
    auto game = [] {
        GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
        return RefPtr<Scene>(GameScene::create());
    };
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            Scenario s({.widthPx = sizes[i][0], .heightPx = sizes[i][1]});
            buildAndDraw(s, game);
            buildAndDraw(s, [] { return RefPtr<Scene>(MainMenuScene::create()); });
            buildAndDraw(s, [] { return RefPtr<Scene>(ModeMenuScene::create()); });
            buildAndDraw(s, [] {
                RefPtr<PlayerNameScene> setup = PlayerNameScene::create();
                Director::getInstance()->runWithScene(RefPtr<Scene>(setup));
                EventManager::getInstance()->notify(Common::EVENT_SETUP_SINGLE_PLAYER);
                return RefPtr<Scene>(setup);
            });
            buildAndDraw(s, [] {
                RefPtr<ShopScene> shop = ShopScene::create();
                shop->onContinue(Common::SCENE_NONE, false);
                shop->onBack(Common::SCENE_PLAYER_NAME, false);
                return RefPtr<Scene>(shop);
            });
            const uint64_t before = EngineStats::get().pictureRenders;
            kept[i] = static_cast<double>(TextureCache::getInstance()->keptBytes()) / (1 << 20);
            again[i].push_back(buildAndDraw(s, game));
            renders[i] = static_cast<double>(EngineStats::get().pictureRenders - before);
        }
    }
    for (int i = 0; i < 3; ++i) {
        std::sort(again[i].begin(), again[i].end());
        const double median = again[i][again[i].size() / 2];
        state.counters[std::string("again_ms_") + names[i]] = median;
        state.counters[std::string("again_ratio_") + names[i]] = median / 50.0;
        state.counters[std::string("renders_") + names[i]] = renders[i];
        state.counters[std::string("kept_MiB_") + names[i]] = kept[i];
    }
}

void BM_PackScreenScrolling(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        Scenario s;
        RefPtr<ShopScene> shop = ShopScene::create();
        s.show(shop);
        shop->getMenuLayer()->setCurTab(Common::TAB_THEMES);
        auto* row = shop->getMenuLayer()->getTab(Common::TAB_THEMES)->getPackLayer()->getScroller();
        s.pixelAt({0, 0});
        float step = 4;
        for (int f = 0; f < 240; ++f) {
            if (row->scrollBy(step) == 0) step = -step; // back and forth between the ends
            const auto t0 = Clock::now();
            s.runFrames(1);
            s.pixelAt({0, 0});
            frames.push_back(ms(Clock::now() - t0));
        }
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    state.counters["median_frame_ms"] = median;
    state.counters["budget_share"] = median / (1000.0 / 60);
    state.counters["ratio_to_target"] = median / (1000.0 / 60) / 0.15;
}

} // namespace

BENCHMARK(BM_MainMenu)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeMenu)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberPlayers)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerSetup)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Options)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Packs)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacksAfterMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeMenuAfterMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionsAfterMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameAfterTheMenus)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackScreenScrolling)->Iterations(2)->Unit(benchmark::kMillisecond);
