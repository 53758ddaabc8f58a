// The menus' figures: each menu screen built cold (empty picture and text caches) and warm (built
// again at once), and the pack screen's frame while its row scrolls, drawn by the software renderer
// off screen at 960 x 640. Each is measured beside a plain SDL program doing the same library work in
// the same run, alternately: the pictures the screen asked for rasterised by the same catalogue (librsvg)
// and the text lines it asked for rendered by SDL_ttf (TTF_RenderUTF8_Blended), all made SDL textures
// on a software renderer, then the quads of the engine's frame drawn with plain SDL calls on a software
// renderer of the same size (the frame benchmarks' PlainSdlFrame). Warm and scrolling frames of the
// plain program only draw that frame again. The counters give the times, the
// engine/plain ratios, and the times against the targets (cold <= 150 ms, warm <= 30 ms, scrolling
// median <= 0.15 of the 60 Hz budget). The program's last line is the cold builds' ratio over every
// screen: "bench_menus: ratio R (median), p99 P, baseline B ms". Also the screens built again after a
// visit to the main menu, which lets their pictures go, at 960 x 640, 1280 x 720 and 2560 x 1440.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/tool/PlainSdlFrame.h"
#include "engine/art/ArtCatalogue.h"
#include "engine/art/FontMap.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineStats.h"
#include "engine/core/ImageProvider.h"
#include "engine/core/Renderer.h"
#include "engine/core/TextRasterizer.h"
#include "engine/platform/Files.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "scenarios/harness/Scenario.h"
#include "screens/game/GameScene.h"
#include "screens/menus/MainMenuScene.h"
#include "screens/menus/ModeMenuScene.h"
#include "screens/menus/NumberPlayersScene.h"
#include "screens/menus/ShopScene.h"
#include "screens/menus/flow/OptionsMenu.h"
#include "screens/menus/flow/PlayerNameScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The value below which 99 % of the samples lie (the largest for fewer than 100).
double p99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(static_cast<double>(v.size()) * 0.99));
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

// What a screen asked the libraries for while it was built: pictures by name and scale, and text lines
// by font, pixel size and text, each once, in the order asked; and the quads of its frame, ready for
// plain SDL to draw.
struct LibraryWork {
    std::vector<std::pair<std::string, float>> pictures;
    std::vector<std::tuple<std::string, int, std::string>> lines;
    std::unique_ptr<PlainSdlFrame> frame = std::make_unique<PlainSdlFrame>();
};

// Draws the running scene once through a recorder, and gives the quads to the plain frame (which
// makes its own copies of the textures).
void recordFrame(LibraryWork& work) {
    NullRenderer sink;
    sink.setRecording(false);
    QuadRecorder recorder(&sink);
    recorder.setRecording(true);
    Director* d = Director::getInstance();
    Renderer* previous = d->getRenderer();
    d->setRenderer(&recorder);
    d->drawScene();
    d->setRenderer(previous);
    work.frame->create(960, 640);
    work.frame->load(recorder.ops());
}

// Passes every call on to the installed picture provider and notes the pictures rendered.
class RecordingPictures : public ImageProvider {
public:
    RecordingPictures(ImageProvider* inner, LibraryWork& work) : inner_(inner), work_(work) {}
    bool renderPicture(const std::string& name, float scale, Image& out) override {
        if (seen_.insert({name, scale}).second) work_.pictures.emplace_back(name, scale);
        return inner_->renderPicture(name, scale, out);
    }
    bool designSize(const std::string& name, float& w, float& h) const override { return inner_->designSize(name, w, h); }
    bool sheetFrames(const std::string& sheet, std::vector<std::string>& frames) const override {
        return inner_->sheetFrames(sheet, frames);
    }
    void prefetch(const std::vector<std::string>& names, float scale) override { inner_->prefetch(names, scale); }
    void release(const std::vector<std::string>& names) override { inner_->release(names); }

private:
    ImageProvider* inner_;
    LibraryWork& work_;
    std::set<std::pair<std::string, float>> seen_;
};

