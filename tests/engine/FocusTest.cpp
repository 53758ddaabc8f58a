// Keyboard focus on button rows, key bindings, and the mouse pointer's hover.
#include <SDL.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"
#include "engine/core/Renderer.h"
#include "engine/core/TextField.h"
#include "engine/sdl/SdlApp.h"

namespace {
KeyEvent key(int k, unsigned mods = KEYMOD_NONE, bool repeat = false) { return KeyEvent{k, mods, repeat}; }
} // namespace

class FocusTest : public EngineTest {
protected:
    // The base SetUp must run first: it resets the director that runScene then uses.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        layer = Layer::create();
        scene->addChild(layer);
    }
    // A row of named picture buttons (red, pressed blue) that log their presses.
    RefPtr<Menu> row(const std::vector<std::string>& names, const std::string& prefix = "") {
        auto menu = Menu::create();
        for (const auto& n : names) {
            // The name is captured by value because the loop variable is gone by the time a press
            // calls back. The log belongs to the fixture and is reached through this.
            auto item = MenuItemImage::create("red.png", "blue.png", "", [this, n](Node*) { log.push_back(n); });
            // The tag is read before the item is added, so tags start at 0 and match the item's
            // index in the row.
            item->setTag(static_cast<int>(menu->getChildrenCount()));
            menu->addChild(item);
        }
        return menu;
    }
    // There is no range check here, so i must be below the number of items in the row.
    MenuItem* item(Menu* m, int i) { return m->items()[static_cast<size_t>(i)]; }
    void press(int k, unsigned mods = KEYMOD_NONE, bool repeat = false) { director()->keyDown(key(k, mods, repeat)); }
    MenuItem* focused() { return KeyboardFocus::focusedItem(); }

    RefPtr<Scene> scene;
    RefPtr<Layer> layer;
    std::vector<std::string> log;
};

TEST_F(FocusTest, ArrowsWalkAColumnSkippingWhatCannotBePressedAndEnterPressesOnce) {
    auto menu = row({"jugar", "opciones", "tienda", "salir"});
    menu->alignItemsVertically();
    menu->setPosition(480, 320);
    menu->setFocusWrap(true);
    layer->addChild(menu);
    // With items 1 and 2 ruled out, DOWN from item 0 has to land on item 3, and wrapping then
    // leads back to item 0.
    item(menu, 1)->setEnabled(false);
    item(menu, 2)->setVisible(false);

    press(Key::DOWN);
    EXPECT_EQ(focused(), item(menu, 0)) << "the first key focuses the first item";
    EXPECT_TRUE(item(menu, 0)->isHighlighted());
    press(Key::DOWN);
    EXPECT_EQ(focused(), item(menu, 3));
    EXPECT_FALSE(item(menu, 0)->isHighlighted());
    press(Key::DOWN);
    EXPECT_EQ(focused(), item(menu, 0)) << "wraps";
    press(Key::UP);
    EXPECT_EQ(focused(), item(menu, 3));
    press(Key::LEFT);
    EXPECT_EQ(focused(), item(menu, 3)) << "nothing to the left of a column";

    press(Key::ENTER);
    // The third argument marks a key that is being held. Only the first ENTER may reach the log,
    // whichever pressing key is held afterwards.
    press(Key::ENTER, KEYMOD_NONE, true);
    press(Key::SPACE, KEYMOD_NONE, true);
    EXPECT_EQ(log, (std::vector<std::string>{"salir"})) << "held keys do not press again";
    item(menu, 3)->setEnabled(false);
    press(Key::SPACE);
    EXPECT_EQ(log.size(), 1u) << "a disabled item is not pressed";
}

