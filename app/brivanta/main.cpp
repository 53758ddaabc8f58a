// brivanta: the game in a window. Reads the command line, opens a window that fits the desktop,
// installs the pictures, the sound and the lifecycle, and shows the first screen: the splashes, then
// the main menu.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "achievements/WinClapManager.h"
#include "analytics/Analytics.h"
#include "app/brivanta/GameLoop.h"
#include "app/brivanta/WindowId.h"
#include "app/support/CommandLine.h"
#include "app/support/GameRuntime.h"
#include "app/support/RendererChoice.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/platform/Allocator.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/sdl/SdlApp.h"
#include "foundation/AppLifecycle.h"
#include "foundation/SceneManager.h"
#include "host/HostBridge.h"
#include "online/NetState.h"
#include "platform/desktop/CloudService.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/roomkit/NetRoomClient.h"
#include "platform/desktop/LogFile.h"
#include "platform/desktop/StateDir.h"

#ifndef BRIVANTA_VERSION
#define BRIVANTA_VERSION "unknown"
#endif

namespace {

constexpr const char* PROGRAM = "brivanta";

// The desktop's usable area (without panels), or its full size, or nothing. SDL's video stays
// initialised for the window.
void desktopSize(int& w, int& h) {
    w = h = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) {
        w = r.w;
        h = r.h;
    } else if (SDL_DisplayMode m{}; SDL_GetDesktopDisplayMode(0, &m) == 0) {
        w = m.w;
        h = m.h;
    }
}

// The accounts, documents and online rooms on the server of the command line, else of the setting.
void installCloud(const std::string& server) {
    const std::string address =
        server.empty() ? Settings::getInstance()->getString(DesktopHost::SERVER_SETTING, DesktopHost::DEFAULT_SERVER)
                       : server;
    auto cloud = DesktopHost::CloudService::create(address);
    cloud->registerAll();
    DesktopHost::setCloudService(cloud);
    NetState::setClientFactory([cloud]() -> std::unique_ptr<RoomKit::Client> {
        return std::make_unique<RoomKit::NetRoomClient>(cloud->client(),
                                                        [cloud](std::function<void(int)> done) { cloud->ensureSession(done); });
    });
}

double msSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// --exit-on-main-menu: after each frame, whether the main menu is on the screen and takes input (no
// fade or scene switch under way).
bool mainMenuTakesInput() {
    Director* d = Director::getInstance();
    return SceneManager::getInstance()->getCurrentScene() == Common::SCENE_MAIN_MENU && !d->hasPendingSceneSwitch() &&
           d->getRunningScene() && !dynamic_cast<TransitionScene*>(d->getRunningScene());
}

