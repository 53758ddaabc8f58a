// Gamepads through SDL's virtual joysticks on the dummy video driver: buttons and the stick become
// the engine's keys, a held direction repeats, pads come and go mid-game, and A presses the focused
// button through the same checks as Enter.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItem.h"
#include "engine/sdl/SdlGamepad.h"
#include "gamepad/VirtualPad.h"

namespace {

// One key event as the sink received it. Equality covers all three fields, so a repeat never
// passes for a first press.
struct Sent {
    int key;
    bool down, repeat;
    bool operator==(const Sent& o) const { return key == o.key && down == o.down && repeat == o.repeat; }
};
// Lets gtest print readable events when a comparison of Sent values fails.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << (s.down ? "down " : "up ") << s.key << (s.repeat ? " (repeat)" : "");
}

// Feeds SDL's events to `pad` and records the keys it sends in `sent`. Time is the made-up clock
// `now`, which moves only when a test moves it, so repeats do not depend on how fast the test
// runs.
class GamepadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_TRUE(pad.init());
        pad.setKeySink([this](const KeyEvent& k, bool down) { sent.push_back({k.key, down, k.repeat}); });
    }
    void TearDown() override {
        for (int id : attached) detach(id);
        pump();
        SDL_Quit();
        EngineTest::TearDown();
    }

    // A virtual pad with every standard button and axis, so that SDL gives it a controller mapping
    // with button i as controller button i. Returns its device index.
    int attach() {
        int index = -1;
        SDL_Joystick* joy = VirtualPad::attach(index);
        joysticks.push_back(joy);
        attached.push_back(index);
        pump();
        // This is the position in `joysticks`, which stays valid when other pads leave; SDL's own
        // device indices shift.
        return static_cast<int>(joysticks.size()) - 1;
    }
    void detach(int which) {
        // An emptied slot means the pad is already gone, so detaching it twice does nothing.
        if (!joysticks[static_cast<size_t>(which)]) return;
        // The instance id has to be read before the joystick is closed. It then finds the pad's
        // current device index, which may have changed since the pad was attached.
        SDL_JoystickID id = SDL_JoystickInstanceID(joysticks[static_cast<size_t>(which)]);
        SDL_JoystickClose(joysticks[static_cast<size_t>(which)]);
        joysticks[static_cast<size_t>(which)] = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void button(int which, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joysticks[static_cast<size_t>(which)], b, down ? 1 : 0);
        pump();
    }
    void axis(int which, SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joysticks[static_cast<size_t>(which)], a, static_cast<Sint16>(value));
        pump();
    }
    // SDL turns a virtual pad's new state into events only when it is updated, so the updates come
    // before the polling. pad.update() runs last, at the same `now`, so a repeat that is due is
    // sent here too.
    void pump() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pad.handleEvent(e, now);
        pad.update(now);
    }
    void advance(double seconds) {
        // Moves in steps of 10 ms with an update after each, so that every repeat gets its own
        // chance to fire. The small margin absorbs rounding: advance(0.03) takes three steps, not
        // four.
        for (double t = 0; t < seconds - 1e-9; t += 0.01) {
            now += 0.01;
            pad.update(now);
        }
    }

    SdlGamepad pad;
    std::vector<Sent> sent;
    // Never shrinks; detach() leaves a null in the slot so that later positions keep their
    // meaning.
    std::vector<SDL_Joystick*> joysticks;
    std::vector<int> attached;
    double now = 100;
};

TEST_F(GamepadTest, ButtonsBecomeTheGamesKeys) {
    int p = attach();
    ASSERT_EQ(pad.connectedCount(), 1);
    struct Case {
        SDL_GameControllerButton button;
        int key;
    };
    const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, Key::ENTER},        {SDL_CONTROLLER_BUTTON_B, Key::BACK},
                          {SDL_CONTROLLER_BUTTON_START, 'p'},            {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::UP},
                          {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::DOWN},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::LEFT},
                          {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::RIGHT}};
    // The clock stands still between press and release, so each button must give exactly one down
    // and one up, with no repeat.
    for (const auto& c : cases) {
        sent.clear();
        button(p, c.button, true);
        button(p, c.button, false);
        EXPECT_EQ(sent, (std::vector<Sent>{{c.key, true, false}, {c.key, false, false}})) << "button " << c.button;
    }
    sent.clear();
    button(p, SDL_CONTROLLER_BUTTON_X, true);
    button(p, SDL_CONTROLLER_BUTTON_X, false);
    EXPECT_TRUE(sent.empty()) << "buttons the game does not use send nothing";
}

