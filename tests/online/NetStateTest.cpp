/*
 * Checks the online session that sits between the game's views and the room service. Calls on net
 * reach a fake client, whose requests appear as text in ops; the tests then play the service by
 * calling net's own call-backs and read the result from views. Timed behaviour moves only when run
 * ticks the director. The session is a singleton, so the fixture resets it around each test, and
 * many tests start from inRoom, which goes through the join and then empties the request and event
 * logs. Two plain tests cover the text form of a step and the uid.
 */
#include "online/NetState.h"

#include <gtest/gtest.h>

#include "FakeRoomClient.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "platform/net/Protocol.h"

namespace {

// Serves as both views at once, so one list shows the order of room and game notices. Replayed
// steps go to a list of their own. Statuses are written as the enum's number.
struct Views : NetState::RoomView, NetState::StatusView {
    std::vector<std::string> events;
    std::vector<NetState::EvAnswer> steps;
    void connectionReady(NetState::RequestStatus s) override { events.push_back("ready " + std::to_string(s)); }
    void joinedRoomPlayer(std::string u) override { events.push_back("room joined " + u); }
    void leftRoomPlayer(std::string u) override { events.push_back("room left " + u); }
    void startedRoomGame(std::string turn, const std::vector<std::string>& players, NetState::RequestStatus s) override {
        events.push_back("started '" + turn + "' " + std::to_string(players.size()) + " " + std::to_string(s));
    }
    void foundRooms(const std::vector<NetState::Room>& rooms, NetState::RequestStatus s) override {
        std::string line = "found " + std::to_string(s);
        for (const auto& r : rooms) line += " " + r.stateId + "/" + r.name + "/" + std::to_string(r.users);
        events.push_back(line);
    }
    void createdRoom(std::string name, unsigned int max, NetState::RequestStatus s) override {
        events.push_back("created " + name + " " + std::to_string(max) + " " + std::to_string(s));
    }
    void joinedRoom(std::string name, unsigned int, NetState::RequestStatus s) override {
        events.push_back("joined " + name + " " + std::to_string(s));
    }
    void connectionError(NetState::RequestStatus s) override { events.push_back("error " + std::to_string(s)); }
    void answered(NetState::EvAnswer a) override { steps.push_back(a); }
    void joinedPlayer(std::string u) override { events.push_back("game joined " + u); }
    void leftPlayer(std::string u) override { events.push_back("game left " + u); }
    void loadedRoomState(const Common::ByteBuffer* b, NetState::RequestStatus s) override {
        // An empty buffer still leaves its place in the line, as two spaces in a row.
        events.push_back("loaded " + std::string(b->data.begin(), b->data.end()) + " " + std::to_string(s));
    }
    void savedRoomState(NetState::RequestStatus s) override { events.push_back("saved " + std::to_string(s)); }
    void rejectedMove(std::string text, std::string why) override { events.push_back("rejected " + text + ": " + why); }
};

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        // Clients made from here on write to this fixture's ops, so TearDown must take the factory
        // out again before the fixture goes.
        NetState::setClientFactory([this] { return std::make_unique<FakeRoomClient>(&ops); });
        NetState::resetForTests();
        net = NetState::getInstance();
        // Without a check, steps are judged only by the decoder's own rules; a test that wants
        // more sets its own.
        net->setMoveCheck(nullptr);
        net->setRoomView(&views);
        net->setStatusView(&views);
    }
    void TearDown() override {
        NetState::resetForTests();
        NetState::setClientFactory(nullptr);
        Log::setQuiet(false);
    }
    static void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses
        // none: 10.05 seconds are 603 frames.
        for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) Director::getInstance()->tick(1.0f / 60.0f);
    }
    RoomKit::RoomData room(const std::string& id = "r1", const std::string& owner = "ana") {
        return RoomKit::RoomData{id, owner, "Sala", 2};
    }
    // Connected as "ana" and inside room r1 with the given players, the game started or not.
    void inRoom(std::vector<std::string> players, bool started, const std::string& turn = "ana") {
        // The service's answers are given in the order the session waits for them: connected,
        // joined, subscribed, then the room info that fills the player list.
        net->connect("ana");
        net->onConnectDone(RoomKit::SUCCESS);
        net->joinRoom("s1");
        net->onJoinRoomDone(room(), RoomKit::SUCCESS);
        net->onSubscribeRoomDone(room(), RoomKit::SUCCESS);
        RoomKit::LiveRoomInfo info;
        info.result = RoomKit::SUCCESS;
        info.room = room();
        info.users = players;
        info.properties = {{"stateId", "s1"}, {"started", "0"}};
        net->onGetLiveRoomInfoDone(info);
        // The info above says started 0 in either case; the game begins only with this notice,
        // which also names whose turn it is.
        if (started) net->onGameStarted("ana", "r1", turn);
        ops.clear();
        views.events.clear();
    }

    std::vector<std::string> ops;
    Views views;
    NetState* net = nullptr;
};

} // namespace