// The first screen: the splashes, which lead to the main menu.
bool launch() {
    if (!SceneManager::hasScreen(Common::SCENE_LANDSCAPE_SPLASH)) {
        std::fprintf(stderr, "%s: this build has no screens to show (none is registered)\n", PROGRAM);
        return false;
    }
    return AppLifecycle::getInstance()->launch(Common::SCENE_LANDSCAPE_SPLASH);
}

} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    GameOptions opt;
    CommandLineResult parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), opt);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM, parsed.error.c_str(), PROGRAM);
        return 2;
    }
    if (opt.help) {
        std::fputs(usageText(PROGRAM).c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("%s %s\n", PROGRAM, BRIVANTA_VERSION);
        return 0;
    }
    LogFile::start(opt.verbose);
    if (!opt.assetsDir.empty()) Files::setPackageDir(opt.assetsDir);
    // Installed: the package sits in <prefix>/share/brivanta beside the executable's bin/.
    else if (!std::getenv("BRIVANTA_ASSETS") && !std::filesystem::is_directory(Files::packageDir()))
        if (std::string installed = DesktopHost::installedPackageDir(); !installed.empty()) Files::setPackageDir(installed);
    if (!opt.dataDir.empty()) Files::setWritableDir(opt.dataDir);
    if (!std::filesystem::is_directory(Files::packageDir() + "/art")) {
        std::fprintf(stderr, "%s: no game files in %s (build the assets, or pass --assets DIR)\n", PROGRAM,
                     Files::packageDir().c_str());
        return 1;
    }

    WindowOptions window;
    window.fullscreen = opt.fullscreen;
    window.software = drawInSoftware(opt.software, std::getenv("SDL_RENDER_DRIVER"));
    if (window.software && !opt.software) Log::print("No graphics device: drawing in software (SDL_RENDER_DRIVER=opengl to choose GL)");
    int desktopW = 0, desktopH = 0;
    if (opt.width <= 0 || opt.fullscreen) desktopSize(desktopW, desktopH);
    if (opt.width > 0) {
        window.width = opt.width;
        window.height = opt.height;
    } else {
        defaultWindowSize(desktopW, desktopH, window.width, window.height);
    }
    // The drawable the first frame is expected to have (full screen covers the desktop).
    const bool coversDesktop = opt.fullscreen && desktopW > 0;
    const float expectedW = static_cast<float>(coversDesktop ? desktopW : window.width);
    const float expectedH = static_cast<float>(coversDesktop ? desktopH : window.height);

    int status = 0;
    {
        // While the window opens, the first splash's pictures are drawn at the scale the window is
        // expected to have (a HiDPI screen draws them again at its own), then the main menu's, which
        // a player skipping the splash sees a frame after the first. The first splash has the
        // second's drawn in the background later, and the questions load when the pack screen
        // starts a game.
        GameRuntime runtime;
        runtime.startWarmUp({"splash", "main_menu"}, std::min(expectedW / 960.0f, expectedH / 640.0f));
        SdlApp app;
        if (!app.init(window)) {
            std::fprintf(stderr, "%s: the window could not be opened (see the log above)\n", PROGRAM);
            return 1;
        }
        AppLifecycle* life = AppLifecycle::getInstance();
        // Minimising reaches the director first (the SDL layer reports it there).
        Director::getInstance()->setLifecycleHooks([life] { life->enterBackground(); },
                                                   [life] { life->enterForeground(); });
        life->setReloadTexturesHook([&app] { app.reloadTextures(); });
        // The host's services before the scene manager, whose start sends the first-run event.
        DesktopHost::Options host;
        host.analytics = !opt.noAnalytics;
        DesktopHost::registerAll(host);
        DesktopHost::checkDataFolder();
        Analytics::installFirstRunSender();
        Host::HostBridge::getInstance()->setWakeHook([] {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
        WinClapManager::getInstance()->init();
        SceneManager::getInstance(); // the layout for this window
        runtime.installArt();
        runtime.installAudio(GameRuntime::Sound::Deferred);
        runtime.installMainMenuMusic();
        // Every entry to the main menu also starts the achievements' tracking afresh.
        SceneManager::getInstance()->setMainMenuHook([&runtime](bool firstAfterSplash) {
            WinClapManager::getInstance()->init();
            if (!firstAfterSplash) return;
            GameRuntime::startMusic();
            runtime.forgetScreenArt("splash"); // those of a skipped splash were never shown
        });
        if (!launch()) {
            status = 1;
        } else {
            GameLoop loop(app);
            // The sound device starts opening once the first frame is on the screen, on a thread of
            // its own (it can take a tenth of a second, which would hold the player's first key);
            // until it is ready the game is silent, and what was asked for meanwhile carries over
            // (the music, recent effects). The accounts and online rooms (a TLS context and a
            // network thread) wait until then too: no splash uses them.
            loop.setAfterFirstFrame([&runtime, &opt] {
                // Not before: its fresh pages for every large buffer cost the launch a fifth.
                Allocator::tuneForPictures();
                runtime.openAudioDevice();
                installCloud(opt.server);
            });
            if (opt.exitOnMainMenu)
                loop.setAfterEachFrame([&loop, &app, started] {
                    if (loop.framesDrawn() == 1) {
                        std::printf("first frame after %.1f ms, window %lu\n", msSince(started), windowId(app.window()));
                        std::fflush(stdout);
                    }
                    if (mainMenuTakesInput()) {
                        std::printf("main menu after %.1f ms\n", msSince(started));
                        std::fflush(stdout);
                        Director::getInstance()->end();
                    }
                });
            loop.run(opt.exitAfterFirstFrame);
            // Before the loop's gamepads stop their SDL part.
            runtime.finishAudioOpen();
            if (opt.exitAfterFirstFrame) std::printf("first frame after %.1f ms\n", msSince(started));
        }
        Settings::getInstance()->flush();
        if (auto cloud = DesktopHost::cloudService()) cloud->unregisterAll();
        DesktopHost::setCloudService(nullptr);
        Host::HostBridge::getInstance()->setWakeHook(nullptr);
        life->shutdown();
        Director::getInstance()->setLifecycleHooks(nullptr, nullptr);
        if (!Director::getInstance()->hasEnded()) {
            Director::getInstance()->end();
            Director::getInstance()->startAnimation();
            Director::getInstance()->tick(0);
        }
    }
    SDL_Quit();
    LogFile::stop();
    return status;
}
