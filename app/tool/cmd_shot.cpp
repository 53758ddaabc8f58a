// brivanta-tool shot: renders the screens' named states off screen to PNG files, one per state and
// size, named <screen>-<state>-<W>x<H>.png. Each state is built on a fresh headless director with the
// layout of that size, the package's pictures and real fonts, a silent audio engine and a scratch
// data folder, so nothing of the player's is read or written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/support/CommandLine.h"
#include "app/support/GameRuntime.h"
#include "app/tool/ToolCommand.h"
#include "audio/AudioManager.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/sdl/OffscreenTarget.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "foundation/AppLifecycle.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "foundation/ShotStates.h"
#include "online/NetState.h"
#include "questions/QuizManager.h"

namespace {

struct ShotSize {
    int width, height;
};
const ShotSize DEFAULT_SIZES[] = {{960, 640}, {1280, 720}, {2560, 1440}};

int usage() {
    std::fprintf(stderr,
                 "usage: brivanta-tool shot --out DIR [--state NAME] [--size WxH] [--assets DIR] [--verbose]\n"
                 "       brivanta-tool shot --list\n"
                 "  Renders every named state (or one) at 960x640, 1280x720 and 2560x1440 (or one size).\n");
    return 2;
}

// A state on a fresh engine at one size, over an empty data folder, so that what an earlier state saved
// (a setting it put back only in memory, a saved game) cannot show in this one; true when its PNG was
// written.
bool shoot(const ShotState& state, ShotSize size, GameRuntime& runtime, const std::string& outDir,
           const std::filesystem::path& scratch) {
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameSize(size.width, size.height);
    d->setContentScaleFactor(1);
    EventManager::resetForTests();
    AudioManager::resetForTests();
    SceneManager::resetForTests();
    AppLifecycle::resetForTests();
    GameSetup::resetToLoadValues();
    Settings::resetForTests();
    NetState::resetForTests(); // an online state's stand-in room service goes with it
    NetState::setClientFactory(nullptr);
    QuizManager::resetForTests(); // no question stays read from an earlier state
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::filesystem::create_directories(scratch, ec);
    SceneManager::getInstance(); // the layout of this size
    runtime.installArt();
    OffscreenTarget target;
    if (!target.create(size.width, size.height)) return false;
    if (!state.build()) {
        std::fprintf(stderr, "shot: %s could not be built at %dx%d\n", state.fullName().c_str(), size.width, size.height);
        return false;
    }
    target.renderFrame();
    std::string path = outDir + "/" + state.fullName() + "-" + std::to_string(size.width) + "x" +
                       std::to_string(size.height) + ".png";
    if (!target.savePng(path)) {
        std::fprintf(stderr, "shot: could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

int runShot(const ToolArgs& args) {
    std::vector<ShotState> states = ShotStates::all();
    if (toolHas(args, "--list")) {
        for (const auto& s : states) std::printf("%s\n", s.fullName().c_str());
        return 0;
    }
    std::string outDir, only, sizeText;
    if (!toolFlag(args, "--out", outDir) || outDir.empty()) return usage();
    std::vector<ShotSize> sizes(std::begin(DEFAULT_SIZES), std::end(DEFAULT_SIZES));
    if (toolFlag(args, "--size", sizeText)) {
        ShotSize s{};
        if (!parseWindowSize(sizeText, s.width, s.height)) {
            std::fprintf(stderr, "shot: \"%s\" is not a size such as 1280x720\n", sizeText.c_str());
            return 2;
        }
        sizes = {s};
    }
    if (toolFlag(args, "--state", only)) {
        const ShotState* s = ShotStates::find(only);
        if (!s) {
            std::fprintf(stderr, "shot: no state \"%s\"; brivanta-tool shot --list names them\n", only.c_str());
            return 2;
        }
        states = {*s};
    }
    if (states.empty()) {
        std::fprintf(stderr, "shot: no screen has registered a state\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "shot: cannot make the folder %s\n", outDir.c_str());
        return 1;
    }

    Files::applyCommandLine(args);
    // A scratch data folder: builders may save games and settings.
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("brivanta-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch, ec);
    Files::setWritableDir(scratch.string());
    Log::setQuiet(!toolHas(args, "--verbose"));

    int failed = 0;
    {
        SdlTextRasterizer text;
        setTextRasterizer(&text);
        GameRuntime runtime;
        runtime.installAudio(GameRuntime::Sound::Silent);
        for (const auto& s : states)
            for (const auto& size : sizes)
                if (!shoot(s, size, runtime, outDir, scratch)) ++failed;
        Director::getInstance()->reset();
        AudioManager::resetForTests();
        setTextRasterizer(nullptr);
    }
    Log::setQuiet(false);
    std::filesystem::remove_all(scratch, ec);
    if (failed) std::fprintf(stderr, "shot: %d of %zu pictures failed\n", failed, states.size() * sizes.size());
    return failed ? 1 : 0;
}

} // namespace

static ToolCommand cmd("shot", "render the screens' named states to PNG files: shot --out DIR [--state NAME]", &runShot);
