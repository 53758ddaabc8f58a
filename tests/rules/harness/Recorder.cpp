#include "rules/harness/Recorder.h"

#include <algorithm>

namespace {
std::vector<Common::Event> recorded() {
    std::vector<Common::Event> list;
    for (int e = Common::EVENT_VC_CHANGED; e <= Common::EVENT_PRIZE_ROBBED; ++e)
        if (e != 18) list.push_back(static_cast<Common::Event>(e));
    for (int e = Common::EVENT_SOUND_TICK_TOCK; e <= Common::EVENT_SOUND_PRIZE_TIME_UP_END; ++e)
        list.push_back(static_cast<Common::Event>(e));
    return list;
}

template <typename T>
std::optional<T> get(const std::map<std::string, const void*>& p, const char* key) {
    auto it = p.find(key);
    if (it == p.end() || !it->second) return std::nullopt;
    return *static_cast<const T*>(it->second);
}

std::optional<std::string> text(const std::map<std::string, const void*>& p, const char* key) {
    auto it = p.find(key);
    if (it == p.end()) return std::nullopt;
    return it->second ? std::string(static_cast<const char*>(it->second)) : std::string();
}

void notify(Common::Event e, std::map<std::string, const void*> payload = {}) {
    EventManager::getInstance()->notify(e, payload);
}
} // namespace

Recorder::Recorder() { listen(); }

void Recorder::listen() {
    for (Common::Event e : recorded()) {
        EventManager::getInstance()->removeHandler(e, this);
        EventManager::getInstance()->addHandler(e, this);
    }
}

Recorder::~Recorder() {
    for (Common::Event e : recorded()) EventManager::getInstance()->removeHandler(e, this);
}

void Recorder::handle(Common::Event event, std::map<std::string, const void*>& p) {
    Seen s;
    s.event = event;
    const bool robbery = event == Common::EVENT_PRIZE_ROBBED;
    s.name = robbery ? std::string() : text(p, "name").value_or("");
    s.color = get<int>(p, "color");
    s.colors = get<unsigned int>(p, "colors");
    s.missing = get<unsigned int>(p, "missingColors");
    s.count = get<unsigned int>(p, "count");
    s.number = get<unsigned int>(p, "number");
    s.position = get<unsigned int>(p, "position");
    s.isPlayerOne = get<bool>(p, "isPlayerOne");
    s.npc = get<bool>(p, "npc");
    s.probability = get<float>(p, "npcLevel");
    s.wonCount = get<unsigned int>(p, "wonCount");
    s.stolenCount = get<unsigned int>(p, "stolenCount");
    s.answerCount = get<unsigned int>(p, "answerCount");
    if (robbery) {
        s.fromName = text(p, "from");
        s.to = text(p, "to");
    } else {
        s.from = get<unsigned int>(p, "from");
    }
    auto q = p.find("question");
    if (q != p.end()) s.question = static_cast<const QuizManager::QuizQuestion*>(q->second);
    for (const char* flag : {"hasPlayed", "leftSide", "rightSide"})
        if (p.count(flag)) s.flags.push_back(flag);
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

const Seen* Recorder::last(Common::Event e) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->event == e) return &*it;
    return nullptr;
}

namespace Post {
void roll(unsigned int remoteValue) {
    if (remoteValue == 0) return notify(Common::EVENT_ROLL_REQUEST);
    notify(Common::EVENT_ROLL_REQUEST, {{"remoteValue", &remoteValue}});
}
void diceShown() { notify(Common::EVENT_DICE_SHOWN); }
void moveDone() { notify(Common::EVENT_MOVE_DONE); }
void answer(unsigned int index) { notify(Common::EVENT_ANSWER_GIVEN, {{"index", &index}}); }
void ticks(unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) notify(Common::EVENT_TIMER_TICK);
}
void feedbackDone() { notify(Common::EVENT_FEEDBACK_DONE); }
void categoryChosen(Common::Color c) { notify(Common::EVENT_CATEGORY_CHOSEN, {{"color", &c}}); }
void lapPrizeChosen(Common::Color c) { notify(Common::EVENT_LAP_PRIZE_CHOSEN, {{"color", &c}}); }
void lapPrizeShown() { notify(Common::EVENT_LAP_PRIZE_SHOWN); }
void robberyChosen(Common::Color c) { notify(Common::EVENT_ROBBERY_CHOSEN, {{"color", &c}}); }
void robberyShown() { notify(Common::EVENT_ROBBERY_SHOWN); }
void addPlayer(const char* name, Common::Color c, bool npc, Common::GameLevel level) {
    notify(Common::EVENT_ADD_PLAYER, {{"name", name}, {"color", &c}, {"npc", &npc}, {"npcLevel", &level}});
}
} // namespace Post
