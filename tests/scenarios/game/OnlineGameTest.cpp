// An online game on the game screen, played by keys, against a remote player whose steps the test
// delivers as the room service would. The room kit is a fake that records what this device sends.
#include <memory>

#include "engine/core/KeyEvent.h"
#include "online/FakeRoomClient.h"
#include "online/NetState.h"
#include "rules/GamePayload.h"
#include "rules/GameSaves.h"
#include "scenarios/game/GameFixture.h"
#include "screens/game/OnlineTurns.h"

namespace {

constexpr const char* ROOM = "r1";

class OnlineGameScreen : public GameScreenTest {
public:
    std::vector<std::string> kit; // what this device asked of the room service, in order
    int answerGiven = -2; // the index of the last EVENT_ANSWER_GIVEN
    struct AnswerSpy : EventManager::EventHandlerIF {
        int* out = nullptr;
        void handle(Common::Event, EventPayload& p) override {
            if (const auto* i = Payload::find(p, Payload::INDEX)) *out = static_cast<int>(*i);
        }
    } answerSpy;

    NetState* net() const { return NetState::getInstance(); }
    OnlineTurns* online() const { return scene->getOnlineTurns(); }

    // A started room of two, in this order, with `first` on turn; this device plays as `local`.
    void startRoom(const std::vector<std::string>& players, const std::string& local) {
        NetState::setClientFactory([this] { return std::make_unique<FakeRoomClient>(&kit); });
        net()->connect(local);
        net()->onConnectDone(RoomKit::SUCCESS);
        net()->joinRoom("state-1");
        RoomKit::RoomData room{ROOM, players[0], "Sala", 2};
        net()->onJoinRoomDone(room, RoomKit::SUCCESS);
        net()->onSubscribeRoomDone(room, RoomKit::SUCCESS);
        RoomKit::LiveRoomInfo info;
        info.result = RoomKit::SUCCESS;
        info.room = room;
        info.users = players;
        net()->onGetLiveRoomInfoDone(info);
        net()->onGameStarted(players[0], ROOM, players[0]);
        kit.clear();
        // The game as the online menu sets it up: one human per room player, colour i for the i-th.
        GameSetup::isGameOnline = true;
        std::vector<GameSetup::PlayerSetting> seats;
        for (size_t i = 0; i < players.size(); ++i)
            seats.push_back({players[i], false, Common::GAME_LEVEL_ASTUTO, static_cast<Common::Color>(i)});
        startMulti(seats);
        ASSERT_TRUE(online());
        answerSpy.out = &answerGiven;
        EventManager::getInstance()->addHandler(Common::EVENT_ANSWER_GIVEN, &answerSpy);
    }
    void TearDown() override {
        EventManager::getInstance()->removeHandler(Common::EVENT_ANSWER_GIVEN, &answerSpy);
        scene = nullptr;
        Director::getInstance()->reset();
        NetState::setClientFactory(nullptr);
        NetState::resetForTests();
        GameScreenTest::TearDown();
    }

    // A step of the remote player, as a move (the turn passes to `next`) or as a room update.
    void remoteMove(const std::string& text, const std::string& sender = "Beto", const std::string& next = "Ana") {
        RoomKit::MoveEvent m;
        m.sender = sender;
        m.moveData = text;
        m.nextTurn = next;
        m.roomId = ROOM;
        net()->onMoveCompleted(m);
    }
    void remoteUpdate(const std::string& text) { net()->onUpdatePeersReceived(text, false); }

