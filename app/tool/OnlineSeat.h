#pragma once
// One device's seat in an online game, without drawing: the local player's steps are chosen as the
// computer would choose them, the remote player's are replayed from the steps the session received, in
// order. It answers each announcement of the Game with the request a screen would post once its
// animation ended. Used by `brivanta-tool online-play`.
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/EventManager.h"
#include "online/NetState.h"
#include "online/ReplayQueue.h"

class OnlineSeat : public EventManager::EventHandlerIF, public NetState::StatusView {
public:
    OnlineSeat(std::string localUser, uint32_t seed);
    ~OnlineSeat() override;

    // Runs the requests queued so far and, when the remote player's next step is awaited and has
    // arrived, starts its replay. Main loop, once per frame.
    void frame();
    bool isWon() const { return won_; }
    const std::string& winner() const { return winner_; }
    // Why the game cannot go on (a player left, a refused step, a lost connection); empty while it can.
    const std::string& stopped() const { return stopped_; }
    // Seconds each replayed step waited between its arrival and its replay.
    const std::vector<double>& waits() const { return waits_; }
    // When each replay began (steady clock).
    const std::vector<std::chrono::steady_clock::time_point>& replays() const { return replays_; }

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;
    void answered(NetState::EvAnswer answer) override { replay_.push(answer); }
    void leftPlayer(std::string user) override;
    void connectionError(NetState::RequestStatus status) override;
    void rejectedMove(std::string text, std::string reason) override;

private:
    struct Request {
        explicit Request(Common::Event e) : event(e) {}
        Common::Event event;
        unsigned int number = 0;
        Common::Color color = Common::COLOR_GREEN;
        bool withStep = false;
        NetState::EvAnswer step;
    };
    void queue(Common::Event e) { queue_.push_back(Request(e)); }
    void queueColor(Common::Event e, int color);
    void queueAnswer(unsigned int ticks, int index);
    bool isRemote(const char* name) const { return name && localUser_ != name; }
    void replayNext();

    std::string localUser_;
    std::mt19937 rng_;
    std::deque<Request> queue_;
    ReplayQueue replay_;
    bool awaitingRemote_ = false; // the remote player's next step is needed
    bool questionPending_ = false; // the current step's question has not been asked yet
    std::string onTurn_;
    bool won_ = false;
    std::string winner_, stopped_;
    std::vector<double> waits_;
    std::vector<std::chrono::steady_clock::time_point> replays_;
};
