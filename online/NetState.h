#pragma once
// The online session as the rules engine sees it. The room service does not exist on the desktop yet:
// the operations the engine reports through only record what they were given, so that tests can check
// which steps an online game would send. Nothing is transmitted.
#include <string>
#include <vector>

#include "foundation/Common.h"

class NetState {
public:
    // One received online step: eight signed values (-1 while unset) and a text no sender fills.
    struct EvAnswer {
        int dice = -1;
        int answer = -1;
        int robColor = -1;
        int prizeColor = -1;
        int questionId = -1;
        int color = -1;
        int questionPrio = -1;
        int late = -1;
        std::string text;
    };

    // One recorded call: the operation's name and its arguments in order (bools as 0/1).
    struct Call {
        std::string op;
        std::vector<int> args;
        bool operator==(const Call&) const = default;
    };

    static NetState* getInstance();
    static void resetForTests();

    void throwDice(unsigned int value);
    void answerQuestion(int questionId, int questionPrio, Common::Color color, int answer, bool right, bool late);
    void selectPrize(Common::Color color);
    void robPrize(Common::Color color);
    void sendMove();

    bool isReplayingTurn() const { return replaying_; }
    void isReplayingTurn(bool replaying) { replaying_ = replaying; }

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    NetState() = default;
    std::vector<Call> calls_;
    bool replaying_ = false;
};
