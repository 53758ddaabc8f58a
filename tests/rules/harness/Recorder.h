#pragma once
// Records every announcement of the engine (and the sound cues it posts) with the payload values the
// tests look at, and posts requests the way the screens do.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/EventManager.h"
#include "foundation/EventSubscription.h"
#include "questions/QuizManager.h"

struct Seen {
    Common::Event event;
    std::string name;
    std::optional<unsigned int> from, count, number, colors, missing, position;
    std::optional<int> color;
    std::optional<std::string> fromName, to; // robbery; to is "" when null
    std::optional<bool> isPlayerOne, npc;
    std::optional<float> probability; // "npcLevel" of a player announcement
    std::optional<unsigned int> wonCount, stolenCount, answerCount;
    const QuizManager::QuizQuestion* question = nullptr;
    std::vector<std::string> flags; // "hasPlayed", "leftSide", "rightSide"
};

class Recorder : public EventManager::EventHandlerIF {
public:
    Recorder();
    void handle(Common::Event event, EventPayload& payload) override;
    // Registers again, after the bus was reset.
    void listen();

    std::vector<Seen> seen;
    void clear() { seen.clear(); }
    std::vector<Common::Event> events() const;
    size_t count(Common::Event e) const;
    const Seen* last(Common::Event e) const;

private:
    EventSubscription subscription_;
};

// Requests, as the screens post them.
namespace Post {
void roll(unsigned int remoteValue = 0); // 0: let the engine roll
void diceShown();
void moveDone();
void answer(unsigned int index);
void ticks(unsigned int n);
void feedbackDone();
void categoryChosen(Common::Color c);
void lapPrizeChosen(Common::Color c);
void lapPrizeShown();
void robberyChosen(Common::Color c);
void robberyShown();
void addPlayer(const char* name, Common::Color c, bool npc = false,
               Common::GameLevel level = Common::GAME_LEVEL_ASTUTO);
} // namespace Post
