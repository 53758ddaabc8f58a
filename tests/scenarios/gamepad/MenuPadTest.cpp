// The pad on the menus, through the program's loop: the main menu sits still, so the loop sleeps
// between events, and must wake for the held stick's repeats on their time; A opens the focused
// button's screen and B goes back from it.
#include "scenarios/gamepad/PadDriver.h"
#include "scenarios/menus/MenuFixture.h"

#include "engine/core/KeyboardFocus.h"

namespace {

class MenuPad : public MenuTest {
protected:
    void TearDown() override {
        pad.reset();
        MenuTest::TearDown();
    }
    int focusedMain() const {
        if (!mainMenu()) return -2;
        const auto items = mainMenu()->getMenu()->items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == KeyboardFocus::focusedItem()) return static_cast<int>(i);
        return -1;
    }
    std::unique_ptr<PadDriver> pad;
};

TEST_F(MenuPad, TheIdleLoopWakesForTheStickRepeatsAndAOpensBGoesBack) {
    open(Common::SCENE_MAIN_MENU);
    settle();
    ASSERT_TRUE(mainMenu());
    pad = std::make_unique<PadDriver>();
    ASSERT_TRUE(pad->ready());
    pad->runFor(2);
    ASSERT_EQ(focusedMain(), -1);

    const uint64_t pushed = pad->now();
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 32000);
    std::vector<uint64_t> moves; // virtual counts after the push at which the focus moved
    int last = -1;
    ASSERT_TRUE(pad->runUntil(
        [&] {
            if (focusedMain() != last) {
                last = focusedMain();
                moves.push_back(pad->now() - pushed);
            }
            return moves.size() >= 6;
        },
        2));
    EXPECT_EQ(last, 1) << "six moves over four buttons, wrapping, end on the second";
    // Each move lands within the loop's 1 ms of wake-up slack after it is due, however long the
    // loop would otherwise sleep.
    const uint64_t slack = PadDriver::PER_SECOND / 1000;
    EXPECT_EQ(moves[0], 0u);
    for (size_t k = 1; k < moves.size(); ++k) {
        const auto due = static_cast<uint64_t>(
            (SdlGamepad::REPEAT_DELAY + SdlGamepad::REPEAT_INTERVAL * static_cast<double>(k - 1)) * PadDriver::PER_SECOND + 0.5);
        EXPECT_GE(moves[k], due) << "repeat " << k;
        EXPECT_LE(moves[k], due + slack) << "repeat " << k;
    }
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    pad->runFor(1);
    EXPECT_EQ(focusedMain(), 1) << "released, the focus stays on Opciones";

    pad->push(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(pad->runUntil([this] { return current() == Common::SCENE_OPTIONS && !fading(); }, 2))
        << "A presses Opciones";
    pad->push(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(pad->runUntil([this] { return mainMenu() && !fading(); }, 2)) << "B goes back to the main menu";
}

} // namespace