    // The n-th loaded question of a colour (base database, priority -1).
    static const QuizManager::QuizQuestion& question(Common::Color c, size_t n = 0) {
        const auto& list = QuizManager::getInstance()->unreadStore().at(c).at(-1);
        return *list.at(n);
    }
    static std::string step(int dice, int answer, const QuizManager::QuizQuestion& q, int late = 0, int rob = -1,
                            int prize = -1) {
        NetState::EvAnswer s;
        s.dice = dice;
        s.answer = answer;
        s.robColor = rob;
        s.prizeColor = prize;
        s.questionId = q.getQuestionId();
        s.color = q.getColor();
        s.questionPrio = q.getQuestionPrio();
        s.late = late;
        return NetState::encodeMove(s);
    }
    static int wrongAnswer(const QuizManager::QuizQuestion& q) {
        return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount());
    }
    bool runUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }
    bool runUntilEvent(Common::Event e, const std::string& name, float seconds) {
        const size_t from = events->log.size();
        return runUntil([&] {
            for (size_t i = from; i < events->log.size(); ++i)
                if (events->log[i].event == e && (name.empty() || events->log[i].name == name)) return true;
            return false;
        }, seconds);
    }
    size_t sentSteps() const {
        size_t n = 0;
        for (const auto& line : kit) n += line.rfind("move ", 0) == 0 || line.rfind("update ", 0) == 0;
        return n;
    }
    // Seconds between the last postings of two events (virtual clock).
    double secondsFromLast(Common::Event from, Common::Event to) const {
        const auto a = events->frames(from), b = events->frames(to);
        if (a.empty() || b.empty()) return -1;
        return static_cast<double>(b.back() - a.back()) / 60.0;
    }
    // The local player on a grey square picks the third category by key.
    bool runUntilQuestion(const std::string& name, float seconds) {
        const size_t from = events->log.size();
        return runUntil([&] {
            if (quiz() && quiz()->isSelectingCategory()) press(GameKey::Digit, 3);
            for (size_t i = from; i < events->log.size(); ++i)
                if (events->log[i].event == Common::EVENT_QUESTION_SHOWN && events->log[i].name == name) return true;
            return false;
        }, seconds);
    }
    // A key pressed and released.
    void key(int k) {
        keyDown(k);
        KeyEvent up;
        up.key = k;
        Director::getInstance()->keyUp(up);
    }
    bool kitDid(const std::string& line) const { return std::find(kit.begin(), kit.end(), line) != kit.end(); }
};

} // namespace

TEST_F(OnlineGameScreen, TheRemoteTurnIsAwaitedVisiblyThenReplayedOnScreenWithoutTakingLocalInput) {
    startRoom({"Beto", "Ana"}, "Ana");
    tick(2);
    ASSERT_TRUE(online()->isWaiting());
    EXPECT_EQ(online()->waitingText(), "Esperando la jugada de Beto...");
    key(Key::SPACE); // not this player's turn: the board does not roll
    tick(30);
    EXPECT_EQ(events->count(Common::EVENT_DICE_ROLLED), 0u);

    const QuizManager::QuizQuestion& q = question(Common::COLOR_BLUE, 1);
    const int answer = wrongAnswer(q);
    key('p'); // paused, the step that arrives waits
    remoteMove(step(3, answer, q));
    tick(30);
    EXPECT_EQ(events->count(Common::EVENT_DICE_ROLLED), 0u);
    EXPECT_EQ(online()->queued(), 1u);
    key('p');
    tick(1);
    EXPECT_FALSE(online()->isWaiting());
    ASSERT_EQ(events->count(Common::EVENT_DICE_ROLLED), 1u);
    EXPECT_EQ(board()->getGame().getDice().getValue(), 3u);
    ASSERT_TRUE(runUntilEvent(Common::EVENT_QUESTION_SHOWN, "Beto", 10));
    EXPECT_EQ(events->log.back().detail, q.getQuestion());
    ASSERT_TRUE(quiz());
    EXPECT_EQ(quiz()->getAnswersMenu(), nullptr); // shown as the computer's: no answer buttons
    key('1'); // the local player's keys give no answer for the remote one
    key('2');
    ASSERT_TRUE(runUntilEvent(Common::EVENT_ANSWER_GIVEN, "", 10));
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), 1u);
    EXPECT_NEAR(secondsFromLast(Common::EVENT_QUESTION_SHOWN, Common::EVENT_ANSWER_GIVEN), 4.0, 0.05)
        << "an answer given in time is replayed after the fourth tick";
    EXPECT_EQ(answerGiven, answer);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_WRONG), 1u);
    ASSERT_TRUE(runUntilEvent(Common::EVENT_TURN_STARTED, "Ana", 15));
    EXPECT_EQ(sentSteps(), 0u) << "a replayed step is never sent back";
    EXPECT_FALSE(online()->isWaiting());
    EXPECT_FALSE(net()->isReplayingTurn());
    key(Key::SPACE); // now it is
    tick(1);
    ASSERT_EQ(events->count(Common::EVENT_DICE_ROLLED), 2u);
    EXPECT_EQ(board()->getGame().getCurrentPlayer(), "Ana");
}

