// brivanta-tool simulate: plays whole games between computer players through the event bus and the
// real question bank, and prints one closing line with the games played, games per second, the mean
// number of questions per game and the wins per seat. The writable directory is a fresh temporary
// folder, removed afterwards, so the player's coins, statistics and saves are never touched.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "account/Pack.h"
#include "app/tool/ToolCommand.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "rules/ComputerPlayer.h"
#include "rules/Game.h"
#include "rules/GameDriver.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: brivanta-tool simulate [--games N] [--players P] [--seed S] [--assets DIR]\n"
                         "  N games (default 100) of P computer players (2-6, default 2) from seed S (default 1)\n");
    return 2;
}

bool parseNumber(const ToolArgs& args, const char* flag, long long low, long long high, long long& value) {
    std::string text;
    if (!toolFlag(args, flag, text)) return !toolHas(args, flag);
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < low || parsed > high) {
        std::fprintf(stderr, "simulate: %s needs a number from %lld to %lld\n", flag, low, high);
        return false;
    }
    value = parsed;
    return true;
}

// A fresh folder, on a RAM disk when there is one: every coin is flushed to the settings file at once.
std::string makeScratchDir() {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "";
    if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/brivanta-simulate-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Seat i plays at level i mod 3; the level's name is the computer's name, numbered when it repeats.
std::vector<GameDriver::Seat> seatsFor(int players) {
    std::vector<GameDriver::Seat> seats;
    for (int i = 0; i < players; ++i) {
        const auto level = static_cast<Common::GameLevel>(i % 3);
        std::string name = ComputerPlayer::levelName(level);
        if (i >= 3) {
            name += ' ';
            name += std::to_string(i / 3 + 1);
        }
        seats.push_back({name, static_cast<Common::Color>(i % Common::CATEGORY_COUNT), true, level});
    }
    return seats;
}

int run(const ToolArgs& args) {
    if (toolHas(args, "--help")) return usage();
    long long games = 100, players = 2, seed = 1;
    if (!parseNumber(args, "--games", 1, 100000000, games) || !parseNumber(args, "--players", 2, 6, players) ||
        !parseNumber(args, "--seed", 0, 0x7fffffffLL, seed))
        return usage();
    std::string assets;
    if (toolFlag(args, "--assets", assets)) Files::setPackageDir(assets);
    if (!std::filesystem::exists(Files::packagePath(QuizManager::INDEX_FILE))) {
        std::fprintf(stderr, "simulate: no %s in %s (build the assets target, or pass --assets DIR)\n",
                     QuizManager::INDEX_FILE, Files::packageDir().c_str());
        return 1;
    }
    const std::string scratch = makeScratchDir();
    if (scratch.empty()) {
        std::fprintf(stderr, "simulate: cannot create a temporary folder\n");
        return 1;
    }
    Files::setWritableDir(scratch);

    Log::setQuiet(true);
    // The scratch folder is thrown away: keep the coins of the simulated player one in memory.
    Settings::getInstance()->setMemoryOnly(true);
    srand48(seed);
    Common::makeAllPacksAvailable();
    Common::loadPacksInPlay();
    size_t questions = 0;
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        questions += QuizManager::getInstance()->unreadCount(static_cast<Common::Color>(c));

    int exitCode = 0;
    if (questions == 0) {
        std::fprintf(stderr, "simulate: the question bank is empty\n");
        exitCode = 1;
    } else {
        const std::vector<GameDriver::Seat> seats = seatsFor(static_cast<int>(players));
        std::map<std::string, size_t> seatOf;
        for (size_t i = 0; i < seats.size(); ++i) seatOf[seats[i].name] = i;
        std::vector<long long> wins(seats.size(), 0);
        GameDriver driver(static_cast<uint32_t>(seed));
        long long unfinished = 0;
        const auto begin = std::chrono::steady_clock::now();
        for (long long g = 0; g < games; ++g) {
            driver.reset();
            Game game;
            game.isMultiPlayer(true);
            driver.startGame(seats);
            if (driver.run(10000000)) ++wins[seatOf[driver.winner()]];
            else ++unfinished;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::string perSeat;
        for (size_t i = 0; i < seats.size(); ++i)
            perSeat += (i ? ", " : "") + seats[i].name + " " + std::to_string(wins[i]);
        std::printf("games %lld, %.1f games/s, %.1f questions per game, wins per seat: %s%s\n", games,
                    seconds > 0 ? games / seconds : 0.0, double(driver.questionsShown()) / double(games),
                    perSeat.c_str(), unfinished ? (", unfinished " + std::to_string(unfinished)).c_str() : "");
        if (unfinished) exitCode = 1;
    }
    Log::setQuiet(false);
    QuizManager::resetForTests(); // the bank's copies live in the scratch folder
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return exitCode;
}

ToolCommand cmd("simulate", "play games between computer players and report the results", &run);

} // namespace
