#pragma once
// One participant of a game: name, pin, computer flag and level, turn flags and answer statistics.
#include <string>

#include "foundation/ByteBuffer.h"
#include "foundation/Common.h"
#include "rules/PlayerPin.h"

class Player {
public:
    Player();

    void setName(const std::string& value) { name = value; }
    std::string getName() const { return name; }
    PlayerPin& getPin() { return pin; }
    const PlayerPin& getPin() const { return pin; }

    void isNPC(bool value) { npc = value; }
    bool isNPC() const { return npc; }
    void setNPCLevel(Common::GameLevel value) { npcLevel = value; }
    Common::GameLevel getNPCLevel() const { return npcLevel; }

    void hasPlayed(bool value) { played = value; }
    bool hasPlayed() const { return played; }
    void setNeedsToAnswer(bool value) { needsToAnswer = value; }
    bool getNeedsToAnswer() const { return needsToAnswer; }

    // Counts one answer (right, wrong or timed out) in the statistics.
    void updateScore(bool right);
    unsigned int getRightAnswers() const { return rightAnswers; }

    // Statistics as stored under "AnswerRatio": answers, a space, right answers.
    std::string getScore() const;
    // Reads that text; an empty or unreadable text changes nothing.
    void setScore(const std::string& score);
    // Right answers over answers; 0 when nothing was answered yet.
    float getScoreRatio() const;
    unsigned long long getAnsweredTotal() const { return answeredTotal; }
    unsigned long long getRightTotal() const { return rightTotal; }

    void dump(Common::ByteBuffer* buffer) const;
    // False when the record is short or impossible (a level beyond 2, a bad pin); the player is then
    // left as it was.
    bool load(Common::ByteBuffer* buffer);

private:
    bool npc;
    bool played;
    bool needsToAnswer;
    Common::GameLevel npcLevel;
    std::string name;
    unsigned long long rightTotal;
    unsigned long long answeredTotal;
    unsigned int rightAnswers;
    PlayerPin pin;
};
