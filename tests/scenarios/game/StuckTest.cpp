// Nothing a player does with the mouse or the keys leaves the game stuck: clicks anywhere at any
// moment (fades, dice, hops), two answers in one frame, Esc during the die or a hop, a held key,
// and the window minimised mid-question.
#include "GameFixture.h"

#include "Timings.h"
#include "foundation/AppLifecycle.h"

// The clicks come from a fixed-seed generator whose uint32_t state wraps round, so every run taps
// the same places and a failure can be repeated.
TEST_F(GameScreenTest, ClicksAnywhereAtAnyMomentNeitherStickNorSkewTheGame) {
    startOnePlayer(Common::GAME_LEVEL_CULTO);
    uint32_t state = 12345;
    auto rnd = [&] { return state = state * 1664525u + 1013904223u; };
    const Point home = Common::BOARD_HOME_BUTTON_COORD;
    ASSERT_TRUE(playUntil([&] {
        // Up to two clicks are made each time the condition is checked, with x from 0 to 959 and y
        // from 0 to 639. One that falls less than 80 units from the home button on both axes is
        // dropped, not redrawn.
        for (int n = 0; n < 2; ++n) {
            const Point p(static_cast<float>(rnd() % 960), static_cast<float>(rnd() % 640));
            if (std::abs(p.x - home.x) < 80 && std::abs(p.y - home.y) < 80) continue; // leaving is not a fault
            tap(p);
        }
        return board()->isGameOver();
    }));
    checkTimings(events->log, [&](const std::string& n) { return isNpc(n); }, 2);
    EXPECT_EQ(events->count(Common::EVENT_GAME_WON), 1u);
}

TEST_F(GameScreenTest, TwoAnswersInOneFrameCountOnce) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
        const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
        if (round == 0) {
            // The answers' places depend on how many there are, so the count is read while the
            // question is still up. No tick comes between the two inputs; the other round does the
            // same with digit keys.
            const unsigned int count = quiz()->getQuestion()->getAnswerCount();
            tap(QuizLayer::answerCoord(0, count));
            tap(QuizLayer::answerCoord(1, count));
        } else {
            press(GameKey::Digit, 2);
            press(GameKey::Digit, 1);
        }
        EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
        // 420 frames outlast the longest feedback, 360 frames, so a second answer kept back until
        // later would show up here.
        tick(7 * 60);
        EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
    }
}

TEST_F(GameScreenTest, EscDuringTheDieOrAHopOnlyPausesThem) {
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount()); };
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntil([&] { return board()->isStartPanelDone() && board()->isTouchEnabled(); }));
    // Wait for a human roll on the board.
    ASSERT_TRUE(playUntil([&] { return board()->isTouchEnabled() && board()->didGameStart() && !quiz(); }));
    // The tap must roll at once: the next lines take the current frame as the start of the die and
    // measure from it.
    tap(centre());
    const uint64_t rolled = frame();
    ASSERT_EQ(lastFrame(Common::EVENT_DICE_ROLLED), rolled);
    tick(60);
    Director::getInstance()->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Leave);
    tick(100);
    Director::getInstance()->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::None);
    humanActs = false;
    ASSERT_TRUE(playUntilEvent(Common::EVENT_DICE_SHOWN));
    // The die's own 180 frames plus the 100 spent under the leave panel. A die that ran on behind
    // the panel would give 180, and one that started again would give more than 280.
    EXPECT_EQ(lastFrame(Common::EVENT_DICE_SHOWN) - rolled, 180u + 100u);
    const uint64_t moved = lastFrame(Common::EVENT_PIN_MOVED);
    // This reads whatever was posted last, so it is the number of squares only while
    // EVENT_PIN_MOVED is the newest posting when the wait ends.
    const unsigned int squares = events->log.back().count;
    tick(10);
    Director::getInstance()->keyBack();
    tick(45);
    Director::getInstance()->keyBack();
    ASSERT_TRUE(playUntilEvent(Common::EVENT_MOVE_DONE));
    const uint64_t took = lastFrame(Common::EVENT_MOVE_DONE) - moved;
    EXPECT_GE(took, 30u * squares + 45u);
    // With the 45 paused frames taken off, whole hops of 30 must remain. Four squares give 165,
    // and (165 - 45) % 30 is 0; a hop cut short or begun again by the pause would leave a
    // remainder.
    EXPECT_EQ((took - 45u) % 30u, 0u);
    EXPECT_TRUE(quiz() != nullptr || events->count(Common::EVENT_CHOOSE_CATEGORY) > 0);
}

TEST_F(GameScreenTest, AHeldKeyActsOnce) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    humanActs = false;
    ASSERT_TRUE(playUntil([&] { return board()->isStartPanelDone() && board()->isTouchEnabled() && board()->didGameStart(); }));
    // Counted from here because the log also holds what was posted before the key went down.
    const size_t rolls = events->count(Common::EVENT_ROLL_REQUEST);
    keyDown(Key::SPACE);
    for (int i = 0; i < 30; ++i) {
        keyDown(Key::SPACE, true);
        tick();
    }
    EXPECT_EQ(events->count(Common::EVENT_ROLL_REQUEST), rolls + 1);
    ASSERT_TRUE(playUntil([&] { return quiz() && quiz()->getAnswersMenu() && quiz()->getAnswersMenu()->isEnabled(); }));
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    keyDown('1', true); // a key already held when the question came: a repeat acts on nothing
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given);
    keyDown('1');
    for (int i = 0; i < 30; ++i) {
        keyDown('1', true);
        tick();
    }
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
}

TEST_F(GameScreenTest, MinimisedMidQuestionTheClockWaits) {
    answerPolicy = [](const QuizManager::QuizQuestion&) { return -1; };
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const size_t ticks = events->count(Common::EVENT_TIMER_TICK);
    const uint64_t shown = lastFrame(Common::EVENT_QUESTION_SHOWN);
    tick(120);
    AppLifecycle::getInstance()->enterBackground();
    // 3000 calls are more than the 1800 frames of the answer clock, so a clock that kept running
    // would time out here. Only the two ticks from the 120 frames before the background may be in
    // the log.
    for (int i = 0; i < 3000; ++i) tick();
    EXPECT_EQ(events->count(Common::EVENT_TIMER_TICK), ticks + 2);
    AppLifecycle::getInstance()->enterForeground();
    ASSERT_TRUE(playUntilEvent(Common::EVENT_ANSWER_TIMEOUT));
    EXPECT_EQ(lastFrame(Common::EVENT_ANSWER_TIMEOUT) - shown, 1800u) << "no frame passes in the background";
    // The policy's -1 leaves every question of Ana's to run out, 1800 frames plus 360 of feedback
    // each, so this long game is given its own limit.
    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }, 400000));
}
