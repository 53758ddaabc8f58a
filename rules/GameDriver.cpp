/*
 * Plays the screens' side of a game without drawing anything. Announcements reach handle(), which
 * puts the matching requests at the back of one queue; step() takes the front request and posts
 * it, and the engine's next announcements refill the queue, so run() keeps going until a win, an
 * empty queue or its limit. Whether a seat is played by ComputerPlayer or by the replaceable
 * policy is looked up by name in tokens_, which EVENT_PLAYER_ADDED fills, so players must be
 * announced before their first decision; an unknown name counts as human.
 */
#include "rules/GameDriver.h"

#include "rules/ComputerPlayer.h"
#include "rules/GamePayload.h"

namespace {
// The events this driver subscribes to: a new case in handle() needs its event here as well.
// EVENT_VC_CHANGED, EVENT_PRIZE_RESTORED and EVENT_CLOSE_QUIZ get no reply and are listed so that
// the observer sees them.
constexpr Common::Event ANNOUNCEMENTS[] = {
    Common::EVENT_VC_CHANGED,      Common::EVENT_PRIZE_RESTORED,   Common::EVENT_PLAYER_ADDED,
    Common::EVENT_PIN_MOVED,       Common::EVENT_TURN_STARTED,     Common::EVENT_GAME_WON,
    Common::EVENT_ANSWER_RIGHT,    Common::EVENT_ANSWER_WRONG,     Common::EVENT_QUESTION_SHOWN,
    Common::EVENT_CHOOSE_CATEGORY, Common::EVENT_CLOSE_QUIZ,       Common::EVENT_ANSWER_TIMEOUT,
    Common::EVENT_DICE_ROLLED,     Common::EVENT_PRIZE_WON,        Common::EVENT_CHOOSE_LAP_PRIZE,
    Common::EVENT_LAP_PRIZE_WON,   Common::EVENT_CHOOSE_ROBBERY,   Common::EVENT_PRIZE_ROBBED,
};

// The computer answers after the fourth tick of the clock.
constexpr unsigned int NPC_ANSWER_TICK = 4;

// Bit c of the mask stands for colour c, and each offered colour is equally likely: 37 (binary
// 100101) offers 0, 2 and 5.
unsigned int randomColorIn(unsigned int colors, std::mt19937& rng) {
    std::vector<int> offered;
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        if (colors & (1u << c)) offered.push_back(c);
    // Without this return an empty mask would make size() - 1 wrap around and the index run past
    // the vector.
    if (offered.empty()) return Common::COLOR_GREY;
    return offered[std::uniform_int_distribution<size_t>(0, offered.size() - 1)(rng)];
}
} // namespace

// announcements_ is the last member, so the queue and the tokens exist before the subscription
// begins and are destroyed after it.
GameDriver::GameDriver(uint32_t humanSeed) : rng_(humanSeed), announcements_(this, ANNOUNCEMENTS) {
    policy_.answer = [](const QuizManager::QuizQuestion& q, std::mt19937& rng) -> std::pair<unsigned int, int> {
        // Of the 32 equally likely values, 30 and 31 mean no answer, so one question in 16 times
        // out; otherwise the answer comes after 0 to 29 ticks and is meant to be right 60 times in
        // 100.
        const unsigned int ticks = std::uniform_int_distribution<unsigned int>(0, 31)(rng);
        if (ticks >= 30) return {30, -1};
        const bool right = std::uniform_int_distribution<int>(0, 99)(rng) < 60;
        return {ticks, static_cast<int>(ComputerPlayer::answerIndex(q.getRightAnswer(), q.getAnswerCount(), right))};
    };
    policy_.category = [](std::mt19937& rng) {
        return static_cast<Common::Color>(std::uniform_int_distribution<int>(0, 5)(rng));
    };
    policy_.lapPrize = [](unsigned int colors, std::mt19937& rng) {
        return static_cast<Common::Color>(randomColorIn(colors, rng));
    };
    // The mask of missing colours is ignored, so a default human may pick a star the robber
    // already holds.
    policy_.robbery = [](unsigned int colors, unsigned int, std::mt19937& rng) {
        return static_cast<Common::Color>(randomColorIn(colors, rng));
    };
}