// Passes every call on to the installed text rasteriser and notes the lines rendered.
class RecordingText : public TextRasterizer {
public:
    RecordingText(TextRasterizer* inner, LibraryWork& work) : inner_(inner), work_(work) {}
    bool metrics(const std::string& font, int size, FontMetrics& out) override { return inner_->metrics(font, size, out); }
    int measure(const std::string& font, int size, const std::string& utf8) override {
        return inner_->measure(font, size, utf8);
    }
    bool renderLine(const std::string& font, int size, const std::string& utf8, Image& out) override {
        if (seen_.insert({font, size, utf8}).second) work_.lines.emplace_back(font, size, utf8);
        return inner_->renderLine(font, size, utf8, out);
    }

private:
    TextRasterizer* inner_;
    LibraryWork& work_;
    std::set<std::tuple<std::string, int, std::string>> seen_;
};

// The plain SDL program: its own catalogue (the same files), fonts opened up front as a program does
// at start, a software renderer on a 960 x 640 surface.
class PlainScreen {
public:
    PlainScreen() {
        catalogue_.load(Files::packageDir() + "/art/catalogue.json");
        if (!TTF_WasInit()) TTF_Init();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    }
    ~PlainScreen() {
        dropTextures();
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    PlainScreen(const PlainScreen&) = delete;
    PlainScreen& operator=(const PlainScreen&) = delete;

    bool ok() const { return renderer_ != nullptr; }

    // Opens every font the work needs (not timed: a program opens its fonts once).
    void openFonts(const LibraryWork& work) {
        for (const auto& [font, size, text] : work.lines) {
            auto key = std::make_pair(font, size);
            if (fonts_.count(key)) continue;
            std::string path = FontMap::getInstance().pathFor(font);
            TTF_Font* f = TTF_OpenFont(path.c_str(), std::max(1, size));
            if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
            fonts_[key] = f;
        }
    }

    // Cold: every picture rasterised and every line rendered afresh, made textures and drawn once.
    double buildCold(const LibraryWork& work) {
        dropTextures();
        catalogue_.clearCache();
        const auto t0 = Clock::now();
        for (const auto& [name, scale] : work.pictures) {
            Image img;
            if (!catalogue_.renderPicture(name, scale, img) || img.width <= 0 || img.height <= 0) continue;
            SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width,
                                               img.height);
            if (!t) continue;
            SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures_.push_back(t);
        }
        for (const auto& [font, size, text] : work.lines) {
            auto f = fonts_.find({font, size});
            if (f == fonts_.end() || !f->second) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(f->second, text.c_str(), SDL_Color{255, 255, 255, 255});
            if (!s) continue;
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
            if (t) textures_.push_back(t);
        }
        benchmark::DoNotOptimize(work.frame->draw());
        return ms(Clock::now() - t0);
    }

    // Warm, and each frame of a scroll: the frame drawn again from the textures kept.
    static double drawAgain(const LibraryWork& work) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(work.frame->draw());
        return ms(Clock::now() - t0);
    }

private:
    void dropTextures() {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        textures_.clear();
    }

    ArtCatalogue catalogue_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

PlainScreen& plain() {
    static PlainScreen p;
    return p;
}

// Cold-build ratios of every screen, and the plain cold times, for the last line.
std::vector<double> g_coldRatios;
std::vector<double> g_plainColdMs;

void printLastLine() {
    if (g_coldRatios.empty()) return;
    std::cout << std::flush;
    std::fflush(stdout);
    std::printf("bench_menus: ratio %.3f (median), p99 %.3f, baseline %.3f ms\n", median(g_coldRatios), p99(g_coldRatios),
                median(g_plainColdMs));
}

// Builds the screen, shows it and draws one frame off screen: what a player waits for.
double buildAndDraw(Scenario& s, const std::function<RefPtr<Scene>()>& make) {
    const auto t0 = Clock::now();
    RefPtr<Scene> scene = make();
    s.show(scene);
    s.pixelAt({0, 0});
    return ms(Clock::now() - t0);
}

void emptyCaches() {
    TextureCache::getInstance()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeAll();
}

// One cold build, not timed, with the libraries' calls noted: the plain program's share of the work.
LibraryWork recordWork(const std::function<RefPtr<Scene>()>& make) {
    LibraryWork work;
    Scenario s;
    emptyCaches();
    RecordingPictures pictures(imageProvider(), work);
    RecordingText text(textRasterizer(), work);
    ImageProvider* oldPictures = imageProvider();
    TextRasterizer* oldText = textRasterizer();
    setImageProvider(&pictures);
    setTextRasterizer(&text);
    buildAndDraw(s, make);
    setImageProvider(oldPictures);
    setTextRasterizer(oldText);
    recordFrame(work);
    return work;
}