TEST_F(Session, ASecondConnectWhileConnectedAnswersAtOnceWithoutTheService) {
    net->connect("ana");
    EXPECT_EQ(ops, (std::vector<std::string>{"initialize", "allowance 60", "connect ana"}));
    net->onConnectDone(RoomKit::SUCCESS);
    // Another name does not switch the user: no request goes out, the view hears ready once more,
    // and ana stays.
    net->connect("someone else");
    EXPECT_EQ(ops.size(), 3u);
    EXPECT_EQ(views.events, (std::vector<std::string>{"ready 0", "ready 0"}));
    EXPECT_EQ(net->getUser(), "ana");
    run(0.1f);
    EXPECT_GT(static_cast<FakeRoomClient*>(net->client())->updates, 0); // the kit is polled every frame
}

TEST_F(Session, ARecoverableDropRetriesEveryFiveSecondsUntilRecovered) {
    net->connect("ana");
    net->onConnectDone(RoomKit::SUCCESS);
    ops.clear();
    net->onConnectDone(RoomKit::CONNECTION_ERROR_RECOVERABLE);
    EXPECT_FALSE(net->isUserConnected());
    // Retries fall at 5 and 10 seconds; the extra 0.05 leaves room for rounding in the summed
    // frame times.
    run(10.05f);
    EXPECT_EQ(ops, (std::vector<std::string>{"recover", "recover"}));
    net->onConnectDone(RoomKit::SUCCESS_RECOVERED);
    run(6);
    EXPECT_EQ(ops.size(), 2u);
    EXPECT_TRUE(net->isUserConnected());
    // After the first connect's ready 0, the drop and the recovery each raise two events, ready
    // and error, with status 1 and then 0; the retries themselves raise none.
    EXPECT_EQ(views.events, (std::vector<std::string>{"ready 0", "ready 1", "error 1", "ready 0", "error 0"}));
    // A connection lost for good stops the retries and says so.
    net->onConnectDone(RoomKit::CONNECTION_ERROR_RECOVERABLE);
    net->onConnectDone(RoomKit::CONNECTION_ERROR);
    ops.clear();
    run(6);
    EXPECT_TRUE(ops.empty());
    EXPECT_FALSE(net->isRecovering());
}

TEST_F(Session, FindingInspectsEveryMatchedRoomAndSkipsTheOnesThatFail) {
    net->connect("ana");
    net->onConnectDone(RoomKit::SUCCESS);
    ops.clear();
    net->findRooms();
    EXPECT_EQ(ops, std::vector<std::string>{"find started=0"});
    // The view's list is built from the info answers, not from this match: r2 is answered with an
    // error and drops out, yet r1 and r3 are reported with status 0.
    net->onGetMatchedRoomsDone({RoomKit::SUCCESS, {room("r1"), room("r2"), room("r3")}});
    RoomKit::LiveRoomInfo one{RoomKit::SUCCESS, room("r1"), {"beto"}, {}, {{"stateId", "s1"}}, false, ""};
    RoomKit::LiveRoomInfo two{RoomKit::RESOURCE_NOT_FOUND, room("r2"), {}, {}, {}, false, ""};
    RoomKit::LiveRoomInfo three{RoomKit::SUCCESS, room("r3"), {"a", "b"}, {}, {{"stateId", "s3"}}, false, ""};
    net->onGetLiveRoomInfoDone(one);
    net->onGetLiveRoomInfoDone(two);
    net->onGetLiveRoomInfoDone(three);
    EXPECT_EQ(ops, (std::vector<std::string>{"find started=0", "info r1", "info r2", "info r3"}));
    EXPECT_EQ(views.events.back(), "found 0 s1/Sala/1 s3/Sala/2");
    net->onGetMatchedRoomsDone({RoomKit::SUCCESS, {}});
    EXPECT_EQ(views.events.back(), "found 0");
    net->onGetMatchedRoomsDone({RoomKit::CONNECTION_ERROR, {}});
    EXPECT_EQ(views.events.back(), "found 2");
}

