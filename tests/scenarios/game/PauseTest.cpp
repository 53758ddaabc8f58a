// The pause menu freezes the game: the answer clock, the computer's staged answer and the robbery's
// wait stand still while it is open; leaving keeps the save; Esc goes to the topmost panel only.
#include "GameFixture.h"

#include "foundation/AppLifecycle.h"
#include "rules/GameSaves.h"

// Frames run at 60 a second. Ten seconds of Ana's clock pass before the pause, sixty under the
// menu, and the remaining twenty after it. A clock that kept running would time out under the
// menu, and one that restarted would end ten seconds late.
TEST_F(GameScreenTest, ThePauseMenuStopsTheClockAndResumesWhereItStood) {
    answerPolicy = [](const QuizManager::QuizQuestion&) { return -1; }; // let the clock run
    startOnePlayer(Common::GAME_LEVEL_CULTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const uint64_t shown = lastFrame(Common::EVENT_QUESTION_SHOWN);
    // Answers may have been given before Ana's first question, so later checks compare with this
    // count and not with zero.
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    tick(10 * 60);
    keyDown('p');
    ASSERT_TRUE(menu()->isPaused());
    EXPECT_TRUE(gamePaused);
    const size_t ticks = events->count(Common::EVENT_TIMER_TICK);
    tick(60 * 60);
    EXPECT_EQ(events->count(Common::EVENT_TIMER_TICK), ticks) << "no tick while paused";
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_TIMEOUT), 0u);
    // An answer button pressed under the menu (a key, or a click that reached it) does nothing.
    quiz()->answerOneCb(nullptr);
    // The button's callback and the digit key are separate ways to answer, so both are tried while
    // paused.
    press(GameKey::Digit, 1);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given);
    keyDown('p'); // P again = continue
    ASSERT_FALSE(menu()->isPaused());
    EXPECT_FALSE(gamePaused);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_ANSWER_TIMEOUT));
    // 600 frames before the pause, 3600 during it and 1200 after it make 5400, counted from the
    // frame that showed the question.
    EXPECT_EQ(lastFrame(Common::EVENT_ANSWER_TIMEOUT) - shown, 30u * 60 + 60u * 60)
        << "30 s of clock plus the minute paused";
}

TEST_F(GameScreenTest, ThePauseMenuHoldsTheComputersStagedAnswer) {
    startOnePlayer(Common::GAME_LEVEL_SABIO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Sabio"));
    const uint64_t shown = lastFrame(Common::EVENT_QUESTION_SHOWN);
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    tick(60);
    menu()->homeButtonCb();
    // The computer answers 240 frames after its question is shown and only 60 have passed, so 600
    // more would bring the answer out if the menu did not hold it.
    tick(600);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given);
    menu()->homeButtonCancelCb();
    ASSERT_TRUE(playUntilEvent(Common::EVENT_ANSWER_GIVEN));
    // 60 frames before the menu, 600 under it and the 180 still owed: 840 in all.
    EXPECT_EQ(lastFrame(Common::EVENT_ANSWER_GIVEN) - shown, 240u + 600u);
}

TEST_F(GameScreenTest, EscGoesToTheTopmostPanelOnly) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    Director* d = Director::getInstance();
    d->keyBack();
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Leave) << "Esc in play: pause, then the leave confirmation";
    d->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::None) << "Esc on the confirmation means stay";
    EXPECT_FALSE(gamePaused);

    menu()->homeButtonCb();
    menu()->soundsButtonCb();
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Sounds);
    tick();
    d->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause) << "Esc closes the sound panel only";
    EXPECT_TRUE(menu()->getPausePanel()->isVisible());
    menu()->rulesButtonCb();
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Rules);
    tick();
    d->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause) << "Esc closes the rules only";
    tick();
    d->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Leave);
    // The confirmation was reached from the pause panel this time, yet Esc still goes straight
    // back to play and not to that panel.
    d->keyBack();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::None);
    // The question is still the one on show, untouched.
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given);
    ASSERT_TRUE(quiz());
    // Closing the last panel must also give the answer buttons back, or the question would stay on
    // show with no way to click an answer.
    EXPECT_TRUE(quiz()->getAnswersMenu()->isEnabled());
}

