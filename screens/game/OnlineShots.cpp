// Named states of the online game screen for `brivanta-tool shot`: a room of two already started (a
// room kit that answers nothing stands in for the service), this device playing as Ana against Beto.
#include <cstdlib>
#include <memory>

#include "foundation/GameSetup.h"
#include "foundation/ShotStates.h"
#include "online/NetState.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/GameScene.h"

namespace {

constexpr const char* ROOM = "sala-1";

// The service for a picture: every request is taken and none is answered.
class SilentRoomClient : public RoomKit::Client {
public:
    void initialize(const std::string&, const std::string&, const std::string&) override {}
    void setRecoveryAllowance(int) override {}
    void connect(const std::string&) override {}
    void recoverConnection() override {}
    void disconnect() override {}
    void getRoomWithProperties(const RoomKit::Properties&) override {}
    void getLiveRoomInfo(const std::string&) override {}
    void joinRoomWithProperties(const RoomKit::Properties&) override {}
    void subscribeRoom(const std::string&) override {}
    void unsubscribeRoom(const std::string&) override {}
    void leaveRoom(const std::string&) override {}
    void deleteRoom(const std::string&) override {}
    void createTurnRoom(const std::string&, const std::string&, int, const RoomKit::Properties&, int) override {}
    void lockProperties(const RoomKit::Properties&) override {}
    void startGame() override {}
    void sendMove(const std::string&) override {}
    void sendUpdate(const std::string&) override {}
    void update() override {}
};

// Beto (the other device) plays first; Ana is this device.
GameScene* startOnline() {
    srand48(4);
    NetState::resetForTests();
    NetState::setClientFactory([] { return std::make_unique<SilentRoomClient>(); });
    NetState* net = NetState::getInstance();
    net->connect("Ana");
    net->onConnectDone(RoomKit::SUCCESS);
    net->joinRoom("estado-1");
    const RoomKit::RoomData room{ROOM, "Beto", "Sala", 2};
    net->onJoinRoomDone(room, RoomKit::SUCCESS);
    net->onSubscribeRoomDone(room, RoomKit::SUCCESS);
    RoomKit::LiveRoomInfo info;
    info.result = RoomKit::SUCCESS;
    info.room = room;
    info.users = {"Beto", "Ana"};
    net->onGetLiveRoomInfoDone(info);
    net->onGameStarted("Beto", ROOM, "Beto");

    QuizManager* bank = QuizManager::getInstance();
    bank->unloadAll();
    bank->load(QuizManager::BASE_DB, QuizManager::BASE_PRIORITY);
    GameSetup::isGameLoaded = false;
    GameSetup::isMultiPlayer = true;
    GameSetup::isGameOnline = true;
    GameSetup::playerSettingsCount = 2;
    const char* const names[] = {"Beto", "Ana"};
    for (int i = 0; i < 2; ++i) {
        GameSetup::playerSettings[i].name = names[i];
        GameSetup::playerSettings[i].npc = false;
        GameSetup::playerSettings[i].color = static_cast<Common::Color>(i);
    }
    RefPtr<GameScene> scene = GameScene::create();
    if (!scene || !scene->getOnlineTurns()) return nullptr;
    return ShotStates::show(scene, 1);
}

// Beto's first step: a roll of 3 and an answer to a question of the bank, given in time.
std::string firstStep() {
    const auto& list = QuizManager::getInstance()->unreadStore().at(Common::COLOR_BLUE).at(QuizManager::BASE_PRIORITY);
    const QuizManager::QuizQuestion& q = *list.front();
    NetState::EvAnswer step;
    step.dice = 3;
    step.answer = static_cast<int>(q.getRightAnswer());
    step.questionId = q.getQuestionId();
    step.color = q.getColor();
    step.questionPrio = q.getQuestionPrio();
    step.late = 0;
    return NetState::encodeMove(step);
}

ShotRegistration waiting("game", "online-waiting", [] {
    GameScene* s = startOnline();
    if (!s) return false;
    ShotStates::tickSeconds(0.5);
    return s->getOnlineTurns()->isWaiting();
});

ShotRegistration replayed("game", "online-replayed-question", [] {
    GameScene* s = startOnline();
    if (!s) return false;
    ShotStates::tickSeconds(0.5);
    NetState::getInstance()->onUpdatePeersReceived(firstStep(), false); // a right answer travels as an update
    for (int i = 0; i < 600 && !s->getQuizLayer(); ++i) ShotStates::tick();
    ShotStates::tickSeconds(2);
    return s->getQuizLayer() != nullptr && s->getOnlineTurns()->isReplaying();
});

ShotRegistration left("game", "online-player-left", [] {
    GameScene* s = startOnline();
    if (!s) return false;
    ShotStates::tickSeconds(0.5);
    NetState::getInstance()->onUserLeftRoom({ROOM, "Beto", "Sala", 2}, "Beto");
    ShotStates::tickSeconds(0.6);
    return s->getOnlineTurns()->hasEnded();
});

} // namespace