TEST_F(Session, JoiningSubscribesReadsTheRoomAndCreatingSetsItsProperties) {
    net->connect("ana");
    net->onConnectDone(RoomKit::SUCCESS);
    ops.clear();
    net->createRoom("Sala", 2);
    ASSERT_EQ(ops.size(), 1u);
    // The value after stateId= is not spelled out here, so the line is checked by its start, which
    // rfind at position 0 tests, and by its length.
    EXPECT_TRUE(ops[0].rfind("create Sala ana 2 1500 started=0,stateId=", 0) == 0) << ops[0];
    EXPECT_EQ(ops[0].size(), std::string("create Sala ana 2 1500 started=0,stateId=").size() + 16 + 4);
    net->joinRoom("s1");
    net->onJoinRoomDone(room(), RoomKit::SUCCESS);
    net->onSubscribeRoomDone(room(), RoomKit::SUCCESS);
    EXPECT_EQ(ops.back(), "info r1");
    EXPECT_EQ(ops[1], "join started=0,stateId=s1");
    // A subscription refused leaves the room again.
    net->onSubscribeRoomDone(room(), RoomKit::AUTH_ERROR);
    // Being joined but not subscribed is not kept: the session leaves, tells the view status 2 and
    // forgets the room id.
    EXPECT_EQ(ops.back(), "leave r1");
    EXPECT_EQ(views.events.back(), "joined Sala 2");
    EXPECT_TRUE(net->getRoomId().empty());
}

TEST_F(Session, JoinNoticesForTheLocalUserOrAnotherRoomChangeNothing) {
    inRoom({"ana"}, false);
    // Each notice has one reason to be ignored: the first names the local user, the second room r9
    // instead of r1.
    net->onUserJoinedRoom(room(), "ana");
    net->onUserJoinedRoom(room("r9"), "beto");
    EXPECT_EQ(net->getRoomPlayers(), std::vector<std::string>{"ana"});
    EXPECT_TRUE(views.events.empty());
    net->onUserJoinedRoom(room(), "beto");
    EXPECT_EQ(net->getRoomPlayers(), (std::vector<std::string>{"ana", "beto"}));
    EXPECT_EQ(views.events, (std::vector<std::string>{"game joined beto", "room joined beto"}));
}

TEST_F(Session, APlayerLeavingBeforeTheStartIsRemovedAfterItStaysAndIsDumb) {
    for (bool started : {false, true}) {
        SCOPED_TRACE(started);
        // SetUp runs once per test, not per round, so each round resets the session by hand,
        // fetches the instance again and sets its views anew.
        NetState::resetForTests();
        net = NetState::getInstance();
        net->setMoveCheck(nullptr);
        net->setRoomView(&views);
        net->setStatusView(&views);
        inRoom({"ana", "beto"}, started);
        net->onUserLeftRoom(room(), "beto");
        EXPECT_EQ(net->getRoomPlayers().size(), started ? 2u : 1u);
        EXPECT_EQ(net->isPlayerDumb("beto"), started);
        EXPECT_EQ(views.events, (std::vector<std::string>{"game left beto", "room left beto"}));
    }
}

