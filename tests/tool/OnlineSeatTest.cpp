// The tool's seat in an online game against a remote player whose steps the test delivers as the room
// service would: a player who leaves right after sending steps still has them replayed, and the seat
// stops once it needs one more.
#include "app/tool/OnlineSeat.h"

#include <gtest/gtest.h>

#include "online/FakeRoomClient.h"
#include "rules/Board.h"
#include "rules/Game.h"
#include "rules/harness/QuestionFixture.h"

namespace {

constexpr const char* ROOM = "r1";

class Seat : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Fixture::freshState();
        Fixture::loadBank();
        NetState::setClientFactory([this] { return std::make_unique<FakeRoomClient>(&kit); });
        NetState::resetForTests();
        net = NetState::getInstance();
        net->setMoveCheck(nullptr);
        // A started room of Beto (on turn, remote) and Ana (this device).
        net->connect("Ana");
        net->onConnectDone(RoomKit::SUCCESS);
        net->joinRoom("state-1");
        net->onJoinRoomDone(room(), RoomKit::SUCCESS);
        net->onSubscribeRoomDone(room(), RoomKit::SUCCESS);
        RoomKit::LiveRoomInfo info;
        info.result = RoomKit::SUCCESS;
        info.room = room();
        info.users = {"Beto", "Ana"};
        net->onGetLiveRoomInfoDone(info);
        net->onGameStarted("Beto", ROOM, "Beto");
    }
    void TearDown() override {
        NetState::resetForTests();
        NetState::setClientFactory(nullptr);
        EventManager::resetForTests();
        Log::setQuiet(false);
    }
    static RoomKit::RoomData room() { return RoomKit::RoomData{ROOM, "Beto", "Sala", 2}; }
    // The game as the tool sets it up, with Beto on turn.
    void start(Game& game) {
        game.isMultiPlayer(true);
        game.isOnlineGame(true);
        const char* names[] = {"Beto", "Ana"};
        for (int i = 0; i < 2; ++i) {
            Common::Color color = static_cast<Common::Color>(i);
            bool npc = false;
            Common::GameLevel level = Common::GAME_LEVEL_ASTUTO;
            EventPayload payload = {{"name", names[i]}, {"color", &color}, {"npc", &npc}, {"npcLevel", &level}};
            EventManager::getInstance()->notify(Common::EVENT_ADD_PLAYER, payload);
        }
        EventPayload first = {{"name", names[0]}};
        EventManager::getInstance()->notify(Common::EVENT_TURN_STARTED, first);
    }
    void remoteStep(int dice, int answer, const QuizManager::QuizQuestion& q) {
        NetState::EvAnswer s;
        s.dice = dice;
        s.answer = answer;
        s.questionId = q.getQuestionId();
        s.color = q.getColor();
        s.questionPrio = q.getQuestionPrio();
        s.late = 0;
        RoomKit::MoveEvent m{"Beto", NetState::encodeMove(s), "Ana", ROOM, ""};
        net->onMoveCompleted(m);
    }
    // Beto's leaving as the session hears of it: the room's notice, or the service passing the turn.
    void leave(bool byPassedTurn) {
        if (byPassedTurn) net->onMoveCompleted(RoomKit::MoveEvent{"Beto", "", "Ana", ROOM, "left"});
        else net->onUserLeftRoom(room(), "Beto");
    }
    static bool runUntil(OnlineSeat& seat, const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            seat.frame();
        }
        return done();
    }

    std::vector<std::string> kit;
    NetState* net = nullptr;
};

} // namespace

TEST_F(Seat, StepsSentBeforeTheRemotePlayerLeftAreReplayedBeforeTheSeatStops) {
    for (bool byPassedTurn : {false, true}) {
        SCOPED_TRACE(byPassedTurn ? "turn passed" : "left the room");
        if (byPassedTurn) {
            TearDown();
            SetUp();
        }
        Game game;
        OnlineSeat seat("Ana", 1);
        start(game);
        seat.frame();
        const QuizManager::QuizQuestion& q = *QuizManager::getInstance()->unreadStore().at(Common::COLOR_GREEN).at(-1).at(2);
        remoteStep(4, static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount()), q); // wrong: the turn passes
        leave(byPassedTurn); // gone at once after its last step
        EXPECT_EQ(seat.stopped(), "");
        ASSERT_TRUE(runUntil(seat, [&] { return !seat.stopped().empty(); }));
        EXPECT_EQ(seat.replays().size(), 1u);
        EXPECT_EQ(seat.stopped(), "Beto left the game");
        EXPECT_EQ(game.getPlayers()[0]->getPin().getPosition(), (Board::getStartPosition() + 4) % Board::SQUARE_COUNT);
    }
}

TEST_F(Seat, ARemotePlayerWhoLeavesWithNoStepOnItsWayStopsTheSeatAtOnce) {
    Game game;
    OnlineSeat seat("Ana", 1);
    start(game);
    seat.frame();
    leave(false);
    seat.frame();
    EXPECT_EQ(seat.stopped(), "Beto left the game");
    EXPECT_TRUE(seat.replays().empty());
}

TEST_F(Seat, ATurnPassedForTimeStopsTheSeatAtOnce) {
    Game game;
    OnlineSeat seat("Ana", 1);
    start(game);
    seat.frame();
    net->onMoveCompleted(RoomKit::MoveEvent{"Beto", "", "Ana", ROOM, "timeout"});
    EXPECT_EQ(seat.stopped(), "the turn of Beto was passed (timeout)");
}
