#include "app/tool/OnlineSeat.h"

#include "engine/platform/Log.h"
#include "questions/QuizManager.h"
#include "rules/ComputerPlayer.h"

namespace {
constexpr Common::Event ANNOUNCEMENTS[] = {
    Common::EVENT_PIN_MOVED,       Common::EVENT_TURN_STARTED,   Common::EVENT_GAME_WON,
    Common::EVENT_ANSWER_RIGHT,    Common::EVENT_ANSWER_WRONG,   Common::EVENT_QUESTION_SHOWN,
    Common::EVENT_CHOOSE_CATEGORY, Common::EVENT_ANSWER_TIMEOUT, Common::EVENT_DICE_ROLLED,
    Common::EVENT_PRIZE_WON,       Common::EVENT_CHOOSE_LAP_PRIZE, Common::EVENT_LAP_PRIZE_WON,
    Common::EVENT_CHOOSE_ROBBERY,  Common::EVENT_PRIZE_ROBBED,
};
constexpr unsigned int ANSWER_SECONDS = 30;
constexpr unsigned int LATE_TICK = 15;
constexpr unsigned int IN_TIME_TICK = 4;

template <typename T>
T valueOr(const std::map<std::string, const void*>& payload, const char* key, T def) {
    auto it = payload.find(key);
    return it == payload.end() || !it->second ? def : *static_cast<const T*>(it->second);
}
const char* nameOf(const std::map<std::string, const void*>& payload) {
    auto it = payload.find("name");
    return it == payload.end() || !it->second ? "" : static_cast<const char*>(it->second);
}
} // namespace

OnlineSeat::OnlineSeat(std::string localUser, uint32_t seed) : localUser_(std::move(localUser)), rng_(seed) {
    for (Common::Event e : ANNOUNCEMENTS) EventManager::getInstance()->addHandler(e, this);
    NetState::getInstance()->setStatusView(this);
    NetState::getInstance()->isReplayingTurn(false);
}

OnlineSeat::~OnlineSeat() {
    for (Common::Event e : ANNOUNCEMENTS) EventManager::getInstance()->removeHandler(e, this);
    if (NetState::getInstance()->getStatusView() == this) NetState::getInstance()->setStatusView(nullptr);
}

void OnlineSeat::leftPlayer(std::string user) {
    if (!won_) stopped_ = user + " left the game";
}

void OnlineSeat::connectionError(NetState::RequestStatus status) {
    if (status != NetState::STATUS_OK && !NetState::getInstance()->isRecovering() && !won_)
        stopped_ = "the connection to the server was lost";
}

void OnlineSeat::rejectedMove(std::string text, std::string reason) {
    stopped_ = "the copies of the game disagree: \"" + text + "\" (" + reason + ")";
}

void OnlineSeat::queueColor(Common::Event e, int color) {
    Request r(e);
    r.color = static_cast<Common::Color>(color);
    queue_.push_back(r);
}

void OnlineSeat::queueAnswer(unsigned int ticks, int index) {
    for (unsigned int t = 0; t < ticks && t < ANSWER_SECONDS; ++t) queue(Common::EVENT_TIMER_TICK);
    if (index < 0) return;
    Request r(Common::EVENT_ANSWER_GIVEN);
    r.number = static_cast<unsigned int>(index);
    queue_.push_back(r);
}

void OnlineSeat::replayNext() {
    if (!replay_.take()) return;
    awaitingRemote_ = false;
    questionPending_ = true;
    waits_.push_back(replay_.currentWait());
    replays_.push_back(std::chrono::steady_clock::now());
    const NetState::EvAnswer& s = replay_.current();
    Request r(s.dice > 0 ? Common::EVENT_ROLL_REQUEST : Common::EVENT_MOVE_DONE);
    r.number = s.dice > 0 ? static_cast<unsigned int>(s.dice) : 0;
    r.withStep = s.dice <= 0;
    r.step = s;
    queue_.push_back(r);
}