TEST_F(Session, AFailedLockOrStartReportsAnEmptyGameWithStatusTwo) {
    inRoom({"ana", "beto"}, false);
    net->startRoomGame();
    // Starting takes two requests: the lock goes first, and only its success sends start. A
    // failure of either ends in the same empty report.
    EXPECT_EQ(ops, std::vector<std::string>{"lock started=1"});
    net->onLockPropertiesDone(RoomKit::RESOURCE_MOVED);
    EXPECT_EQ(views.events, std::vector<std::string>{"started '' 0 2"});
    net->onLockPropertiesDone(RoomKit::SUCCESS);
    EXPECT_EQ(ops.back(), "start");
    net->onStartGameDone(RoomKit::UNKNOWN_ERROR);
    EXPECT_EQ(views.events.back(), "started '' 0 2");
    net->onStartGameDone(RoomKit::SUCCESS);
    net->onGameStarted("ana", "r1", "beto");
    EXPECT_EQ(views.events.back(), "started 'beto' 2 0");
    EXPECT_TRUE(net->isGameStarted());
}

TEST_F(Session, LeavingUnsubscribesLeavesDeletesAndEmptiesTheRoomFields) {
    inRoom({"ana", "beto"}, true);
    net->leaveRoom(true);
    // All three requests still carry r1, so the id must be cleared only after they are made.
    EXPECT_EQ(ops, (std::vector<std::string>{"unsubscribe r1", "leave r1", "delete r1"}));
    EXPECT_TRUE(net->getRoomId().empty());
    EXPECT_TRUE(net->getRoomPlayers().empty());
    EXPECT_FALSE(net->isGameStarted());
    ops.clear();
    net->leaveRoom(false); // no room: nothing to tell the service
    EXPECT_TRUE(ops.empty());
}

TEST_F(Session, AWrongAnswerGoesOutAsAMoveAndTheTurnWaitsForTheService) {
    inRoom({"ana", "beto"}, true);
    net->throwDice(4);
    net->answerQuestion(37, -1, Common::Color(3), 2, false, false);
    net->sendMove();
    // After the leading 0 come the values recorded by the two calls: die 4, then 2, two unset
    // ones, question 37, colour 3, -1, and 0 for false.
    EXPECT_EQ(ops, std::vector<std::string>{"move 0 4 2 -1 -1 37 3 -1 0"});
    EXPECT_FALSE(net->isLocalTurn());
    // Until the service names the next player the turn belongs to the placeholder !, which is not
    // the local user, so nothing more is recorded or sent.
    EXPECT_EQ(net->getTurnUser(), "!");
    EXPECT_EQ(net->pendingMove(), NetState::EvAnswer());
    // Reported before the service names the next player: dropped.
    net->throwDice(6);
    net->sendMove();
    EXPECT_EQ(ops.size(), 1u);
    EXPECT_EQ(net->pendingMove().dice, -1);
    // The sender's own move comes back with the name of the next player; that name is taken even
    // though the step is skipped.
    net->onMoveCompleted({"ana", "0 4 2 -1 -1 37 3 -1 0", "beto", "r1", ""});
    EXPECT_TRUE(views.steps.empty()); // our own move is not replayed
    EXPECT_EQ(net->getTurnUser(), "beto");
}

TEST_F(Session, ARightAnswerGoesOutAsAnUpdateTheSenderKeepsTheTurnAndIgnoresItsCopy) {
    inRoom({"ana", "beto"}, true);
    net->throwDice(2);
    net->answerQuestion(5, 3, Common::Color(1), 0, true, true);
    net->sendMove();
    EXPECT_EQ(ops, std::vector<std::string>{"update 0 2 0 -1 -1 5 1 3 1"});
    EXPECT_TRUE(net->isLocalTurn());
    net->onUpdatePeersReceived("0 2 0 -1 -1 5 1 3 1", false);
    EXPECT_TRUE(views.steps.empty());
    // The next message carries only what was reported since.
    net->selectPrize(Common::Color(4));
    net->sendMove();
    // The die is -1 again because the send before emptied the pending step; the prize colour 4 is
    // the fourth value.
    EXPECT_EQ(ops.back(), "update 0 -1 -1 -1 4 -1 -1 -1 -1");
    // While a received step is replayed nothing is recorded or sent back.
    net->isReplayingTurn(true);
    net->throwDice(3);
    EXPECT_EQ(net->pendingMove().dice, -1);
    net->sendMove();
    EXPECT_EQ(ops.size(), 2u);
}

