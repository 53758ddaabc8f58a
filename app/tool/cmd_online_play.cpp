// brivanta-tool online-play: one device of an online game without a window. It logs in to the server
// (creating the account when the address has none), quick-matches into a room for two, plays the whole
// game with the local player's steps chosen as the computer would choose them and the other player's
// replayed from the server's messages, then writes the final state of the game (the question bank's
// read questions and the game itself, as a saved game holds them) and the timing of every step.
//   --server wss://HOST:PORT --email E --password P --data DIR --out FILE [--timing FILE] [--seed S]
//   [--assets DIR] [--timeout SECONDS]
// Exit status: 0 the game was won, 1 bad arguments or set-up, 3 the game could not go on, 4 timeout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "account/App42User.h"
#include "app/tool/OnlineSeat.h"
#include "app/tool/ToolCommand.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "foundation/ByteBuffer.h"
#include "host/HostBridge.h"
#include "online/NetState.h"
#include "online/QuickMatch.h"
#include "platform/desktop/CloudService.h"
#include "platform/roomkit/NetRoomClient.h"
#include "questions/QuizManager.h"
#include "rules/Game.h"

namespace {

using Clock = std::chrono::steady_clock;

int usage() {
    std::fprintf(stderr, "usage: brivanta-tool online-play --server wss://HOST:PORT --email E --password P --data DIR "
                         "--out FILE [--timing FILE] [--seed S] [--assets DIR] [--timeout SECONDS]\n");
    return 1;
}

struct Account : App42UserDelegate {
    int loginResult = -2; // -2 waiting, 0 logged in, else the error
    bool created = false, createFailed = false;
    void loginUserSuccess(std::string) override { loginResult = 0; }
    void loginUserFailure(std::string, int e) override { loginResult = e; }
    void createUserSuccess(std::string, std::string) override { created = true; }
    void createUserFailure(std::string, int) override { createFailed = true; }
};

long long nanos(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int run(const ToolArgs& args) {
    std::string server, email, password, data, out, timing, assets, seedText, timeoutText;
    if (!toolFlag(args, "--server", server) || !toolFlag(args, "--email", email) ||
        !toolFlag(args, "--password", password) || !toolFlag(args, "--data", data) || !toolFlag(args, "--out", out))
        return usage();
    toolFlag(args, "--timing", timing);
    const uint32_t seed = toolFlag(args, "--seed", seedText) ? uint32_t(std::strtoul(seedText.c_str(), nullptr, 10)) : 1;
    const double timeout = toolFlag(args, "--timeout", timeoutText) ? std::strtod(timeoutText.c_str(), nullptr) : 120;
    if (toolFlag(args, "--assets", assets)) Files::setPackageDir(assets);
    Files::setWritableDir(data);
    Log::setQuiet(!toolHas(args, "--verbose"));
    srand48(seed);

    // When each of this device's steps went out, from the session's log lines.
    std::vector<Clock::time_point> sent;
    const bool verbose = toolHas(args, "--verbose");
    Log::setSink([&sent, verbose](const std::string& line) {
        if (verbose) std::fprintf(stderr, "%s\n", line.c_str());
        if (line.rfind("Sending move:", 0) == 0 || line.rfind("Sending update:", 0) == 0) sent.push_back(Clock::now());
    });

    auto cloud = DesktopHost::CloudService::create(server);
    cloud->registerAll();
    NetState::setClientFactory([cloud]() -> std::unique_ptr<RoomKit::Client> {
        return std::make_unique<RoomKit::NetRoomClient>(cloud->client(),
                                                        [cloud](std::function<void(int)> done) { cloud->ensureSession(done); });
    });
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    auto frame = [&cloud] {
        cloud->poll();
        Host::HostBridge::getInstance()->drainResults();
        Director::getInstance()->tick(1.0f / 60.0f);
    };
    auto until = [&](auto done) {
        while (!done()) {
            if (Clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    auto finish = [&](int code, const char* why) {
        if (why) std::fprintf(stderr, "online-play: %s\n", why);
        NetState::getInstance()->leaveRoom(false);
        const auto end = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < end) frame();
        App42User::getInstance()->setDelegate(nullptr);
        cloud->unregisterAll();
        Log::setSink(nullptr);
        std::fflush(stdout);
        std::_Exit(code); // the session and its connection live for the process
        return code;
    };

    // The questions of an online game: the base database only, on both devices.
    QuizManager* bank = QuizManager::getInstance();
    bank->unloadAll();
    if (!bank->load(QuizManager::BASE_DB, QuizManager::BASE_PRIORITY)) return finish(1, "no base questions");

    Account account;
    App42User* user = App42User::getInstance();
    user->setDelegate(&account);
    user->loginUserWithMail(email, password);
    if (!until([&] { return account.loginResult != -2; })) return finish(4, "no answer to the log-in");
    if (account.loginResult == 1) {
        user->createUserWithMail(email, password);
        if (!until([&] { return account.created || account.createFailed; }) || !account.created)
            return finish(1, "cannot create the account");
        account.loginResult = -2;
        user->loginUserWithMail(email, password);
        if (!until([&] { return account.loginResult != -2; })) return finish(4, "no answer to the log-in");
    }
    if (account.loginResult != 0) return finish(1, "cannot log in");

    std::string failed, turn;
    std::vector<std::string> players;
    bool started = false;
    QuickMatch match({[&](const std::string& t, const std::vector<std::string>& p) {
                          turn = t;
                          players = p;
                          started = true;
                      },
                      [&](const std::string& message) { failed = message; }, nullptr});
    const std::string me = "User-" + std::to_string(lrand48() % 100000);
    match.start(me);
    if (!until([&] { return started || !failed.empty(); })) return finish(4, "no game found in time");
    if (!failed.empty()) return finish(3, failed.c_str());

    Game game;
    game.isMultiPlayer(true);
    game.isOnlineGame(true);
    OnlineSeat seat(me, seed);
    for (size_t i = 0; i < players.size(); ++i) {
        Common::Color color = static_cast<Common::Color>(i);
        bool npc = false;
        Common::GameLevel level = Common::GAME_LEVEL_ASTUTO;
        std::map<std::string, const void*> payload = {
            {"name", players[i].c_str()}, {"color", &color}, {"npc", &npc}, {"npcLevel", &level}};
        EventManager::getInstance()->notify(Common::EVENT_ADD_PLAYER, payload);
    }
    std::map<std::string, const void*> first = {{"name", players[0].c_str()}};
    EventManager::getInstance()->notify(Common::EVENT_TURN_STARTED, first);
    const bool done = until([&] {
        seat.frame();
        return seat.isWon() || !seat.stopped().empty();
    });

    Common::ByteBuffer state;
    bank->dump(&state);
    const size_t gameAt = state.getSize();
    game.dump(&state);
    // The clock of the last question answered: a step tells the other devices only whether the answer
    // came late, not the second, so the copies agree on everything but this leftover count.
    constexpr size_t ELAPSED_AT = 8;
    for (size_t i = 0; i < 4 && gameAt + ELAPSED_AT + i < state.data.size(); ++i) state.data[gameAt + ELAPSED_AT + i] = 0;
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(state.getData()),
                                               static_cast<std::streamsize>(state.getSize()));
    if (!timing.empty()) {
        std::ofstream t(timing);
        for (auto s : sent) t << "sent " << nanos(s) << "\n";
        for (size_t i = 0; i < seat.replays().size(); ++i)
            t << "replayed " << nanos(seat.replays()[i]) << " " << seat.waits()[i] << "\n";
    }
    std::printf("online-play: %s, winner %s, %zu steps sent, %zu replayed\n", me.c_str(), seat.winner().c_str(),
                sent.size(), seat.replays().size());
    if (!done) return finish(4, "the game did not end in time");
    if (!seat.stopped().empty()) return finish(3, seat.stopped().c_str());
    return finish(0, nullptr);
}

ToolCommand cmd("online-play", "one device of an online game through a server, without a window", &run);

} // namespace
