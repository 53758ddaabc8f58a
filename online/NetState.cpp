#include "online/NetState.h"

NetState* NetState::getInstance() {
    static NetState* instance = new NetState();
    return instance;
}

void NetState::resetForTests() { *getInstance() = NetState(); }

void NetState::throwDice(unsigned int value) { calls_.push_back({"throwDice", {static_cast<int>(value)}}); }

void NetState::answerQuestion(int questionId, int questionPrio, Common::Color color, int answer, bool right,
                              bool late) {
    calls_.push_back({"answerQuestion", {questionId, questionPrio, color, answer, right ? 1 : 0, late ? 1 : 0}});
}

void NetState::selectPrize(Common::Color color) { calls_.push_back({"selectPrize", {color}}); }

void NetState::robPrize(Common::Color color) { calls_.push_back({"robPrize", {color}}); }

void NetState::sendMove() { calls_.push_back({"sendMove", {}}); }