TEST_F(Session, TheOtherDeviceReplaysMovesAndUpdatesOfItsRoomOnly) {
    inRoom({"ana", "beto"}, true, "beto");
    net->onUpdatePeersReceived("0 2 0 -1 -1 5 1 3 1", false);
    net->onMoveCompleted({"beto", "0 4 2 -1 -1 37 3 -1 0", "ana", "r1", ""});
    net->onMoveCompleted({"beto", "0 1", "ana", "r9", ""}); // another room
    ASSERT_EQ(views.steps.size(), 2u);
    EXPECT_EQ(views.steps[0], (NetState::EvAnswer{2, 0, -1, -1, 5, 1, 3, 1, ""}));
    EXPECT_EQ(views.steps[1], (NetState::EvAnswer{4, 2, -1, -1, 37, 3, -1, 0, ""}));
    EXPECT_TRUE(net->isLocalTurn());
    // Values set while it is not the local turn are not recorded.
    net->onMoveCompleted({"ana", "", "beto", "r1", "timeout"});
    // The timeout notice above has no move text but still hands the turn to beto, so this throw is
    // not kept.
    net->throwDice(5);
    EXPECT_EQ(net->pendingMove().dice, -1);
}

// The other device may play its first step while this one is still opening the game screen.
TEST_F(Session, StepsThatComeBeforeTheGameScreenWaitForItInOrder) {
    inRoom({"ana", "beto"}, true, "beto");
    net->setStatusView(nullptr);
    net->onUpdatePeersReceived("0 2 0 -1 -1 5 1 3 1", false);
    net->onMoveCompleted({"beto", "0 4 2 -1 -1 37 3 -1 0", "ana", "r1", ""});
    EXPECT_TRUE(views.steps.empty());
    // Held steps are handed over inside this call, in the order they came, without waiting for a
    // frame.
    net->setStatusView(&views);
    ASSERT_EQ(views.steps.size(), 2u);
    EXPECT_EQ(views.steps[0], (NetState::EvAnswer{2, 0, -1, -1, 5, 1, 3, 1, ""}));
    EXPECT_EQ(views.steps[1], (NetState::EvAnswer{4, 2, -1, -1, 37, 3, -1, 0, ""}));
    // Given once: a later view gets nothing again, and a room left drops what was held.
    net->setStatusView(nullptr);
    net->setStatusView(&views);
    EXPECT_EQ(views.steps.size(), 2u);
    net->setStatusView(nullptr);
    net->onMoveCompleted({"ana", "0 1 0 -1 -1 5 1 3 1", "beto", "r1", ""}); // own copy: never held
    net->leaveRoom(false);
    net->setStatusView(&views);
    EXPECT_EQ(views.steps.size(), 2u);
}