TEST_F(FocusTest, ArrowsMoveInTwoDimensionsOverAGrid) {
    auto grid = row({"verde", "amarillo", "azul", "rosa", "marron", "naranja"});
    // Two rows of three, numbered row by row: 0 1 2 on top and 3 4 5 below. Moving down adds 3 to
    // the index and moving right adds 1.
    grid->alignItemsInColumns({3, 3}, 10);
    grid->setPosition(480, 320);
    layer->addChild(grid);
    struct Step {
        int key;
        int expected;
    };
    // The first RIGHT only gives the grid its focus, at item 0. From item 4, RIGHT reaches 5 and a
    // further RIGHT stays there, because this grid does not turn wrapping on. UP from 5 then gives
    // 2, and the last DOWN goes from 0 to 3.
    const Step steps[] = {{Key::RIGHT, 0}, {Key::RIGHT, 1}, {Key::DOWN, 4}, {Key::RIGHT, 5}, {Key::RIGHT, 5},
                          {Key::UP, 2},    {Key::LEFT, 1},  {Key::LEFT, 0}, {Key::DOWN, 3}};
    for (const auto& s : steps) {
        press(s.key);
        EXPECT_EQ(focused(), item(grid, s.expected)) << "key " << s.key << " to " << s.expected;
    }
}

TEST_F(FocusTest, TabGoesThroughTheRowsAndAClickMovesTheFocus) {
    auto pins = row({"pin1", "pin2", "pin3"});
    pins->alignItemsHorizontally();
    pins->setPosition(480, 400);
    // The whole row becomes a single Tab stop, so Tab leaves it from pin2 without visiting pin3.
    // The buttons row keeps the default, where each item is a stop of its own.
    pins->setTabStopPerItem(false);
    auto buttons = row({"ok", "home"});
    buttons->alignItemsHorizontally();
    buttons->setPosition(480, 200);
    layer->addChild(buttons);
    layer->addChild(pins);
    pins->setFocusOrder(-1); // first in Tab order although added later

    press(Key::TAB);
    EXPECT_EQ(focused(), item(pins, 0));
    press(Key::RIGHT);
    EXPECT_EQ(focused(), item(pins, 1));
    press(Key::TAB);
    EXPECT_EQ(focused(), item(buttons, 0));
    EXPECT_FALSE(pins->hasFocus());
    press(Key::TAB);
    EXPECT_EQ(focused(), item(buttons, 1));
    // Tab from the last stop goes round to the first row again.
    press(Key::TAB);
    EXPECT_EQ(focused(), item(pins, 1)) << "a one-stop row is entered at its last focused item";
    press(Key::TAB, KEYMOD_SHIFT);
    EXPECT_EQ(focused(), item(buttons, 1));
    press(Key::UP);
    // The pins lie above the buttons (y 400 against 200). Only the row is checked, not which pin
    // gets the focus.
    EXPECT_EQ(focused()->getParent(), pins.get()) << "arrows cross to the nearest row";

    // The picture is 40 x 20, so (20, 10) in the item's own space is its centre.
    Point okCentre = item(buttons, 0)->convertToWorldSpace({20, 10});
    director()->tap(okCentre);
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(focused(), item(buttons, 0));
    EXPECT_FALSE(item(buttons, 0)->isHighlighted()) << "moved by the mouse, the focus does not show";
    // The arrow carries on from the clicked item, and using a key makes the focus visible again.
    press(Key::RIGHT);
    EXPECT_EQ(focused(), item(buttons, 1));
    EXPECT_TRUE(item(buttons, 1)->isHighlighted());
}

