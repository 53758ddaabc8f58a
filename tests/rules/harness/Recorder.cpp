/*
 * Sits on both ends of the event bus for the tests. The Post functions publish requests, and
 * Recorder subscribes to the announcements chosen by recorded(), turning each payload into a Seen
 * appended to seen. The queries events(), count() and last() read that list, which grows until
 * clear(). After the bus is reset, listen() has to be called before anything more is recorded.
 */
#include "rules/harness/Recorder.h"

#include <algorithm>

#include "rules/GamePayload.h"

namespace {
// Both ranges run over enumerator values with their ends included, so an event inserted between
// the ends is recorded without a change here, and reordering the enum changes what is recorded.
std::vector<Common::Event> recorded() {
    std::vector<Common::Event> list;
    for (int e = Common::EVENT_VC_CHANGED; e <= Common::EVENT_PRIZE_ROBBED; ++e)
        if (e != 18) list.push_back(static_cast<Common::Event>(e));
    for (int e = Common::EVENT_SOUND_TICK_TOCK; e <= Common::EVENT_SOUND_PRIZE_TIME_UP_END; ++e)
        list.push_back(static_cast<Common::Event>(e));
    return list;
}

template <typename T>
std::optional<T> get(const EventPayload& p, Payload::Key<T> key) {
    // Copies the value out, so a Seen stays valid after the payload is gone; nullopt keeps an
    // absent key apart from a zero.
    const T* value = Payload::find(p, key);
    return value ? std::optional<T>(*value) : std::nullopt;
}

// Absent: nullopt; present but null: "".
std::optional<std::string> text(const EventPayload& p, Payload::Text key) {
    if (!Payload::has(p, key)) return std::nullopt;
    return Payload::textOr(p, key);
}

void notify(Common::Event e) { EventManager::getInstance()->notify(e); }
void notify(Common::Event e, EventPayload& payload) { EventManager::getInstance()->notify(e, payload); }
template <typename T>
void notify(Common::Event e, Payload::Key<T> key, const T& value) {
    // The payload lives for this one call, so a handler that wants a value later must copy it.
    EventPayload payload;
    Payload::set(payload, key, value);
    notify(e, payload);
}
} // namespace

Recorder::Recorder() { listen(); }

void Recorder::listen() {
    // The new subscription is built before the assignment replaces the old one, so without this
    // cancel both would exist for a moment.
    subscription_.cancel();
    subscription_ = EventSubscription(this, recorded());
}

void Recorder::handle(Common::Event event, EventPayload& p) {
    Seen s;
    s.event = event;
    // A robbery is described by fromName and to; its name stays empty and its from square stays
    // nullopt, whatever the payload holds.
    const bool robbery = event == Common::EVENT_PRIZE_ROBBED;
    s.name = robbery ? std::string() : text(p, Payload::NAME).value_or("");
    if (const auto* color = Payload::find(p, Payload::COLOR)) s.color = *color;
    s.colors = get(p, Payload::COLORS);
    s.missing = get(p, Payload::MISSING_COLORS);
    s.count = get(p, Payload::COUNT);
    s.number = get(p, Payload::NUMBER);
    s.position = get(p, Payload::POSITION);
    s.isPlayerOne = get(p, Payload::IS_PLAYER_ONE);
    s.npc = get(p, Payload::NPC);
    s.probability = get(p, Payload::NPC_PROBABILITY);
    s.wonCount = get(p, Payload::WON_COUNT);
    s.stolenCount = get(p, Payload::STOLEN_COUNT);
    s.answerCount = get(p, Payload::ANSWER_COUNT);
    if (robbery) {
        s.fromName = text(p, Payload::FROM_NAME);
        s.to = text(p, Payload::TO_NAME);
    } else {
        s.from = get(p, Payload::FROM_SQUARE);
    }
    // The pointer is stored, not the question, so it may be followed only while that question
    // still exists.
    s.question = Payload::find(p, Payload::QUESTION);
    // Presence alone counts here; a flag carries no value to read. The order in flags follows this
    // list, not the payload.
    for (Payload::Flag flag : {Payload::HAS_PLAYED, Payload::LEFT_SIDE, Payload::RIGHT_SIDE})
        if (Payload::has(p, flag)) s.flags.push_back(flag.name);
    seen.push_back(s);
}

std::vector<Common::Event> Recorder::events() const {
    std::vector<Common::Event> list;
    for (const Seen& s : seen) list.push_back(s.event);
    return list;
}

size_t Recorder::count(Common::Event e) const {
    return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [e](const Seen& s) { return s.event == e; }));
}

// Searches from the newest entry back. The result points into seen, so the next recorded event or
// clear() can invalidate it; nullptr means the event was not seen.
const Seen* Recorder::last(Common::Event e) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->event == e) return &*it;
    return nullptr;
}

namespace Post {
void roll(unsigned int remoteValue) {
    // Zero sends the request with no REMOTE_VALUE key at all, rather than a key holding 0.
    if (remoteValue == 0) return notify(Common::EVENT_ROLL_REQUEST);
    notify(Common::EVENT_ROLL_REQUEST, Payload::REMOTE_VALUE, remoteValue);
}
void diceShown() { notify(Common::EVENT_DICE_SHOWN); }
void moveDone() { notify(Common::EVENT_MOVE_DONE); }
void answer(unsigned int index) { notify(Common::EVENT_ANSWER_GIVEN, Payload::INDEX, index); }
void ticks(unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) notify(Common::EVENT_TIMER_TICK);
}
void feedbackDone() { notify(Common::EVENT_FEEDBACK_DONE); }
void categoryChosen(Common::Color c) { notify(Common::EVENT_CATEGORY_CHOSEN, Payload::COLOR, c); }
void lapPrizeChosen(Common::Color c) { notify(Common::EVENT_LAP_PRIZE_CHOSEN, Payload::COLOR, c); }
void lapPrizeShown() { notify(Common::EVENT_LAP_PRIZE_SHOWN); }
void robberyChosen(Common::Color c) { notify(Common::EVENT_ROBBERY_CHOSEN, Payload::COLOR, c); }
void robberyShown() { notify(Common::EVENT_ROBBERY_SHOWN); }
void addPlayer(const char* name, Common::Color c, bool npc, Common::GameLevel level) {
    // Four keys are needed, so the payload is filled here instead of through the one-key notify().
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name);
    Payload::set(payload, Payload::COLOR, c);
    Payload::set(payload, Payload::NPC, npc);
    Payload::set(payload, Payload::NPC_LEVEL, level);
    notify(Common::EVENT_ADD_PLAYER, payload);
}
} // namespace Post