TEST_F(OnlineGameScreen, ARightRemoteAnswerGoesOnWithTheNextStepAndALateOneFallsAfterTheStarWindow) {
    startRoom({"Beto", "Ana"}, "Ana");
    tick(2);
    const QuizManager::QuizQuestion& first = question(Common::COLOR_GREEN, 0);
    const QuizManager::QuizQuestion& second = question(Common::COLOR_PINK, 0);
    // A right answer travels as a room update and the turn stays; the next step carries no roll.
    remoteUpdate(step(2, static_cast<int>(first.getRightAnswer()), first, 1));
    ASSERT_TRUE(runUntilEvent(Common::EVENT_QUESTION_SHOWN, "Beto", 10));
    ASSERT_TRUE(runUntilEvent(Common::EVENT_ANSWER_GIVEN, "", 30));
    EXPECT_NEAR(secondsFromLast(Common::EVENT_QUESTION_SHOWN, Common::EVENT_ANSWER_GIVEN), 18.0, 0.05)
        << "a late answer is replayed after the eighteenth tick";
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_RIGHT), 1u);
    EXPECT_EQ(events->count(Common::EVENT_PRIZE_WON), 0u);
    // The bonus move ends waiting for the rest of the turn.
    ASSERT_TRUE(runUntil([&] { return online()->isWaiting(); }, 15));
    EXPECT_EQ(events->frames(Common::EVENT_PIN_MOVED).size(), 2u);
    EXPECT_EQ(events->log.back().event, Common::EVENT_PIN_MOVED);
    remoteMove(step(-1, wrongAnswer(second), second));
    ASSERT_TRUE(runUntilEvent(Common::EVENT_QUESTION_SHOWN, "Beto", 5));
    EXPECT_EQ(events->log.back().detail, second.getQuestion());
    ASSERT_TRUE(runUntilEvent(Common::EVENT_TURN_STARTED, "Ana", 20));
    const Player& beto = *board()->getGame().getPlayers()[0];
    EXPECT_EQ(beto.getPin().getPosition(), (Board::getStartPosition() + 2 + Game::BONUS_MOVE_SQUARES) % Board::SQUARE_COUNT);
}

TEST_F(OnlineGameScreen, TheLocalTurnPlayedByKeysSendsEachStepInTheMessageFormat) {
    startRoom({"Ana", "Beto"}, "Ana");
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>(q.getRightAnswer()); };
    useKeys = true;
    std::vector<std::string> expected;
    const QuizManager::QuizQuestion* asked = nullptr;
    // Right first (an update, the turn stays), then wrong (a move, the turn passes).
    for (int round = 0; round < 2; ++round) {
        if (round == 0) key(Key::SPACE);
        ASSERT_TRUE(runUntilQuestion("Ana", 20));
        asked = board()->getGame().getQuestion();
        ASSERT_TRUE(asked);
        const int index = round == 0 ? static_cast<int>(asked->getRightAnswer()) : wrongAnswer(*asked);
        NetState::EvAnswer s;
        s.dice = round == 0 ? static_cast<int>(board()->getGame().getDice().getValue()) : -1;
        s.answer = index;
        s.questionId = asked->getQuestionId();
        s.color = asked->getColor();
        s.questionPrio = asked->getQuestionPrio();
        s.late = 0;
        expected.push_back((round == 0 ? "update " : "move ") + NetState::encodeMove(s));
        tick(60);
        press(GameKey::Digit, index + 1);
    }
    ASSERT_TRUE(runUntilEvent(Common::EVENT_TURN_STARTED, "Beto", 20));
    std::vector<std::string> sent;
    for (const auto& line : kit)
        if (line.rfind("move ", 0) == 0 || line.rfind("update ", 0) == 0) sent.push_back(line);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(net()->getTurnUser(), "!"); // until the service names the next player
    tick(2);
    EXPECT_TRUE(online()->isWaiting());
}