void GameDriver::startGame(const std::vector<Seat>& seats) {
    for (const Seat& seat : seats) {
        EventPayload payload;
        Payload::set(payload, Payload::NAME, seat.name.c_str());
        Payload::set(payload, Payload::COLOR, seat.color);
        Payload::set(payload, Payload::NPC, seat.npc);
        Payload::set(payload, Payload::NPC_LEVEL, seat.level);
        EventManager::getInstance()->notify(Common::EVENT_ADD_PLAYER, payload);
    }
    if (seats.empty()) return;
    EventPayload payload;
    Payload::set(payload, Payload::NAME, seats[0].name.c_str());
    // The driver hears this announcement too, and its own handler queues the first roll unless
    // heldTurn claims the turn.
    EventManager::getInstance()->notify(Common::EVENT_TURN_STARTED, payload);
}

// Clearing won_ matters as much as clearing the queue, since step() posts nothing while it is set.
// The counters, the random generator, the policy and the hooks carry on unchanged.
void GameDriver::reset() {
    queue_.clear();
    tokens_.clear();
    won_ = false;
    winner_.clear();
}

bool GameDriver::step() {
    if (queue_.empty() || won_) return false;
    // Copied and popped before posting, because handlers may push to the queue or, on a win, clear
    // it while notify() runs; a reference to the front would not survive that.
    const Request r = queue_.front();
    queue_.pop_front();
    ++posted_;
    unsigned int index = r.index;
    Common::Color color = r.color;
    unsigned int remoteValue = r.remoteValue;
    NetState::EvAnswer step = r.step;
    EventPayload payload;
    if (r.event == Common::EVENT_ANSWER_GIVEN) Payload::set(payload, Payload::INDEX, index);
    // Zero means no remote die, and the key is then left out altogether.
    if (r.event == Common::EVENT_ROLL_REQUEST && remoteValue > 0) Payload::set(payload, Payload::REMOTE_VALUE, remoteValue);
    if (r.event == Common::EVENT_MOVE_DONE && r.withStep) Payload::set(payload, Payload::ANSWER_EVENT, step);
    if (r.event == Common::EVENT_CATEGORY_CHOSEN || r.event == Common::EVENT_LAP_PRIZE_CHOSEN ||
        r.event == Common::EVENT_ROBBERY_CHOSEN)
        Payload::set(payload, Payload::COLOR, color);
    EventManager::getInstance()->notify(r.event, payload);
    return true;
}

bool GameDriver::run(size_t maxRequests) {
    // The limit is tested before step(), so no request beyond maxRequests is posted. A false
    // result covers both a dry queue and a reached limit; pending() tells them apart.
    for (size_t i = 0; i < maxRequests && step(); ++i) {
    }
    return won_;
}

void GameDriver::queueRoll(unsigned int remoteValue) {
    Request r{Common::EVENT_ROLL_REQUEST};
    r.remoteValue = remoteValue;
    queue_.push_back(r);
}

void GameDriver::queueMoveDone(const NetState::EvAnswer& step) {
    Request r{Common::EVENT_MOVE_DONE};
    r.withStep = true;
    r.step = step;
    queue_.push_back(r);
}

void GameDriver::queueColor(Common::Event event, Common::Color color) {
    Request r{event};
    r.color = color;
    queue_.push_back(r);
}

bool GameDriver::isNpc(const char* name) const {
    auto it = tokens_.find(name);
    return it != tokens_.end() && it->second.npc;
}