TEST_F(FocusTest, KeysGoOnlyToTheTopmostPanelAndBindingsComeFirst) {
    auto below = row({"below"});
    below->setPosition(100, 100);
    layer->addChild(below);
    int pauses = 0, volume = 0;
    layer->bindKey('p', [&] { ++pauses; });
    // Three presses but two counts: the plain one and the one with Shift.
    press('p');
    press('p', KEYMOD_SHIFT);
    press('p', KEYMOD_CTRL);
    EXPECT_EQ(pauses, 2) << "Shift is ignored, Ctrl is not";

    auto panel = ModalLayer::create();
    auto answers = row({"uno", "dos"});
    answers->alignItemsVertically();
    answers->setPosition(480, 320);
    panel->addChild(answers);
    // The binding sits on the panel and presses the item in code. It was bound without the repeat
    // flag, so the held '2' further down adds nothing to the log.
    panel->bindKey('2', [&] { answers->activateItem(item(answers, 1)); });
    // The last argument lets a held key fire again, which is why one press and one repeat raise
    // volume to 2.
    panel->bindKey('+', [&] { ++volume; }, KEYMOD_NONE, true);
    scene->addChild(panel);

    press('p');
    EXPECT_EQ(pauses, 2) << "the screen behind the panel does not hear its keys";
    press('2');
    press('2', KEYMOD_NONE, true);
    EXPECT_EQ(log, (std::vector<std::string>{"dos"}));
    press('+');
    press('+', KEYMOD_NONE, true);
    EXPECT_EQ(volume, 2) << "a binding may repeat";
    press(Key::DOWN);
    EXPECT_EQ(focused(), item(answers, 0));
    press(Key::ENTER);
    EXPECT_EQ(log.back(), "uno");
    EXPECT_FALSE(below->hasFocus());

    // Once the panel is closed, the keys go back to the row that was covered.
    panel->close();
    press(Key::TAB);
    EXPECT_EQ(focused(), item(below, 0));
}

TEST_F(FocusTest, NumberKeysPressTheirItems) {
    auto stars = row({"verde", "amarillo", "azul"});
    stars->alignItemsHorizontally();
    stars->setPosition(480, 320);
    layer->addChild(stars);
    // Adding i to '1' yields the characters '1', '2' and '3' for items 0, 1 and 2.
    for (int i = 0; i < 3; ++i) stars->bindItemKey('1' + i, item(stars, i));
    item(stars, 1)->setEnabled(false); // only offered stars act
    // '2' belongs to the disabled item and leaves no trace. '3' presses its item and also moves
    // the focus there, while the held '3' is ignored.
    press('2');
    press('3');
    press('3', KEYMOD_NONE, true);
    EXPECT_EQ(log, (std::vector<std::string>{"azul"}));
    EXPECT_EQ(focused(), item(stars, 2));
}

TEST_F(FocusTest, AnActiveTextFieldTakesTheKeys) {
    auto menu = row({"ok"});
    menu->setPosition(480, 100);
    layer->addChild(menu);
    int hits = 0;
    layer->bindKey('a', [&] { ++hits; });
    auto field = TextField::create("JUGADOR 1", "DINBlack.ttf", 22);
    layer->addChild(field);
    field->attachWithIME();
    // While the field is attached, neither focus movement nor the layer's own binding may see a
    // key.
    press(Key::DOWN);
    press('a');
    EXPECT_EQ(focused(), nullptr);
    EXPECT_EQ(hits, 0);
    // Typed text arrives through insertText, apart from key presses. Backspace turns "Ana" into
    // "An", so "JUGADOR 1" given at creation is not part of the string.
    director()->insertText("Ana");
    press(Key::BACKSPACE);
    EXPECT_EQ(field->getString(), "An");
    // This Enter is used up by the field: the button's log stays empty, and the next DOWN works on
    // the menu again.
    press(Key::ENTER);
    EXPECT_FALSE(field->isAttached()) << "Enter ends typing";
    EXPECT_TRUE(log.empty());
    press(Key::DOWN);
    EXPECT_EQ(focused(), item(menu, 0));
}

