// A whole online game between the game screen (this process, on the headless director, its player
// acting by keys alone) and a `brivanta-tool online-play` device, through a real server on loopback:
// the screen finds the tool's room from the online menu, replays the tool's steps on screen, and both
// copies of the game end the same.
#include <gtest/gtest.h>

#include <random>

#include "account/App42User.h"
#include "engine/core/Director.h"
#include "engine/core/KeyEvent.h"
#include "foundation/ByteBuffer.h"
#include "foundation/SceneManager.h"
#include "host/HostBridge.h"
#include "online/NetState.h"
#include "online_server/ToolDevice.h"
#include "platform/desktop/CloudService.h"
#include "platform/roomkit/NetRoomClient.h"
#include "questions/QuizManager.h"
#include "scenarios/harness/Scenario.h"
#include "screens/game/GameScene.h"
#include "screens/menus/OnlineMenuScene.h"
#include "screens/menus/flow/MenuScreens.h"
#include "server/ServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct LogIn : App42UserDelegate {
    int result = -2; // -2 waiting
    bool created = false;
    void loginUserSuccess(std::string) override { result = 0; }
    void loginUserFailure(std::string, int e) override { result = e; }
    void createUserSuccess(std::string, std::string) override { created = true; }
};

// The final state as the tool writes it: the bank's read questions, then the game, with the clock of
// the last question cleared (a step says only whether an answer came late, not the second).
std::string finalState(GameScene& scene) {
    Common::ByteBuffer state;
    QuizManager::getInstance()->dump(&state);
    const size_t gameAt = state.getSize();
    scene.getBoardLayer()->getGame().dump(&state);
    constexpr size_t ELAPSED_AT = 8;
    for (size_t i = 0; i < 4 && gameAt + ELAPSED_AT + i < state.data.size(); ++i) state.data[gameAt + ELAPSED_AT + i] = 0;
    return std::string(reinterpret_cast<const char*>(state.getData()), state.getSize());
}

} // namespace