void buildScreen(benchmark::State& state, std::function<RefPtr<Scene>()> make) {
    static const bool lastLine = std::atexit(printLastLine) == 0;
    (void)lastLine;
    if (!plain().ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    const LibraryWork work = recordWork(make);
    plain().openFonts(work);
    std::vector<double> cold, warm, plainCold, plainWarm, coldRatio, warmRatio;
    bool engineFirst = true;
    for (auto _ : state) {
        // Alternately, the order swapping every pair, so neither side always runs on a cache the other warmed.
        auto engine = [&] {
            Scenario s;
            emptyCaches();
            cold.push_back(buildAndDraw(s, make));
            warm.push_back(buildAndDraw(s, make));
        };
        auto bare = [&] {
            plainCold.push_back(plain().buildCold(work));
            plainWarm.push_back(PlainScreen::drawAgain(work));
        };
        if (engineFirst) {
            engine();
            bare();
        } else {
            bare();
            engine();
        }
        engineFirst = !engineFirst;
        coldRatio.push_back(cold.back() / plainCold.back());
        warmRatio.push_back(warm.back() / plainWarm.back());
    }
    g_coldRatios.insert(g_coldRatios.end(), coldRatio.begin(), coldRatio.end());
    g_plainColdMs.insert(g_plainColdMs.end(), plainCold.begin(), plainCold.end());
    state.counters["pictures"] = static_cast<double>(work.pictures.size());
    state.counters["lines"] = static_cast<double>(work.lines.size());
    state.counters["cold_ms"] = median(cold);
    state.counters["plain_cold_ms"] = median(plainCold);
    state.counters["cold_vs_plain"] = median(coldRatio);
    state.counters["cold_vs_plain_p99"] = p99(coldRatio);
    state.counters["warm_ms"] = median(warm);
    state.counters["plain_warm_ms"] = median(plainWarm);
    state.counters["warm_vs_plain"] = median(warmRatio);
    state.counters["cold_to_target"] = median(cold) / 150.0;
    state.counters["warm_to_target"] = median(warm) / 30.0;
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
        state.counters[std::string("again_ms_").append(names[i])] = median;
        state.counters[std::string("again_ratio_").append(names[i])] = median / 30.0;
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
        state.counters[std::string("again_ms_").append(names[i])] = median;
        state.counters[std::string("again_ratio_").append(names[i])] = median / 50.0;
        state.counters[std::string("renders_").append(names[i])] = renders[i];
        state.counters[std::string("kept_MiB_").append(names[i])] = kept[i];
    }
}

// Each scrolled frame of the engine beside the plain program drawing the pack screen's frame again.
void BM_PackScreenScrolling(benchmark::State& state) {
    if (!plain().ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    std::vector<double> frames, plainFrames, ratios;
    for (auto _ : state) {
        Scenario s;
        RefPtr<ShopScene> shop = ShopScene::create();
        s.show(shop);
        shop->getMenuLayer()->setCurTab(Common::TAB_THEMES);
        auto* row = shop->getMenuLayer()->getTab(Common::TAB_THEMES)->getPackLayer()->getScroller();
        s.pixelAt({0, 0});
        LibraryWork work;
        recordFrame(work);
        float step = 4;
        for (int f = 0; f < 240; ++f) {
            if (row->scrollBy(step) == 0) step = -step; // back and forth between the ends
            const double base = (f % 2) ? PlainScreen::drawAgain(work) : 0;
            const auto t0 = Clock::now();
            s.runFrames(1);
            s.pixelAt({0, 0});
            frames.push_back(ms(Clock::now() - t0));
            plainFrames.push_back((f % 2) ? base : PlainScreen::drawAgain(work));
            ratios.push_back(frames.back() / plainFrames.back());
        }
    }
    const double frame = median(frames);
    state.counters["median_frame_ms"] = frame;
    state.counters["plain_frame_ms"] = median(plainFrames);
    state.counters["frame_vs_plain"] = median(ratios);
    state.counters["frame_vs_plain_p99"] = p99(ratios);
    state.counters["budget_share"] = frame / (1000.0 / 60);
    state.counters["share_to_target"] = frame / (1000.0 / 60) / 0.15;
}

} // namespace

BENCHMARK(BM_MainMenu)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeMenu)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberPlayers)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerSetup)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Options)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Packs)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacksAfterMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeMenuAfterMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionsAfterMainMenu)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameAfterTheMenus)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackScreenScrolling)->Iterations(2)->Unit(benchmark::kMillisecond);
