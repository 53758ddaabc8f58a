// The pad on the real game screen, through the program's loop: a held stick walks the answers with
// the held-key timing (first repeat after 0.40 s, then every 0.12 s, counted in the loop's frames),
// inside the dead zone nothing moves, A answers the focused answer, Start opens and closes the
// pause menu and B walks back out of its panels, and a machine too slow for 60 Hz still hears it.
#include "scenarios/game/GameFixture.h"
#include "scenarios/gamepad/PadDriver.h"

namespace {

class GamePad : public GameScreenTest {
protected:
    // Plays (on the fixture's own clock, no window) until the human has a question to answer, then
    // hands the screen to the program's loop and the pad.
    void toHumanQuestion() {
        startOnePlayer(Common::GAME_LEVEL_CULTO);
        ASSERT_TRUE(playUntil([this] {
            QuizLayer* q = quiz();
            return q && q->isVisible() && q->getQuestion() && q->getAnswersMenu() && q->getAnswersMenu()->isEnabled();
        }));
        pad = std::make_unique<PadDriver>();
        ASSERT_TRUE(pad->ready());
        before = events->log.size();
    }
    // Postings of the event since the pad took over.
    size_t since(Common::Event e) const {
        size_t n = 0;
        for (size_t i = before; i < events->log.size(); ++i) n += events->log[i].event == e;
        return n;
    }
    void TearDown() override {
        pad.reset();
        GameScreenTest::TearDown();
    }
    int answers() const { return static_cast<int>(quiz()->getAnswersMenu()->items().size()); }

    std::unique_ptr<PadDriver> pad;
    size_t before = 0;
};

TEST_F(GamePad, AHeldStickWalksTheAnswersWithTheKeyRepeatTimingAndAAnswers) {
    toHumanQuestion();
    ASSERT_EQ(quiz()->getFocus(), -1);

    // Inside the dead zone (and between the thresholds before any press) nothing moves.
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, SdlGamepad::STICK_PRESS - 1000);
    pad->runFor(1);
    EXPECT_EQ(quiz()->getFocus(), -1) << "a stick short of the press threshold is no direction";

    // Pushed down a tenth of a frame after a tick: the first press at once, then the repeats. (The
    // loop wakes up to 1 ms late, a sixteenth of a frame; the phase keeps every due time clear of a
    // frame's start by more than that.)
    pad->nextFrame();
    pad->wait(PadDriver::PER_FRAME / 10);
    const uint64_t pushedAt = PadDriver::frames();
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    std::vector<uint64_t> moves; // frames (after the push) at which the focus moved
    int last = quiz()->getFocus();
    auto watch = [&] {
        if (quiz()->getFocus() != last) {
            last = quiz()->getFocus();
            moves.push_back(PadDriver::frames() - pushedAt);
        }
        return moves.size() >= 5;
    };
    ASSERT_TRUE(pad->runUntil(watch, 2));
    EXPECT_EQ(moves.front(), 0u) << "the push itself moves the focus before the next frame";
    // The k-th repeat is due (0.40 + 0.12 (k-1)) s after the push: it reaches the screen before the
    // first frame that starts after that time: 24, 31, 38 and 45 frames after the push's own frame.
    EXPECT_EQ(moves, (std::vector<uint64_t>{0, 24, 31, 38, 45}));

    // Eased back between the thresholds it stays held; under the release threshold it lets go.
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, (SdlGamepad::STICK_PRESS + SdlGamepad::STICK_RELEASE) / 2);
    const size_t walked = moves.size();
    EXPECT_TRUE(pad->runUntil(
        [&] {
            watch();
            return moves.size() > walked;
        },
        0.25))
        << "between the thresholds the direction still repeats";
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, SdlGamepad::STICK_RELEASE - 1000);
    pad->turn();
    const int rested = quiz()->getFocus();
    pad->runFor(1);
    EXPECT_EQ(quiz()->getFocus(), rested) << "a released stick repeats no more";
    EXPECT_EQ(since(Common::EVENT_ANSWER_GIVEN), 0u) << "moving the focus answers nothing";

    // The d-pad brings the focus onto the right answer; A answers it, once.
    const int right = static_cast<int>(quiz()->getQuestion()->getRightAnswer());
    for (int i = 0; i < answers() && quiz()->getFocus() != right; ++i) pad->push(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(quiz()->getFocus(), right);
    pad->push(SDL_CONTROLLER_BUTTON_A);
    pad->push(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(since(Common::EVENT_ANSWER_GIVEN), 1u);
    EXPECT_EQ(since(Common::EVENT_ANSWER_RIGHT), 1u);
    EXPECT_EQ(since(Common::EVENT_ANSWER_WRONG), 0u);
}

TEST_F(GamePad, StartPausesAndBWalksBackOutOfThePauseMenu) {
    toHumanQuestion();
    MenuLayer* m = menu();
    using Panel = MenuLayer::Panel;

    pad->push(SDL_CONTROLLER_BUTTON_START);
    ASSERT_EQ(m->openPanel(), Panel::Pause) << "Start opens the pause menu";
    // The answer clock stands still while paused.
    const size_t ticks = since(Common::EVENT_TIMER_TICK);
    pad->runFor(3);
    EXPECT_EQ(since(Common::EVENT_TIMER_TICK), ticks);
    pad->push(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(m->openPanel(), Panel::None) << "Start again is Volver al juego";

    // Sonidos, the third button, through the d-pad and A; B closes it back to the pause menu.
    pad->push(SDL_CONTROLLER_BUTTON_START);
    for (int i = 0; i < 3; ++i) pad->push(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad->push(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(m->openPanel(), Panel::Sounds);
    pad->push(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(m->openPanel(), Panel::Pause) << "B closes the sound panel";
    pad->push(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(m->openPanel(), Panel::Leave) << "B on the pause menu asks before leaving";
    pad->push(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(m->openPanel(), Panel::None) << "B on the confirmation stays in the game";

    // B during play is the same Back as Esc: the leave confirmation, which B dismisses.
    pad->push(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(m->openPanel(), Panel::Leave);
    pad->push(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(m->openPanel(), Panel::None);
    const size_t resumed = since(Common::EVENT_TIMER_TICK);
    pad->runFor(1.1);
    EXPECT_GT(since(Common::EVENT_TIMER_TICK), resumed) << "the clock runs again";
    EXPECT_EQ(since(Common::EVENT_ANSWER_GIVEN), 0u);
}

// A machine too slow for 60 Hz: every frame costs 25 ms, so a frame is due at every pass of the
// loop. The pad (and any input) is still heard between frames, and A still answers.
TEST_F(GamePad, OnAMachineTooSlowForTheFrameRateThePadIsStillHeard) {
    toHumanQuestion();
    scene->schedule("slow machine", [this](float) { pad->wait(PadDriver::PER_SECOND / 40); });
    pad->runFor(0.5);
    pad->push(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad->runFor(0.1);
    EXPECT_EQ(quiz()->getFocus(), 0) << "the d-pad moved the focus";
    pad->push(SDL_CONTROLLER_BUTTON_A);
    pad->runFor(0.1);
    EXPECT_EQ(since(Common::EVENT_ANSWER_GIVEN), 1u) << "A answered";
    scene->unschedule("slow machine");
}

} // namespace