void OnlineSeat::frame() {
    if (awaitingRemote_ && queue_.empty()) replayNext();
    while (!queue_.empty() && !won_ && stopped_.empty()) {
        Request r = queue_.front();
        queue_.pop_front();
        unsigned int number = r.number;
        Common::Color color = r.color;
        NetState::EvAnswer step = r.step;
        std::map<std::string, const void*> payload;
        if (r.event == Common::EVENT_ANSWER_GIVEN) payload["index"] = &number;
        if (r.event == Common::EVENT_ROLL_REQUEST && number > 0) payload["remoteValue"] = &number;
        if (r.event == Common::EVENT_MOVE_DONE && r.withStep) payload["answerEvent"] = &step;
        if (r.event == Common::EVENT_CATEGORY_CHOSEN || r.event == Common::EVENT_LAP_PRIZE_CHOSEN ||
            r.event == Common::EVENT_ROBBERY_CHOSEN)
            payload["color"] = &color;
        EventManager::getInstance()->notify(r.event, payload);
        if (awaitingRemote_ && queue_.empty()) replayNext();
    }
}

void OnlineSeat::handle(Common::Event event, std::map<std::string, const void*>& payload) {
    const char* name = nameOf(payload);
    const bool remote = isRemote(name);
    const NetState::EvAnswer& step = replay_.current();
    switch (event) {
    case Common::EVENT_TURN_STARTED:
        onTurn_ = name;
        if (remote) {
            awaitingRemote_ = true;
        } else {
            NetState::getInstance()->isReplayingTurn(false);
            queue(Common::EVENT_ROLL_REQUEST);
        }
        break;
    case Common::EVENT_DICE_ROLLED: queue(Common::EVENT_DICE_SHOWN); break;
    case Common::EVENT_PIN_MOVED:
        if (!isRemote(onTurn_.c_str())) {
            queue(Common::EVENT_MOVE_DONE);
        } else if (questionPending_) {
            Request r(Common::EVENT_MOVE_DONE);
            r.withStep = true;
            r.step = step;
            queue_.push_back(r);
        } else {
            awaitingRemote_ = true; // the turn goes on with the remote player's next step
        }
        break;
    case Common::EVENT_QUESTION_SHOWN: {
        auto it = payload.find("question");
        if (it == payload.end() || !it->second) break;
        const auto& q = *static_cast<const QuizManager::QuizQuestion*>(it->second);
        if (remote) {
            questionPending_ = false;
            if (step.answer < 0) queueAnswer(ANSWER_SECONDS, -1);
            else queueAnswer(step.late == 1 ? LATE_TICK : IN_TIME_TICK, step.answer);
        } else {
            const unsigned int ticks = std::uniform_int_distribution<unsigned int>(1, 31)(rng_);
            const bool right = std::uniform_int_distribution<int>(0, 99)(rng_) < 60;
            queueAnswer(ticks, ticks >= ANSWER_SECONDS ? -1
                                                       : static_cast<int>(ComputerPlayer::answerIndex(
                                                             q.getRightAnswer(), q.getAnswerCount(), right)));
        }
        break;
    }
    case Common::EVENT_CHOOSE_CATEGORY:
        if (remote) stopped_ = "the remote player's step named no question";
        else queueColor(Common::EVENT_CATEGORY_CHOSEN, std::uniform_int_distribution<int>(0, 5)(rng_));
        break;
    case Common::EVENT_ANSWER_RIGHT:
    case Common::EVENT_ANSWER_WRONG:
    case Common::EVENT_ANSWER_TIMEOUT:
    case Common::EVENT_PRIZE_WON: queue(Common::EVENT_FEEDBACK_DONE); break;
    case Common::EVENT_CHOOSE_LAP_PRIZE: {
        const unsigned int colors = valueOr(payload, "colors", 0u);
        if (remote && step.prizeColor < 0) stopped_ = "the remote player's step chose no lap star";
        else queueColor(Common::EVENT_LAP_PRIZE_CHOSEN, remote ? step.prizeColor : ComputerPlayer::chooseLapPrize(colors));
        break;
    }
    case Common::EVENT_LAP_PRIZE_WON: queue(Common::EVENT_LAP_PRIZE_SHOWN); break;
    case Common::EVENT_CHOOSE_ROBBERY: {
        const unsigned int colors = valueOr(payload, "colors", 0u);
        const unsigned int missing = valueOr(payload, "missingColors", 0u);
        if (remote && step.robColor < 0) stopped_ = "the remote player's step robbed no star";
        else
            queueColor(Common::EVENT_ROBBERY_CHOSEN,
                       remote ? step.robColor : ComputerPlayer::chooseRobbery(colors, missing));
        break;
    }
    case Common::EVENT_PRIZE_ROBBED: queue(Common::EVENT_ROBBERY_SHOWN); break;
    case Common::EVENT_GAME_WON:
        won_ = true;
        winner_ = name;
        queue_.clear();
        break;
    default: break;
    }
}
