// Full two-player games between computer players through the event bus and the real question bank,
// on one core, against the target of 2,000 games per second. Reported as games per second and as the
// ratio to the target (>= 1 meets it). BM_TwoPlayerGame measures the engine with the settings store kept
// in memory; BM_TwoPlayerGameWithDiskFlush lets every coin credit write the settings file atomically, as
// in the game (on a RAM disk when the machine has one), to show what persistence adds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "account/Pack.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "rules/Game.h"
#include "rules/GameDriver.h"

namespace {
constexpr double TARGET_GAMES_PER_SECOND = 2000.0;

bool setUpOnce() {
    static bool ready = [] {
        Log::setQuiet(true);
        Files::resetForTests(); // a fresh scratch folder, removed at exit
        if (std::filesystem::is_directory("/dev/shm")) {
            setenv("TMPDIR", "/dev/shm", 0);
            Files::resetForTests();
        }
        if (const char* assets = std::getenv("BRIVANTA_ASSETS")) Files::setPackageDir(assets);
        Common::makeAllPacksAvailable();
        Common::loadPacksInPlay();
        return QuizManager::getInstance()->unreadCount(Common::COLOR_GREEN) > 0;
    }();
    return ready;
}

void playGames(benchmark::State& state, bool memoryOnly) {
    if (!setUpOnce()) {
        state.SkipWithError("no question bank: build the assets target or set BRIVANTA_ASSETS");
        return;
    }
    Settings::getInstance()->setMemoryOnly(memoryOnly);
    srand48(1);
    const std::vector<GameDriver::Seat> seats = {{"Culto", Common::COLOR_GREEN, true, Common::GAME_LEVEL_CULTO},
                                                 {"Sabio", Common::COLOR_PINK, true, Common::GAME_LEVEL_SABIO}};
    GameDriver driver(1);
    size_t games = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        driver.reset();
        Game game;
        game.isMultiPlayer(true);
        driver.startGame(seats);
        if (!driver.run()) {
            state.SkipWithError("a game did not end");
            return;
        }
        ++games;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double rate = seconds > 0 ? games / seconds : 0.0;
    state.counters["games_per_s"] = rate;
    state.counters["ratio_to_target"] = rate / TARGET_GAMES_PER_SECOND;
    state.counters["questions_per_game"] = games ? double(driver.questionsShown()) / double(games) : 0.0;
}
void BM_TwoPlayerGame(benchmark::State& state) { playGames(state, true); }
void BM_TwoPlayerGameWithDiskFlush(benchmark::State& state) { playGames(state, false); }
BENCHMARK(BM_TwoPlayerGame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TwoPlayerGameWithDiskFlush)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