TEST(MoveText, EncodesTheEightValuesAndDecodesOnlyWellFormedSteps) {
    // The leading 0 marks the kind; the eight numbers follow in field order and the ninth field, a
    // text, is not sent.
    EXPECT_EQ(NetState::encodeMove(NetState::EvAnswer{4, 2, -1, -1, 37, 3, -1, 0, ""}), "0 4 2 -1 -1 37 3 -1 0");
    EXPECT_EQ(NetState::encodeMove(NetState::EvAnswer{}), "0 -1 -1 -1 -1 -1 -1 -1 -1");
    struct Case {
        const char* text;
        bool ok;
        NetState::EvAnswer step;
    };
    // Values left out stay -1, as in 0 5, and extra spaces do no harm. Refused are an empty text,
    // other kinds, non-numeric values, numbers too big, a die outside 1 to 6 and more than eight
    // values. The last rows hold answers that do not fit: colour 6 where 5 is accepted, a question
    // without a colour, an answer without a question, or a final value of 2 where 0 and 1 are
    // accepted.
    const Case cases[] = {
        {"0 4 2 -1 -1 37 3 -1 0", true, {4, 2, -1, -1, 37, 3, -1, 0, ""}},
        {"0 5", true, {5, -1, -1, -1, -1, -1, -1, -1, ""}},
        {"  0   -1 1 -1 -1 12 5 7 1 ", true, {-1, 1, -1, -1, 12, 5, 7, 1, ""}},
        {"0 -1 -1 2 -1 -1 -1 -1 -1", true, {-1, -1, 2, -1, -1, -1, -1, -1, ""}},
        {"1 4 2", false, {}},
        {"", false, {}},
        {"0 7", false, {}},
        {"0 0", false, {}},
        {"0 x", false, {}},
        {"0 4x", false, {}},
        {"0 99999999999", false, {}},
        {"0 1 2 3 4 5 6 7 8 9", false, {}},
        {"0 -1 -1 6", false, {}},
        {"0 -1 -1 -1 9", false, {}},
        {"0 -1 0 -1 -1 3 6 -1 0", false, {}},
        {"0 -1 0 -1 -1 3 -1 -1 0", false, {}},
        {"0 -1 1 -1 -1 -1 -1 -1 0", false, {}},
        {"0 -1 -2 -1 -1 3 1 -1 0", false, {}},
        {"0 -1 0 -1 -1 3 1 -1 2", false, {}},
    };
    for (const Case& c : cases) {
        NetState::EvAnswer step;
        std::string why;
        EXPECT_EQ(NetState::decodeMove(c.text, step, why), c.ok) << c.text << " " << why;
        if (c.ok) {
            EXPECT_EQ(step, c.step) << c.text;
        }
    }
}

TEST_F(Session, AnImpossibleStepIsRefusedAndReportedNotReplayed) {
    inRoom({"ana", "beto"}, true, "beto");
    net->notifyMove("1 4 2"); // another kind: ignored silently
    net->notifyMove("0 9");
    // This check comes on top of the decoder's rules and can refuse a well-formed step; its reason
    // reaches the view unchanged.
    net->setMoveCheck([](const NetState::EvAnswer& s, std::string& why) {
        if (s.questionId == 99) why = "a question this game has not loaded";
        return why.empty();
    });
    net->notifyMove("0 -1 1 -1 -1 99 2 -1 0");
    net->notifyMove("0 3");
    EXPECT_EQ(views.events, (std::vector<std::string>{"rejected 0 9: a die outside 1-6",
                                                      "rejected 0 -1 1 -1 -1 99 2 -1 0: a question this game has not loaded"}));
    ASSERT_EQ(views.steps.size(), 1u);
    EXPECT_EQ(views.steps[0].dice, 3);
}

TEST_F(Session, RoomStateResultsWaitForTheTwoSecondPollAndNeedAView) {
    inRoom({"ana", "beto"}, true);
    // The result is kept until the next poll: nothing after 1 second, delivered by 2.1 seconds in
    // all.
    net->loadedGame(Net::base64Encode("estado"), NetState::STATUS_OK);
    run(1.0f);
    EXPECT_TRUE(views.events.empty());
    run(1.1f);
    EXPECT_EQ(views.events, std::vector<std::string>{"loaded estado 0"});
    net->savedGame(NetState::STATUS_FAILED);
    // The poll takes the saved result while no view is set, so putting the view back brings
    // nothing.
    net->setStatusView(nullptr);
    run(2.1f);
    net->setStatusView(&views);
    run(2.1f);
    EXPECT_EQ(views.events.size(), 1u); // taken while nobody listened: dropped
    // Text that is not base64 decodes to an empty buffer, still delivered with the status given.
    net->loadedGame("not base64!", NetState::STATUS_OK);
    run(2.1f);
    EXPECT_EQ(views.events.back(), "loaded  0");
}

TEST(SessionUid, SixteenLowercaseHexDigits) {
    const std::string uid = NetState::getUID();
    ASSERT_EQ(uid.size(), 16u);
    for (char c : uid) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << uid;
}