void GameDriver::answerQuestion(const std::string& name, const QuizManager::QuizQuestion& question) {
    ++questions_;
    auto it = tokens_.find(name);
    // The computer's right-or-wrong draw is made for every question shown, whoever answers it.
    const bool npcRight = ComputerPlayer::isRight(it == tokens_.end() ? 0.0f : it->second.probability);
    unsigned int ticks = NPC_ANSWER_TICK;
    int index = static_cast<int>(
        ComputerPlayer::answerIndex(question.getRightAnswer(), question.getAnswerCount(), npcRight));
    // Replaces both the tick count and the index for anyone not known as a computer player.
    if (it == tokens_.end() || !it->second.npc) std::tie(ticks, index) = policy_.answer(question, rng_);
    if (index < 0) ticks = 30;
    // Ticks go in ahead of the answer, so the engine's clock has advanced by the time it arrives.
    // A computer queues 4 ticks and an answer; a policy result of {12, 2} queues 12 ticks and
    // answer 2; {7, -1} is raised to 30 ticks with no answer.
    for (unsigned int t = 0; t < ticks && t < 30; ++t) queue(Common::EVENT_TIMER_TICK);
    if (index >= 0) {
        Request r{Common::EVENT_ANSWER_GIVEN};
        r.index = static_cast<unsigned int>(index);
        queue_.push_back(r);
    }
}

void GameDriver::handle(Common::Event event, EventPayload& payload) {
    const std::string name = Payload::textOr(payload, Payload::NAME);
    switch (event) {
    case Common::EVENT_PLAYER_ADDED: {
        Token token;
        token.name = name;
        token.npc = Payload::valueOr(payload, Payload::NPC, false);
        token.probability = Payload::valueOr(payload, Payload::NPC_PROBABILITY, 0.0f);
        // Taken before the insertion, so the first player gets turn 0 and the second turn 1.
        token.turn = static_cast<unsigned int>(tokens_.size());
        tokens_[token.name] = token;
        break;
    }
    case Common::EVENT_TURN_STARTED:
        // An unset hook is tested first, since calling an empty std::function throws.
        if (!heldTurn || !heldTurn(name)) queue(Common::EVENT_ROLL_REQUEST);
        break;
    case Common::EVENT_DICE_ROLLED: queue(Common::EVENT_DICE_SHOWN); break;
    case Common::EVENT_PIN_MOVED:
        if (!heldMoveEnd || !heldMoveEnd()) queue(Common::EVENT_MOVE_DONE);
        break;
    case Common::EVENT_QUESTION_SHOWN: {
        if (const auto* question = Payload::find(payload, Payload::QUESTION)) answerQuestion(name, *question);
        break;
    }
    case Common::EVENT_CHOOSE_CATEGORY:
        // Computer choices never draw from rng_, so adding one does not shift the human players'
        // random sequence.
        queueColor(Common::EVENT_CATEGORY_CHOSEN, isNpc(name.c_str()) ? ComputerPlayer::chooseCategory() : policy_.category(rng_));
        break;
    case Common::EVENT_ANSWER_RIGHT:
    case Common::EVENT_ANSWER_WRONG:
    case Common::EVENT_ANSWER_TIMEOUT:
    case Common::EVENT_PRIZE_WON: queue(Common::EVENT_FEEDBACK_DONE); break;
    case Common::EVENT_CHOOSE_LAP_PRIZE: {
        const unsigned int colors = Payload::valueOr(payload, Payload::COLORS, 0u);
        queueColor(Common::EVENT_LAP_PRIZE_CHOSEN,
                   isNpc(name.c_str()) ? ComputerPlayer::chooseLapPrize(colors) : policy_.lapPrize(colors, rng_));
        break;
    }
    case Common::EVENT_LAP_PRIZE_WON: queue(Common::EVENT_LAP_PRIZE_SHOWN); break;
    case Common::EVENT_CHOOSE_ROBBERY: {
        const unsigned int colors = Payload::valueOr(payload, Payload::COLORS, 0u);
        const unsigned int missing = Payload::valueOr(payload, Payload::MISSING_COLORS, 0u);
        queueColor(Common::EVENT_ROBBERY_CHOSEN, isNpc(name.c_str()) ? ComputerPlayer::chooseRobbery(colors, missing)
                                                             : policy_.robbery(colors, missing, rng_));
        break;
    }
    case Common::EVENT_PRIZE_ROBBED: queue(Common::EVENT_ROBBERY_SHOWN); break;
    case Common::EVENT_GAME_WON:
        won_ = true;
        winner_ = name;
        // Drops what was queued behind the winning move, such as leftover ticks.
        queue_.clear();
        break;
    default: break;
    }
    // Runs after the switch, so pending() already counts the reply to this event.
    if (observer) observer(event, payload);
}