TEST_F(GamepadTest, TheStickHasADeadZoneAndAHeldDirectionRepeats) {
    int p = attach();
    // 9000 of 32767 is a little over a quarter of the stick's travel, here tried on both axes at
    // once.
    axis(p, SDL_CONTROLLER_AXIS_LEFTX, 9000);
    axis(p, SDL_CONTROLLER_AXIS_LEFTY, -9000);
    EXPECT_TRUE(sent.empty()) << "a stick resting off centre is no direction";
    axis(p, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(sent, (std::vector<Sent>{{Key::RIGHT, true, false}}));
    // Pressing and releasing have separate thresholds: 12000 must not let go of what 30000
    // pressed, while 2000 further down does. A single threshold would make a trembling stick press
    // again and again.
    axis(p, SDL_CONTROLLER_AXIS_LEFTX, 12000);
    EXPECT_EQ(sent.size(), 1u) << "between the thresholds the direction stays held";

    sent.clear();
    advance(SdlGamepad::REPEAT_DELAY - 0.02);
    EXPECT_TRUE(sent.empty()) << "no repeat before the delay";
    EXPECT_GT(pad.secondsUntilRepeat(now), 0.0);
    // The clock was 0.02 s short of the delay, so this goes 0.01 s past it and then three
    // intervals on: one repeat at the delay and three after it make four.
    advance(0.03 + 3 * SdlGamepad::REPEAT_INTERVAL);
    EXPECT_EQ(sent.size(), 4u);
    for (const auto& s : sent) EXPECT_EQ(s, (Sent{Key::RIGHT, true, true}));

    sent.clear();
    axis(p, SDL_CONTROLLER_AXIS_LEFTX, 2000);
    EXPECT_EQ(sent, (std::vector<Sent>{{Key::RIGHT, false, false}}));
    EXPECT_LT(pad.secondsUntilRepeat(now), 0.0) << "nothing held, nothing to wake for";

    sent.clear();
    axis(p, SDL_CONTROLLER_AXIS_LEFTY, 32000); // down
    axis(p, SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(sent, (std::vector<Sent>{{Key::DOWN, true, false}, {Key::DOWN, false, false}}));

    sent.clear();
    now += 5; // a stall: one repeat, not a burst
    button(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    now += 5;
    // Five seconds cover many intervals, yet the first update sends a single repeat and the
    // second, at the same time, sends none: missed repeats are not made up for.
    pad.update(now);
    pad.update(now);
    EXPECT_EQ(sent, (std::vector<Sent>{{Key::LEFT, true, false}, {Key::LEFT, true, true}}));
}

TEST_F(GamepadTest, PadsComeAndGoMidGameAndNothingStaysHeld) {
    EXPECT_EQ(pad.connectedCount(), 0);
    int first = attach();
    int second = attach();
    EXPECT_EQ(pad.connectedCount(), 2);
    button(second, SDL_CONTROLLER_BUTTON_A, true);
    button(second, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(sent.size(), 2u) << "either pad plays";

    sent.clear();
    axis(first, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    ASSERT_EQ(sent, (std::vector<Sent>{{Key::UP, true, false}}));
    detach(first);
    // detach() only changes SDL's side; the pad learns of the removal, and releases the held
    // direction, when the events are pumped.
    pump();
    EXPECT_EQ(pad.connectedCount(), 1);
    EXPECT_EQ(sent.back(), (Sent{Key::UP, false, false})) << "a pad pulled out releases its direction";
    // Well over a second's worth of updates may not add to the press and release already recorded.
    advance(1);
    EXPECT_EQ(sent.size(), 2u) << "and nothing repeats after it";

    int again = attach();
    EXPECT_EQ(pad.connectedCount(), 2);
    sent.clear();
    button(again, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(sent, (std::vector<Sent>{{'p', true, false}}));
}

// Through the director: the d-pad walks the focus and A presses what Enter would, no more.
TEST_F(GamepadTest, ThePadDrivesTheKeyboardFocus) {
    pad.setKeySink(nullptr);
    // Events are polled straight into `real` in this test. The fixture's attach(), button() and
    // pump() would hand them to `pad` instead, so none of them is used here.
    SdlGamepad real; // default sink: the director
    ASSERT_TRUE(real.init());
    RefPtr<Scene> scene = runScene();
    auto layer = Layer::create();
    scene->addChild(layer);
    std::vector<std::string> log;
    auto menu = Menu::create();
    for (const char* name : {"uno", "dos", "tres"})
        menu->addChild(MenuItemImage::create("red.png", "blue.png", "", [&log, name](Node*) { log.push_back(name); }));
    menu->alignItemsVertically();
    menu->setPosition(480, 320);
    layer->addChild(menu);
    menu->items()[1]->setEnabled(false);

    int index = -1;
    SDL_Joystick* joy = VirtualPad::attach(index);
    ASSERT_GE(index, 0);
    // Presses and releases a button. Each state is updated and polled by itself, since setting
    // both before one update would leave SDL no change to report.
    auto push = [&](SDL_GameControllerButton b) {
        for (int v : {1, 0}) {
            SDL_JoystickSetVirtualButton(joy, b, static_cast<Uint8>(v));
            SDL_JoystickUpdate();
            SDL_GameControllerUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e)) real.handleEvent(e, now);
        }
        tick();
    };
    {
        // SDL reports buttons only for controllers that have been opened, so `real` must handle
        // the arrival before the first push.
        SDL_Event e; // the pad's arrival
        while (SDL_PollEvent(&e)) real.handleEvent(e, now);
        ASSERT_EQ(real.connectedCount(), 1);
    }
    push(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // focuses the first
    push(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // skips the disabled one
    EXPECT_EQ(KeyboardFocus::focusedItem(), menu->items()[2]);
    push(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(log, (std::vector<std::string>{"tres"}));
    // Hidden after it took the focus, so A has to check the item at the moment of pressing and not
    // just when the focus moved.
    menu->items()[2]->setVisible(false);
    push(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(log.size(), 1u) << "a hidden item is not pressed";
    // The fixture does not know this pad, so the test closes and detaches it itself.
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
}

} // namespace
