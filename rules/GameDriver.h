#pragma once
// A stand-in for the game screens without drawing: it answers every announcement of a Game with the
// request a screen would post once its animation ended (roll, die shown, move done, an answer after
// some ticks, a category, a star, feedback done, robbery shown). Computer players follow their rules;
// human players follow a policy that tests script. Requests are queued and posted one at a time from
// run(), outside any delivery, as the screens post them from the ends of their animations.
// Used by the simulator, the benchmark, the whole-game tests and the online seat of the tool, whose
// remote player's turns are driven from the steps received (the two hooks below).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "foundation/EventManager.h"
#include "foundation/EventSubscription.h"
#include "online/NetState.h"
#include "questions/QuizManager.h"

class Game;

class GameDriver : public EventManager::EventHandlerIF {
public:
    // How a human player acts. Every member may be replaced; the defaults play at random from `rng`.
    struct HumanPolicy {
        // Ticks to wait and the answer to give; an answer of -1 lets the 30 seconds run out.
        std::function<std::pair<unsigned int, int>(const QuizManager::QuizQuestion&, std::mt19937&)> answer;
        std::function<Common::Color(std::mt19937&)> category;
        std::function<Common::Color(unsigned int colors, std::mt19937&)> lapPrize;
        std::function<Common::Color(unsigned int colors, unsigned int missing, std::mt19937&)> robbery;
    };

    struct Token {
        std::string name;
        bool npc = false;
        float probability = 0.0f;
        unsigned int turn = 0;
    };

    explicit GameDriver(uint32_t humanSeed = 1);
    ~GameDriver() override = default;
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    HumanPolicy& human() { return policy_; }

    // A turn someone else plays: called at each turn start; true keeps the driver from rolling, and
    // the owner queues the roll itself (queueRoll). Null: every turn is rolled here.
    std::function<bool(const std::string& name)> heldTurn;
    // Called when a pin's move is over; true keeps the driver from going on, and the owner queues the
    // end of the move itself (queueMoveDone). Null: every move goes on here.
    std::function<bool()> heldMoveEnd;
    // A roll of a die thrown elsewhere, and the end of a move that goes on with a received step.
    void queueRoll(unsigned int remoteValue);
    void queueMoveDone(const NetState::EvAnswer& step);

    // Starts a new game as the game screen does: the players in order, then the first turn.
    struct Seat {
        std::string name;
        Common::Color color;
        bool npc;
        Common::GameLevel level;
    };
    void startGame(const std::vector<Seat>& seats);

    // Posts queued requests until the game is won, the queue runs dry or maxRequests were posted.
    // Returns true when the game was won.
    bool run(size_t maxRequests = 1000000);
    // Posts at most one queued request; false when none was queued.
    bool step();

    // Forgets queued requests and tokens, before a saved game is loaded into a fresh Game.
    void reset();

    // Called after each announcement has been answered (for checks and saves).
    std::function<void(Common::Event, const EventPayload&)> observer;

    bool isWon() const { return won_; }
    const std::string& winner() const { return winner_; }
    size_t questionsShown() const { return questions_; }
    size_t requestsPosted() const { return posted_; }
    size_t pending() const { return queue_.size(); }
    const std::map<std::string, Token>& tokens() const { return tokens_; }

    void handle(Common::Event event, EventPayload& payload) override;

private:
    struct Request {
        Common::Event event;
        unsigned int index = 0;
        Common::Color color = Common::COLOR_GREEN;
        unsigned int remoteValue = 0; // EVENT_ROLL_REQUEST of a die thrown elsewhere
        bool withStep = false;        // EVENT_MOVE_DONE that goes on with a received step
        NetState::EvAnswer step = {};
    };
    void queue(Common::Event event) { queue_.push_back(Request{event}); }
    void queueColor(Common::Event event, Common::Color color);
    void answerQuestion(const std::string& name, const QuizManager::QuizQuestion& question);
    bool isNpc(const char* name) const;

    HumanPolicy policy_;
    std::mt19937 rng_;
    std::deque<Request> queue_;
    std::map<std::string, Token> tokens_;
    bool won_ = false;
    std::string winner_;
    size_t questions_ = 0;
    size_t posted_ = 0;
    EventSubscription announcements_;
};
