#include "app/tool/OnlineSeat.h"

#include "engine/platform/Log.h"
#include "questions/QuizManager.h"
#include "rules/ComputerPlayer.h"
#include "rules/Game.h"

namespace {
// The replayed answer comes after these ticks: in time, or late (past the star window) as on its device.
constexpr unsigned int LATE_TICK = Game::PRIZE_SECONDS + 1;
constexpr unsigned int IN_TIME_TICK = 4;
} // namespace

OnlineSeat::OnlineSeat(std::string localUser, uint32_t seed)
    : localUser_(std::move(localUser)), rng_(seed), driver_(seed) {
    setPolicies();
    driver_.heldTurn = [this](const std::string& name) {
        onTurn_ = name;
        if (!isRemote(name)) {
            // The turn came back here after the other player left: there is no one to play against.
            if (!leftUser_.empty()) stopped_ = leftUser_ + " left the game";
            NetState::getInstance()->isReplayingTurn(false);
            return false;
        }
        awaitingRemote_ = true;
        return true;
    };
    driver_.heldMoveEnd = [this] {
        if (!remoteOnTurn()) return false;
        if (questionPending_) driver_.queueMoveDone(replay_.current());
        else awaitingRemote_ = true; // the turn goes on with the remote player's next step
        return true;
    };
    driver_.observer = [this](Common::Event event, const EventPayload&) {
        if (event == Common::EVENT_QUESTION_SHOWN && remoteOnTurn()) questionPending_ = false;
        if (event == Common::EVENT_CHOOSE_CATEGORY && remoteOnTurn()) stopped_ = "the remote player's step named no question";
    };
    NetState::getInstance()->setStatusView(this);
    NetState::getInstance()->isReplayingTurn(false);
}

OnlineSeat::~OnlineSeat() {
    if (NetState::getInstance()->getStatusView() == this) NetState::getInstance()->setStatusView(nullptr);
}

// The local player chooses as the computer would; the remote player's choices are those of the step.
void OnlineSeat::setPolicies() {
    GameDriver::HumanPolicy& p = driver_.human();
    p.answer = [this](const QuizManager::QuizQuestion& q, std::mt19937&) -> std::pair<unsigned int, int> {
        if (remoteOnTurn()) {
            const NetState::EvAnswer& step = replay_.current();
            if (step.answer < 0) return {Game::ANSWER_SECONDS, -1};
            return {step.late == 1 ? LATE_TICK : IN_TIME_TICK, step.answer};
        }
        const unsigned int ticks = std::uniform_int_distribution<unsigned int>(1, 31)(rng_);
        if (ticks >= Game::ANSWER_SECONDS) return {Game::ANSWER_SECONDS, -1};
        const bool right = std::uniform_int_distribution<int>(0, 99)(rng_) < 60;
        return {ticks, static_cast<int>(ComputerPlayer::answerIndex(q.getRightAnswer(), q.getAnswerCount(), right))};
    };
    p.category = [this](std::mt19937&) {
        return static_cast<Common::Color>(std::uniform_int_distribution<int>(0, 5)(rng_));
    };
    p.lapPrize = [this](unsigned int colors, std::mt19937&) {
        if (!remoteOnTurn()) return ComputerPlayer::chooseLapPrize(colors);
        const int c = replay_.current().prizeColor;
        if (c < 0) stopped_ = "the remote player's step chose no lap star";
        return static_cast<Common::Color>(c < 0 ? 0 : c);
    };
    p.robbery = [this](unsigned int colors, unsigned int missing, std::mt19937&) {
        if (!remoteOnTurn()) return ComputerPlayer::chooseRobbery(colors, missing);
        const int c = replay_.current().robColor;
        if (c < 0) stopped_ = "the remote player's step robbed no star";
        return static_cast<Common::Color>(c < 0 ? 0 : c);
    };
}

void OnlineSeat::leftPlayer(std::string user) {
    if (isWon() || user == localUser_) return;
    // Steps sent before leaving (the winning one, say) may still wait here to be replayed: the game
    // stops only when the seat needs one more of them, or when the turn comes back here.
    leftUser_ = user;
    stopIfLeft();
}

void OnlineSeat::connectionError(NetState::RequestStatus status) {
    if (status != NetState::STATUS_OK && !NetState::getInstance()->isRecovering() && !isWon())
        stopped_ = "the connection to the server was lost";
}

void OnlineSeat::rejectedMove(std::string text, std::string reason) {
    stopped_ = "the copies of the game disagree: \"" + text + "\" (" + reason + ")";
}

void OnlineSeat::passedTurn(std::string user, std::string reason) {
    if (isWon()) return;
    if (reason == "left") return leftPlayer(user); // the steps sent before leaving are still replayed
    stopped_ = "the turn of " + user + " was passed (" + reason + ")";
}

void OnlineSeat::stopIfLeft() {
    if (!leftUser_.empty() && awaitingRemote_ && replay_.empty() && driver_.pending() == 0 && !isWon())
        stopped_ = leftUser_ + " left the game";
}

void OnlineSeat::replayNext() {
    if (!replay_.take()) return;
    awaitingRemote_ = false;
    questionPending_ = true;
    waits_.push_back(replay_.currentWait());
    replays_.push_back(std::chrono::steady_clock::now());
    const NetState::EvAnswer& s = replay_.current();
    if (s.dice > 0) driver_.queueRoll(static_cast<unsigned int>(s.dice));
    else driver_.queueMoveDone(s);
}

void OnlineSeat::frame() {
    if (awaitingRemote_ && driver_.pending() == 0) replayNext();
    while (!isWon() && stopped_.empty() && driver_.step())
        if (awaitingRemote_ && driver_.pending() == 0) replayNext();
    if (stopped_.empty()) stopIfLeft();
}
