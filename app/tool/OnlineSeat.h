#pragma once
// One device's seat in an online game, without drawing. The game driver answers each announcement of
// the Game as a screen would; the local player's steps are chosen as the computer would choose them,
// and the remote player's turns are held back from the driver and replayed from the steps the session
// received, in order. Used by `brivanta-tool online-play`.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "online/NetState.h"
#include "online/ReplayQueue.h"
#include "rules/GameDriver.h"

class OnlineSeat : public NetState::StatusView {
public:
    OnlineSeat(std::string localUser, uint32_t seed);
    ~OnlineSeat() override;

    // Runs the requests queued so far and, when the remote player's next step is awaited and has
    // arrived, starts its replay. Main loop, once per frame.
    void frame();
    bool isWon() const { return driver_.isWon(); }
    const std::string& winner() const { return driver_.winner(); }
    // Why the game cannot go on (a player left, a refused step, a lost connection); empty while it can.
    const std::string& stopped() const { return stopped_; }
    // Seconds each replayed step waited between its arrival and its replay.
    const std::vector<double>& waits() const { return waits_; }
    // When each replay began (steady clock).
    const std::vector<std::chrono::steady_clock::time_point>& replays() const { return replays_; }

    void answered(NetState::EvAnswer answer) override { replay_.push(answer); }
    void leftPlayer(std::string user) override;
    void connectionError(NetState::RequestStatus status) override;
    void rejectedMove(std::string text, std::string reason) override;
    void passedTurn(std::string user, std::string reason) override;

private:
    bool isRemote(const std::string& name) const { return !name.empty() && localUser_ != name; }
    bool remoteOnTurn() const { return isRemote(onTurn_); }
    void replayNext();
    void setPolicies();
    // Stops the game once the player who left is needed for a step that never came.
    void stopIfLeft();

    std::string localUser_;
    std::mt19937 rng_;
    GameDriver driver_;
    ReplayQueue replay_;
    bool awaitingRemote_ = false;  // the remote player's next step is needed
    bool questionPending_ = false; // the current step's question has not been asked yet
    std::string onTurn_;
    std::string stopped_;
    std::string leftUser_; // the remote player who left the room, once told
    std::vector<double> waits_;
    std::vector<std::chrono::steady_clock::time_point> replays_;
};