// Every way an online game ends early: a message, the room left at once (the other player is told),
// the game frozen underneath, and the menu after the message's time or at a key.
TEST_F(OnlineGameScreen, AGameThatCannotGoOnSaysWhyLeavesTheRoomAndReturnsToTheMenu) {
    struct Case {
        const char* what;
        std::function<void(OnlineGameScreen&)> happen;
        std::string text;
        bool byKey;
    };
    const Case cases[] = {
        {"the other player left",
         [](OnlineGameScreen& t) { t.net()->onUserLeftRoom({ROOM, "Beto", "Sala", 2}, "Beto"); },
         "Beto abandonó la partida.", false},
        {"a step naming a question this game lacks", [](OnlineGameScreen& t) { t.remoteMove("0 3 0 -1 -1 999 2 -1 0"); },
         OnlineTurns::DESYNC_TEXT, true},
        {"a malformed step", [](OnlineGameScreen& t) { t.remoteMove("0 7 0"); }, OnlineTurns::DESYNC_TEXT, false},
        {"a turn that opens without a roll",
         [](OnlineGameScreen& t) { t.remoteMove(step(-1, 0, question(Common::COLOR_GREEN))); }, OnlineTurns::DESYNC_TEXT,
         false},
        {"the connection lost for good", [](OnlineGameScreen& t) { t.net()->onConnectDone(RoomKit::CONNECTION_ERROR); },
         OnlineTurns::LOST_TEXT, true},
        {"the other player ran out of time",
         [](OnlineGameScreen& t) {
             RoomKit::MoveEvent m{"Beto", "", "Ana", ROOM, "timeout"};
             t.net()->onMoveCompleted(m);
         },
         "Beto no jugó a tiempo.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshWorld();
        kit.clear();
        bool menuShown = false;
        SceneManager::registerScreen(Common::SCENE_MAIN_MENU, [&menuShown] {
            menuShown = true;
            return RefPtr<Scene>(Scene::create());
        });
        startRoom({"Beto", "Ana"}, "Ana");
        tick(2);
        c.happen(*this);
        tick(1);
        ASSERT_TRUE(online()->hasEnded());
        EXPECT_EQ(online()->endText(), c.text);
        EXPECT_TRUE(kitDid(std::string("leave ") + ROOM));
        EXPECT_FALSE(online()->isWaiting());
        remoteMove(step(3, 0, question(Common::COLOR_GREEN))); // nothing more is replayed
        if (c.byKey) {
            key(Key::ENTER);
        } else {
            tick(static_cast<int>(OnlineTurns::END_SECONDS * 60) - 10);
            EXPECT_FALSE(menuShown) << "the message stays for its time";
        }
        EXPECT_TRUE(runUntil([&] { return menuShown; }, 3));
        EXPECT_EQ(events->count(Common::EVENT_DICE_ROLLED), 0u);
        EXPECT_EQ(sentSteps(), 0u);
        scene = nullptr;
        Director::getInstance()->reset();
        NetState::resetForTests();
    }
}

TEST_F(OnlineGameScreen, StepsSentBeforeTheOtherPlayerLeftAreReplayedBeforeTheGameEnds) {
    startRoom({"Beto", "Ana"}, "Ana");
    tick(2);
    const QuizManager::QuizQuestion& q = question(Common::COLOR_GREEN, 2);
    remoteMove(step(4, wrongAnswer(q), q));
    net()->onUserLeftRoom({ROOM, "Beto", "Sala", 2}, "Beto"); // gone at once after its last step
    tick(1);
    EXPECT_FALSE(online()->hasEnded());
    ASSERT_TRUE(runUntilEvent(Common::EVENT_ANSWER_WRONG, "", 20)); // the step, replayed to its end
    EXPECT_FALSE(online()->hasEnded());
    // The turn comes back to this player, with nobody left to play against.
    ASSERT_TRUE(runUntil([&] { return online()->hasEnded(); }, 10));
    EXPECT_EQ(online()->endText(), "Beto abandonó la partida.");
    EXPECT_EQ(board()->getGame().getPlayers()[0]->getPin().getPosition(),
              (Board::getStartPosition() + 4) % Board::SQUARE_COUNT);
}

TEST_F(OnlineGameScreen, LeavingFromThePauseMenuLeavesTheRoomSoTheOtherPlayerIsTold) {
    SceneManager::registerScreen(Common::SCENE_MAIN_MENU, [] { return RefPtr<Scene>(Scene::create()); });
    startRoom({"Ana", "Beto"}, "Ana");
    tick(2);
    key(Key::ESCAPE); // the leave confirmation
    tick(1);
    key(Key::RIGHT);
    key(Key::ENTER);
    ASSERT_TRUE(runUntil([&] { return Director::getInstance()->getRunningScene() != scene.get(); }, 3));
    scene = nullptr;
    tick(2); // the game screen is gone
    EXPECT_TRUE(kitDid(std::string("unsubscribe ") + ROOM));
    EXPECT_TRUE(kitDid(std::string("leave ") + ROOM));
    EXPECT_EQ(net()->getStatusView(), nullptr);
    EXPECT_TRUE(net()->getRoomId().empty());
}

// The remote player's stars, on the quiz view as the computer's: the chosen one is posted, and a star
// the engine did not offer ends the game instead.
TEST_F(OnlineGameScreen, ReplayedStarChoicesPostTheRemoteColourOrEndTheGame) {
    struct Case {
        bool robbery;
        unsigned int offered;
        int chosen;
        bool fits;
    };
    const Case cases[] = {{false, 0b101010, 3, true}, {false, 0b101010, 2, false}, {true, 0b000111, 1, true},
                          {true, 0b000111, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.robbery ? "robbery" : "lap star") + " of colour " + std::to_string(c.chosen));
        freshWorld();
        startRoom({"Beto", "Ana"}, "Ana");
        tick(2);
        const QuizManager::QuizQuestion& q = question(Common::COLOR_GREEN);
        remoteMove(step(2, 0, q, 0, c.robbery ? c.chosen : -1, c.robbery ? -1 : c.chosen));
        tick(1); // the step is being replayed
        ASSERT_TRUE(online()->isReplaying());
        struct Choice : EventManager::EventHandlerIF {
            std::vector<int> colors;
            void handle(Common::Event, EventPayload& p) override {
                if (const auto* color = Payload::find(p, Payload::COLOR)) colors.push_back(*color);
            }
        } choice;
        const Common::Event event = c.robbery ? Common::EVENT_ROBBERY_CHOSEN : Common::EVENT_LAP_PRIZE_CHOSEN;
        EventManager::getInstance()->addHandler(event, &choice);
        RefPtr<QuizLayer> panel = QuizLayer::create();
        scene->addChild(panel, 5);
        const bool fits = c.robbery ? online()->replayRobbery(*panel, c.offered, 0) : online()->replayLapStar(*panel, c.offered);
        tick(150);
        EventManager::getInstance()->removeHandler(event, &choice);
        panel->detach();
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(online()->hasEnded(), !c.fits);
        if (c.fits) EXPECT_EQ(choice.colors, std::vector<int>{c.chosen});
        else EXPECT_TRUE(choice.colors.empty());
        scene = nullptr;
        Director::getInstance()->reset();
        NetState::resetForTests();
    }
}

// An online game is never saved, so its end must not throw away the offline game of several players
// kept in the same slot.
TEST_F(OnlineGameScreen, TheEndOfAnOnlineGameKeepsTheSavedOfflineGame) {
    Common::ByteBuffer kept;
    kept.write(42u);
    ASSERT_TRUE(GameSaves::getInstance()->setSave(true, &kept));
    startRoom({"Ana", "Beto"}, "Ana");
    tick(2);
    unsigned int zero = 0;
    bool one = true;
    std::map<std::string, const void*> won = {{"name", "Ana"}, {"stolenCount", &zero}, {"answerCount", &zero},
                                              {"wonCount", &zero}, {"isPlayerOne", &one}};
    EventManager::getInstance()->notify(Common::EVENT_GAME_WON, won);
    tick(2);
    EXPECT_TRUE(board()->isGameOver());
    EXPECT_TRUE(GameSaves::getInstance()->isSaveAvailable(true));
    net()->onUserLeftRoom({ROOM, "Beto", "Sala", 2}, "Beto"); // after the end: no message
    tick(1);
    EXPECT_FALSE(online()->hasEnded());
}