TEST_F(FocusTest, HoverShowsThePressedLookAndAFocusedItemWithoutOneIsOutlined) {
    auto menu = row({"a", "b"});
    menu->alignItemsHorizontally();
    menu->setPosition(480, 320);
    layer->addChild(menu);
    auto* a = static_cast<MenuItemSprite*>(item(menu, 0));
    Point centre = a->convertToWorldSpace({20, 10});
    director()->pointerMoved(centre);
    EXPECT_TRUE(a->isHighlighted());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    // The point lies far from the row centred on (480, 320), so the hover has to end.
    director()->pointerMoved({10, 10});
    EXPECT_FALSE(a->isHighlighted());
    director()->pointerMoved(centre);
    director()->pointerLeft();
    EXPECT_FALSE(a->isHighlighted()) << "nothing stays hovered once the pointer leaves";

    // Without a pressed picture, the focus draws dark and light bands round the item.
    a->setSelectedImage(nullptr);
    NullRenderer rec;
    director()->setRenderer(&rec);
    tick();
    // The recorder holds the calls of one frame, not a running total, so the sizes of two frames
    // can be compared directly.
    size_t plain = rec.calls().size();
    KeyboardFocus::focus(a);
    tick();
    // The outline costs eight extra draw calls.
    EXPECT_EQ(rec.calls().size(), plain + 8);
    bool dark = false, light = false;
    for (const auto& c : rec.calls()) {
        // Calls with a texture are pictures; the bands are drawn without one, so only those are
        // searched for black and white.
        if (c.texture) continue;
        dark = dark || c.quad.bl.color == Color4B{0, 0, 0, 255};
        light = light || c.quad.bl.color == Color4B{255, 255, 255, 255};
    }
    EXPECT_TRUE(dark && light);

    // An item with a pressed look shows that instead, unless told to outline as well.
    auto* b = static_cast<MenuItemSprite*>(item(menu, 1));
    // Moving the focus to b also takes the outline off a, so a new count is needed as the base for
    // the next comparison.
    KeyboardFocus::focus(b);
    tick();
    size_t pressedLook = rec.calls().size();
    EXPECT_TRUE(b->getSelectedImage()->isVisible());
    b->setFocusOutlineAlways(true);
    tick();
    EXPECT_EQ(rec.calls().size(), pressedLook + 8);
    // The recorder is a local object, so the director must let go of it before the test returns.
    director()->setRenderer(nullptr);
}

TEST_F(FocusTest, TheSdlBackendDeliversHoverAndKeysAndThePointerLeavingReleasesAPress) {
    // Window (x, y) with no window open maps to layout (x, -y): put the button on y = 0.
    auto menu = row({"a"});
    menu->setPosition(100, 0);
    layer->addChild(menu);
    MenuItem* a = item(menu, 0);
    SdlApp app;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 0;
    app.handleEvent(e);
    EXPECT_TRUE(a->isHovered());
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // The y coordinate is not set and stays at the zero from the empty braces, which matches the
    // button's y of 0.
    down.button.x = 100;
    app.handleEvent(down);
    EXPECT_TRUE(a->isSelected());
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    // Leaving the window has to end both the hover and the press in progress, or touch 0 would
    // stay active with no release to come. The abandoned press does not count either: the log at
    // the end holds a single "a", from the Enter key.
    app.handleEvent(leave);
    EXPECT_FALSE(a->isHighlighted());
    EXPECT_FALSE(director()->getTouchDispatcher()->isTouchActive(0));

    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_TAB;
    app.handleEvent(k);
    EXPECT_EQ(focused(), a);
    // Keypad Enter has to act like the main Enter key.
    k.key.keysym.sym = SDLK_KP_ENTER;
    app.handleEvent(k);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));

    struct Case {
        SDL_Keycode sdl;
        int key;
    };
    // Keypad keys map to the same characters as their main-row twins, function keys follow one
    // another from F1 (so F10 is F1 + 9), and a key without a meaning here becomes UNKNOWN.
    for (const Case& c : {Case{SDLK_a, 'a'}, Case{SDLK_3, '3'}, Case{SDLK_KP_3, '3'}, Case{SDLK_F10, Key::F1 + 9},
                          Case{SDLK_PAGEDOWN, Key::PAGE_DOWN}, Case{SDLK_ESCAPE, Key::ESCAPE}, Case{SDLK_AC_BACK, Key::BACK},
                          Case{SDLK_KP_PLUS, '+'}, Case{SDLK_CAPSLOCK, Key::UNKNOWN}})
        EXPECT_EQ(engineKeyFor(c.sdl), c.key) << c.sdl;
    // Left and right variants fall together: left Shift with right Ctrl gives plain Shift plus
    // Ctrl.
    EXPECT_EQ(engineModifiersFor(KMOD_LSHIFT | KMOD_RCTRL), KEYMOD_SHIFT | KEYMOD_CTRL);
}