TEST(ScreenAgainstTool, TheGameScreenPlaysAWholeOnlineGameByKeysAndEndsLikeTheOtherDevice) {
    TestServer::TempDir dir;
    TestServer::ServerProcess server;
    ASSERT_TRUE(server.start(dir.path() + "/server", {"--login-address-limit", "100000"}));
    Device tool;
    ASSERT_TRUE(tool.start(dir.path() + "/tool", server.port(), "beto@example.test", 2));

    Scenario s;
    MenuScreens::registerAll();
    SceneManager::registerScreen(Common::SCENE_GAME, [] { return RefPtr<Scene>(GameScene::create()); });
    Host::HostBridge::resetForTests();
    App42User::resetForTests();
    NetState::resetForTests();
    auto cloud = DesktopHost::CloudService::create("wss://127.0.0.1:" + std::to_string(server.port()));
    cloud->registerAll();
    NetState::setClientFactory([cloud]() -> std::unique_ptr<RoomKit::Client> {
        return std::make_unique<RoomKit::NetRoomClient>(
            cloud->client(), [cloud](std::function<void(int)> done) { cloud->ensureSession(done); });
    });
    const auto deadline = Clock::now() + std::chrono::seconds(150);
    // One frame of the program: the network, the host's results, the director.
    auto frame = [&] {
        cloud->poll();
        Host::HostBridge::getInstance()->drainResults();
        s.runFrames(1);
    };
    auto until = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (Clock::now() > deadline) return false;
            frame();
        }
        return true;
    };

    LogIn account;
    App42User* user = App42User::getInstance();
    user->setDelegate(&account);
    user->createUserWithMail("ana@example.test", "secreto-1");
    ASSERT_TRUE(until([&] { return account.created; }));
    user->loginUserWithMail("ana@example.test", "secreto-1");
    ASSERT_TRUE(until([&] { return account.result != -2; }));
    ASSERT_EQ(account.result, 0);
    user->setDelegate(nullptr);

    // The tool makes its room first (two devices making rooms at the same moment would each wait in
    // their own); the screen's quick match then finds it.
    struct Finder : NetState::RoomView {
        bool ready = false;
        int found = -1;
        void connectionReady(NetState::RequestStatus status) override { ready = status == NetState::STATUS_OK; }
        void foundRooms(const std::vector<NetState::Room>& rooms, NetState::RequestStatus) override {
            found = static_cast<int>(rooms.size());
        }
    } finder;
    NetState* net = NetState::getInstance();
    net->setRoomView(&finder);
    net->connect("Ana");
    ASSERT_TRUE(until([&] { return finder.ready; }));
    while (finder.found <= 0) {
        finder.found = -1;
        net->findRooms();
        ASSERT_TRUE(until([&] { return finder.found >= 0; }));
        const auto later = Clock::now() + std::chrono::milliseconds(100);
        if (finder.found <= 0) {
            ASSERT_TRUE(until([&] { return Clock::now() > later; })) << readFile(tool.dir + "/out.txt");
        }
    }
    net->setRoomView(nullptr);
    s.show(RefPtr<Scene>(OnlineMenuScene::create()));
    ASSERT_TRUE(until([&] { return dynamic_cast<GameScene*>(s.runningScene()) != nullptr; }))
        << readFile(tool.dir + "/out.txt") << "\nserver:\n" << server.log();
    RefPtr<GameScene> game(static_cast<GameScene*>(s.runningScene()));
    ASSERT_TRUE(game->getOnlineTurns());
    const std::string me = NetState::getInstance()->getUser();

    // The local player by keys: roll when prompted, answer after two seconds (right six times in ten),
    // the third category on a grey square, the first star on offer.
    std::mt19937 rng(5);
    bool won = false;
    unsigned int sinceQuestion = 0;
    auto act = [&] {
        Game& g = game->getBoardLayer()->getGame();
        QuizLayer* quiz = game->getQuizLayer();
        if (g.getCurrentPlayer() != me || game->getOnlineTurns()->isReplaying()) return;
        if (quiz && quiz->getAnswersMenu() && quiz->getAnswersMenu()->isEnabled() && g.isAwaitingAnswer()) {
            if (++sinceQuestion < 120) return;
            sinceQuestion = 0;
            const auto* q = g.getQuestion();
            const bool right = std::uniform_int_distribution<int>(0, 9)(rng) < 6;
            const unsigned int index = right ? q->getRightAnswer() : (q->getRightAnswer() + 1) % q->getAnswerCount();
            s.press('1' + static_cast<int>(index));
            return;
        }
        if (quiz && quiz->isSelectingCategory()) {
            s.press('3');
            return;
        }
        if (quiz && (quiz->isChoosingLapStar() || quiz->isChoosingRobbery())) {
            for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
                MenuItem* star = quiz->getStarItem(static_cast<Common::Color>(c));
                if (star && star->isEnabled()) {
                    s.press('1' + c);
                    return;
                }
            }
        }
        if (!quiz && game->getBoardLayer()->isTouchEnabled()) s.press(Key::SPACE);
    };
    ASSERT_TRUE(until([&] {
        won = game->getBoardLayer()->isGameOver() || game->getBoardLayer()->getGame().isGameOver();
        if (won || game->getOnlineTurns()->hasEnded()) return true;
        act();
        return false;
    })) << "the game did not end in time\n" << readFile(tool.dir + "/out.txt");
    ASSERT_FALSE(game->getOnlineTurns()->hasEnded()) << game->getOnlineTurns()->endText() << "\n"
                                                     << readFile(tool.dir + "/out.txt");
    ASSERT_TRUE(won);
    const std::string mine = finalState(*game);
    // The last step reaches the tool, which then writes its copy and ends.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(tool.wait(std::chrono::seconds(30)), 0) << readFile(tool.dir + "/out.txt");
    const std::string theirs = readFile(tool.dir + "/state.bin");
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(mine, theirs) << "the two copies of the game ended differently";
    const auto& waits = game->getOnlineTurns()->waits();
    ASSERT_FALSE(waits.empty());
    std::vector<double> sorted(waits);
    std::sort(sorted.begin(), sorted.end());
    std::printf("screen: %zu remote steps replayed; arrival-to-replay wait median %.2f ms, max %.2f ms "
                "(including the wait behind the animations of earlier steps; headless frames, not paced)\n",
                sorted.size(), sorted[sorted.size() / 2] * 1e3, sorted.back() * 1e3);
    game = nullptr;
    NetState::getInstance()->leaveRoom(false);
    for (int i = 0; i < 30; ++i) frame();
    NetState::setClientFactory(nullptr);
    NetState::resetForTests(); // its client shares the connection: gone before the service
    cloud->unregisterAll();
}