TEST_F(GameScreenTest, LeavingMidGameKeepsTheSaveAndTheSaveResumes) {
    // Picks the answer after the right one, wrapping round: with the right one at 2 of 3 it gives
    // 0. With two or more answers this is a valid index and a wrong answer.
    answerPolicy = [](const QuizManager::QuizQuestion& q) {
        return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount());
    };
    startOnePlayer(Common::GAME_LEVEL_CULTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_TURN_STARTED, "Ana"));
    ASSERT_TRUE(playUntilEvent(Common::EVENT_TURN_STARTED, "Ana"));
    // Checked before leaving, so that the same check afterwards shows the save was kept.
    ASSERT_TRUE(GameSaves::getInstance()->isSaveAvailable(false));
    menu()->homeButtonCb();
    menu()->homeButton2Cb();
    tap(Common::BOARD_GOHOME_BUTTON2_COORD);
    EXPECT_FALSE(gamePaused) << "leaving clears the pause before the next screen";
    EXPECT_EQ(events->count(Common::EVENT_AUDIO_STOP), 1u);
    EXPECT_TRUE(GameSaves::getInstance()->isSaveAvailable(false));
    // The pause, the sound stop and the save are checked before another frame runs; the program's
    // end is looked for one frame later.
    tick();
    EXPECT_TRUE(Director::getInstance()->hasEnded()) << "no main menu yet: leaving ends the program";
    dropScene();

    // Right answers from here on let the resumed game reach its end, which shows that the save can
    // be played and not merely loaded.
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>(q.getRightAnswer()); };
    resume(false);
    EXPECT_EQ(board()->getPlayers().size(), 2u);
    EXPECT_EQ(board()->getStartLayer(), nullptr) << "a resumed game has no roll-off panel";
    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
}

TEST_F(GameScreenTest, SoundCuesReachTheBackendInTheOrderTheyWerePosted) {
    startOnePlayer(Common::GAME_LEVEL_CULTO);
    ASSERT_TRUE(playUntil([&] { return events->count(Common::EVENT_FEEDBACK_DONE) >= 6; }));
    std::vector<std::string> expected, played;
    // The expected files follow the order of the posted events. An event that starts several cues
    // adds them in the order of the cue table, so that order matters too.
    for (const Posted& p : events->log)
        for (const auto& cue : AudioManager::cues())
            if (cue.start == p.event) expected.push_back(cue.file);
    for (const auto& call : audio.calls())
        if (call.op == "playEffect") played.push_back(call.file);
    // Without a minimum, two empty lists would compare equal and the test would pass with no sound
    // played.
    ASSERT_GE(expected.size(), 8u);
    EXPECT_EQ(played, expected);
    EXPECT_EQ(expected.front(), "tiro_de_dados.wav") << "the roll-off's die comes first";
}

TEST_F(GameScreenTest, TheRobberysWaitStandsStillUnderThePauseMenu) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    // Ana's question stays unanswered, so ordinary play does not move on while the robbery waits.
    humanActs = false;
    const Common::Color color = Common::COLOR_BLUE;
    // The payload holds addresses, not values, so the colour has to be a named variable that
    // outlives the notification.
    std::map<std::string, const void*> payload = {{"from", "Astuto"}, {"to", "Ana"}, {"color", &color}};
    EventManager::getInstance()->notify(Common::EVENT_PRIZE_ROBBED, payload);
    const uint64_t robbed = frame();
    tick(60);
    menu()->homeButtonCb();
    tick(600);
    EXPECT_EQ(events->count(Common::EVENT_ROBBERY_SHOWN), 0u);
    menu()->homeButtonCancelCb();
    ASSERT_TRUE(playUntilEvent(Common::EVENT_ROBBERY_SHOWN, "", 2000));
    // The robbery is shown after 150 frames of play: 60 before the menu and 90 after it, with the
    // 600 paused frames in between.
    EXPECT_EQ(lastFrame(Common::EVENT_ROBBERY_SHOWN) - robbed, 150u + 600u);
}

TEST_F(GameScreenTest, LosingTheWindowsFocusOpensThePauseMenu) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    AppLifecycle::getInstance()->focusLost();
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause);
    EXPECT_TRUE(gamePaused);
    // The P key toggles the menu, but losing focus may only open it; a toggle here would resume
    // the game behind the player's back.
    AppLifecycle::getInstance()->focusLost(); // a second loss changes nothing
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause);
}
