// A game saved at a turn start or at a move and resumed into a fresh scene ends exactly as the same
// game played straight through: the same dice, questions, answers, stars, winner and coins.
#include "GameFixture.h"

#include "account/Coins.h"
#include "rules/GameSaves.h"

namespace {
const Common::Event STORY[] = {
    Common::EVENT_TURN_STARTED,  Common::EVENT_DICE_ROLLED,     Common::EVENT_PIN_MOVED,
    Common::EVENT_MOVE_DONE,     Common::EVENT_QUESTION_SHOWN,  Common::EVENT_ANSWER_GIVEN,
    Common::EVENT_ANSWER_RIGHT,  Common::EVENT_ANSWER_WRONG,    Common::EVENT_ANSWER_TIMEOUT,
    Common::EVENT_PRIZE_WON,     Common::EVENT_CHOOSE_CATEGORY, Common::EVENT_CATEGORY_CHOSEN,
    Common::EVENT_CHOOSE_LAP_PRIZE, Common::EVENT_LAP_PRIZE_WON, Common::EVENT_CHOOSE_ROBBERY,
    Common::EVENT_PRIZE_ROBBED,  Common::EVENT_GAME_WON,
};
bool inStory(Common::Event e) {
    for (Common::Event s : STORY)
        if (s == e) return true;
    return false;
}
std::vector<std::string> story(const std::vector<Posted>& log, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < log.size(); ++i)
        if (inStory(log[i].event))
            out.push_back(std::string(Common::eventName(log[i].event)) + " " + log[i].name + " " +
                          std::to_string(log[i].count) + " " + log[i].detail);
    return out;
}
} // namespace

class ResumeTest : public GameScreenTest {
protected:
    struct Result {
        std::vector<std::string> story;
        unsigned long long coins = 0;
        int cutAt = 0; // the cut came at this posting of the event for player one, counting from the start
    };
    void setUpPolicy() {
        // Right except on every third question, so turns pass back and forth.
        answerPolicy = [this](const QuizManager::QuizQuestion& q) {
            if (&q != last) {
                last = &q;
                ++asked;
            }
            return static_cast<int>(asked % 3 == 0 ? (q.getRightAnswer() + 1) % q.getAnswerCount() : q.getRightAnswer());
        };
    }
    // The straight game's story from the k-th posting of `at` on.
    Result straight(long seed, Common::Event at, int k) {
        freshWorld();
        setUpPolicy();
        srand48(seed);
        startOnePlayer(Common::GAME_LEVEL_CULTO);
        EXPECT_TRUE(playUntil([&] { return board()->isGameOver(); }));
        Result r;
        int seen = 0;
        size_t from = events->log.size();
        for (size_t i = 0; i < events->log.size(); ++i)
            if (events->log[i].event == at && events->log[i].name == "Ana" && ++seen == k) {
                from = i + (at == Common::EVENT_TURN_STARTED ? 0 : 1);
                break;
            }
        r.story = story(events->log, from);
        r.coins = Common::getUserU64("VirtualCurrency", 0);
        return r;
    }
    // The same game left at the k-th posting of `at` for player one and resumed.
    Result interrupted(long seed, Common::Event at, int k) {
        freshWorld();
        setUpPolicy();
        srand48(seed);
        startOnePlayer(Common::GAME_LEVEL_CULTO);
        int seen = 0, all = 0;
        size_t count = 0;
        EXPECT_TRUE(playUntil([&] {
            for (; count < events->log.size(); ++count) {
                const Posted& p = events->log[count];
                if (p.event != at || p.name != "Ana") continue;
                ++all;
                if (board()->didGameStart() && board()->isStartPanelDone() && ++seen == k) return true;
            }
            return false;
        }));
        EXPECT_TRUE(GameSaves::getInstance()->isSaveAvailable(false));
        dropScene();
        const size_t before = events->log.size();
        resume(false);
        EXPECT_FALSE(board()->getStartLayer());
        EXPECT_TRUE(playUntil([&] { return board()->isGameOver(); }));
        // The resumed game takes up the story where the save left it: at the turn start, or at the
        // end of the move (the move itself is not shown again).
        size_t from = before;
        while (from < events->log.size() && events->log[from].event != (at == Common::EVENT_TURN_STARTED
                                                                           ? Common::EVENT_TURN_STARTED
                                                                           : Common::EVENT_MOVE_DONE))
            ++from;
        Result r;
        r.story = story(events->log, from);
        r.coins = Common::getUserU64("VirtualCurrency", 0);
        r.cutAt = all;
        return r;
    }
    const QuizManager::QuizQuestion* last = nullptr;
    int asked = 0;
};

TEST_F(ResumeTest, AtATurnStartAndAtAMoveTheGameEndsAsTheUninterruptedOne) {
    struct Case {
        Common::Event at;
        int k;
        long seed;
    };
    for (const Case& c : {Case{Common::EVENT_TURN_STARTED, 2, 5}, Case{Common::EVENT_TURN_STARTED, 3, 8},
                          Case{Common::EVENT_PIN_MOVED, 2, 5}, Case{Common::EVENT_PIN_MOVED, 4, 9}}) {
        SCOPED_TRACE(std::string(Common::eventName(c.at)) + " #" + std::to_string(c.k) + " seed " + std::to_string(c.seed));
        last = nullptr;
        asked = 0;
        const Result b = interrupted(c.seed, c.at, c.k);
        last = nullptr;
        asked = 0;
        const Result a = straight(c.seed, c.at, b.cutAt);
        ASSERT_GT(a.story.size(), 5u);
        EXPECT_EQ(b.story, a.story);
        EXPECT_EQ(b.coins, a.coins);
    }
}
