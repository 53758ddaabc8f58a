// The keyboard on the quiz view's panels: digits in colour order, arrows over the picture's grid
// (offered stars only), Enter to choose; answers by ↑/↓ and Enter.
#include "GameFixture.h"

namespace {
// Puts the quiz view and the game's menus on show and works them through two key routes: press()
// hands a GameKey straight to the scene, while keyDown() goes through the Director as a real key
// would. Panels are opened by posting the engine's own request on the bus, and a small bus
// handler, registered for as long as it is in scope, records the colours chosen in reply. Apart
// from the waits for a question or for a view to close, no frame runs between a key and its check,
// so the effects tested must come at once.
struct Chosen : EventManager::EventHandlerIF {
    explicit Chosen(Common::Event e) : event(e) { EventManager::getInstance()->addHandler(e, this); }
    // As a local of the test body it leaves the bus before the fixture's TearDown resets the bus.
    ~Chosen() override { EventManager::getInstance()->removeHandler(event, this); }
    void handle(Common::Event, std::map<std::string, const void*>& p) override {
        // Copies the colour out, since the payload only carries a pointer. at() throws if an event
        // comes without a "color", so a malformed choice fails the test.
        colors.push_back(*static_cast<const Common::Color*>(p.at("color")));
    }
    Common::Event event;
    std::vector<Common::Color> colors;
};
} // namespace

// A star panel is opened by hand with two colours on offer, then every way of picking is tried: a
// digit that is not offered, the arrows, Enter, and a late digit.
TEST_F(GameScreenTest, StarPanelsTakeOnlyOfferedStarsByDigitOrArrows) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    humanActs = false;
    // One bit per colour, at the position of its enum value. The payload holds the mask's address,
    // so the mask has to stay in scope while the panel is being asked for.
    const unsigned int offered = (1u << Common::COLOR_YELLOW) | (1u << Common::COLOR_BROWN);
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"colors", &offered}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_LAP_PRIZE, payload);
    Chosen chosen(Common::EVENT_LAP_PRIZE_CHOSEN);
    press(GameKey::Digit, 1); // green is not offered
    EXPECT_TRUE(chosen.colors.empty());
    press(GameKey::Right);
    const int first = quiz()->getFocus();
    EXPECT_TRUE(first == Common::COLOR_YELLOW || first == Common::COLOR_BROWN);
    // With two stars on offer a single step has to land on the other one; a focus that stopped on
    // stars not offered would fail the colour check below.
    press(GameKey::Right);
    EXPECT_NE(quiz()->getFocus(), first) << "the arrows walk the offered stars only";
    EXPECT_TRUE(quiz()->getFocus() == Common::COLOR_YELLOW || quiz()->getFocus() == Common::COLOR_BROWN);
    press(GameKey::Enter);
    ASSERT_EQ(chosen.colors.size(), 1u);
    // The star panel keeps its focus after the choice, so it can still be compared with the colour
    // posted.
    EXPECT_EQ(static_cast<int>(chosen.colors[0]), quiz()->getFocus());
    press(GameKey::Digit, 2);
    EXPECT_EQ(chosen.colors.size(), 1u) << "one choice per panel";
}

// The same panel is asked for twice, once worked by the arrows and once by a digit, with one
// recorder listening to both.
TEST_F(GameScreenTest, TheCategoryPanelTakesDigitsAndTheGridsArrows) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    humanActs = false;
    Chosen chosen(Common::EVENT_CATEGORY_CHOSEN);
    std::map<std::string, const void*> payload = {{"name", "Ana"}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, payload);
    ASSERT_TRUE(quiz() && quiz()->isSelectingCategory());
    // The picture: naranja, fucsia, amarilla above; verde, marron, azul below.
    press(GameKey::Right);               // first key: verde, lower left
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_GREEN);
    press(GameKey::Right);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_BROWN);
    // Up keeps the column: marron is the middle of the lower row, so the focus goes to fucsia, the
    // middle of the upper one.
    press(GameKey::Up);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_PINK);
    press(GameKey::Enter);
    ASSERT_EQ(chosen.colors.size(), 1u);
    EXPECT_EQ(chosen.colors[0], Common::COLOR_PINK);

    // Asks for the panel again, as the first choice has used it up; the recorder keeps its earlier
    // entry, hence two colours below.
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, payload);
    press(GameKey::Digit, 6);
    ASSERT_EQ(chosen.colors.size(), 2u);
    EXPECT_EQ(chosen.colors[1], Common::COLOR_ORANGE) << "6 = naranja, colour + 1";
}

TEST_F(GameScreenTest, AnswersByArrowsAndEnter) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    // A baseline, because questions answered earlier in the game are in the log too.
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    // Nothing is focused at first: the first Down lands on answer 0, the second on 1. The two Ups
    // then go to 0 and round to the last, index 2 of three answers.
    press(GameKey::Down);
    press(GameKey::Down);
    EXPECT_EQ(quiz()->getFocus(), 1);
    press(GameKey::Up);
    press(GameKey::Up);
    const int last = static_cast<int>(quiz()->getQuestion()->getAnswerCount()) - 1;
    EXPECT_EQ(quiz()->getFocus(), last) << "the focus wraps";
    press(GameKey::Enter);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
}

// Tab and Shift+Tab, pressed on the real keyboard path, walk each panel as its own arrows do.
TEST_F(GameScreenTest, TabAndShiftTabWalkTheAnswersTheStarsAndTheCategories) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    keyDown(Key::TAB);
    EXPECT_EQ(quiz()->getFocus(), 0);
    keyDown(Key::TAB);
    EXPECT_EQ(quiz()->getFocus(), 1);
    keyDown(Key::TAB, false, KEYMOD_SHIFT);
    EXPECT_EQ(quiz()->getFocus(), 0);
    keyDown(Key::ENTER);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
    // Lets the feedback run out and the view close before the star panel is asked for.
    ASSERT_TRUE(playUntil([&] { return !quiz() || !quiz()->isVisible(); }, 20000));

    humanActs = false;
    const unsigned int offered = (1u << Common::COLOR_YELLOW) | (1u << Common::COLOR_BROWN);
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"colors", &offered}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_LAP_PRIZE, payload);
    Chosen stars(Common::EVENT_LAP_PRIZE_CHOSEN);
    keyDown(Key::TAB);
    const int first = quiz()->getFocus();
    EXPECT_TRUE(first == Common::COLOR_YELLOW || first == Common::COLOR_BROWN);
    keyDown(Key::TAB);
    EXPECT_NE(quiz()->getFocus(), first) << "Tab skips the stars not offered";
    keyDown(Key::TAB, false, KEYMOD_SHIFT);
    EXPECT_EQ(quiz()->getFocus(), first);
    // Space chooses as Enter does.
    keyDown(Key::SPACE);
    ASSERT_EQ(stars.colors.size(), 1u);
    EXPECT_EQ(static_cast<int>(stars.colors[0]), first);
    ASSERT_TRUE(playUntil([&] { return !quiz() || !quiz()->isVisible(); }, 20000));

    Chosen category(Common::EVENT_CATEGORY_CHOSEN);
    std::map<std::string, const void*> ana = {{"name", "Ana"}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, ana);
    ASSERT_TRUE(quiz() && quiz()->isSelectingCategory());
    // Reading order over the picture: naranja, fucsia, amarilla, then verde, marron, azul.
    keyDown(Key::TAB);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_ORANGE);
    keyDown(Key::TAB, false, KEYMOD_SHIFT);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_BLUE) << "Shift+Tab wraps to the last";
    // Four steps from azul: naranja, fucsia, amarilla, verde. The first wraps to the start and the
    // last crosses into the lower row.
    keyDown(Key::TAB);
    keyDown(Key::TAB);
    keyDown(Key::TAB);
    keyDown(Key::TAB);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_GREEN) << "the second row follows the first";
    keyDown(Key::ENTER);
    ASSERT_EQ(category.colors.size(), 1u);
    EXPECT_EQ(category.colors[0], Common::COLOR_GREEN);
}

// The pause menu, the sound panel and back, with the keys alone.
TEST_F(GameScreenTest, ThePauseMenuToTheSoundPanelAndBackByKeys) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    keyDown('p');
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause);
    MenuItem* sounds = menu()->getPauseMenu()->items()[2]; // made third: Sonidos
    // The cap of 8, two rounds of the four buttons, ends the loop if the focus never gets there;
    // the check after it tells a miss from a hit.
    int tabs = 0;
    while (!sounds->isFocused() && tabs < 8) keyDown(Key::TAB), ++tabs;
    ASSERT_TRUE(sounds->isFocused()) << "Tab reaches Sonidos";
    EXPECT_LE(tabs, 4) << "four buttons";
    keyDown(Key::ENTER);
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Sounds);

    // Remembered rather than assumed on: one toggle must differ from it and a second must bring it
    // back.
    const bool fx = AudioManager::getInstance()->effectsOn();
    keyDown(Key::DOWN); // the effects row
    keyDown(Key::ENTER);
    EXPECT_NE(AudioManager::getInstance()->effectsOn(), fx);
    keyDown(Key::TAB, false, KEYMOD_SHIFT); // back to the styles row
    keyDown(Key::DOWN);
    keyDown(Key::SPACE);
    EXPECT_EQ(AudioManager::getInstance()->effectsOn(), fx) << "Tab and the arrows walk the same rows";
    keyDown(Key::ESCAPE);
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause) << "Esc closes the sound panel only";

    // Down is used this time, where Tab was used on the way in, so both are shown to walk this
    // menu.
    MenuItem* resume = menu()->getPauseMenu()->items()[1]; // Volver al juego
    tabs = 0;
    while (!resume->isFocused() && tabs < 8) keyDown(Key::DOWN), ++tabs;
    ASSERT_TRUE(resume->isFocused());
    keyDown(Key::ENTER);
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::None);
    EXPECT_TRUE(quiz() && quiz()->isVisible()) << "back on the question";
}

// The mouse and the keys share one place: hover shows the pressed look, a click moves the focus.
TEST_F(GameScreenTest, HoverShowsThePressedLookAndAClickMovesTheFocus) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    keyDown('p');
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause);
    MenuItem* sounds = menu()->getPauseMenu()->items()[2];
    // The highlight has to follow the pointer at once, as no frame is run before the check.
    Director::getInstance()->pointerMoved(Common::SOUNDS_BUTTON_COORD);
    EXPECT_TRUE(sounds->isHighlighted()) << "the pointer over Sonidos";
    Director::getInstance()->pointerLeft();
    EXPECT_FALSE(sounds->isHighlighted());

    tap(Common::SOUNDS_BUTTON_COORD);
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Sounds);
    const bool fx = AudioManager::getInstance()->effectsOn();
    tap(Common::SOUNDS_FX_BUTTON_COORD);
    ASSERT_NE(AudioManager::getInstance()->effectsOn(), fx) << "the click toggled the effects";
    // No arrow or Tab has been pressed on this panel, so Enter can only undo the toggle if the
    // click itself left the focus on the effects row.
    keyDown(Key::ENTER);
    EXPECT_EQ(AudioManager::getInstance()->effectsOn(), fx) << "Enter presses the row the click was on";
}

// Esc over a question opens the confirmation, whose buttons are also reached through
// getPauseMenu(): leaving is item 0, staying item 1.
TEST_F(GameScreenTest, TheLeaveConfirmationIsWalkedWithTabAndStaysOnEnter) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    keyDown(Key::ESCAPE);
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Leave);
    MenuItem* leave = menu()->getPauseMenu()->items()[0];
    MenuItem* stay = menu()->getPauseMenu()->items()[1];
    int tabs = 0;
    while (!stay->isFocused() && tabs < 4) keyDown(Key::TAB), ++tabs;
    ASSERT_TRUE(stay->isFocused());
    // One step back to leaving and one forward again, so the Enter below falls on staying and the
    // question must still be there.
    keyDown(Key::TAB, false, KEYMOD_SHIFT);
    EXPECT_TRUE(leave->isFocused());
    EXPECT_FALSE(stay->isFocused()) << "one focus at a time";
    keyDown(Key::TAB);
    keyDown(Key::ENTER);
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::None) << "quedarse";
    EXPECT_TRUE(quiz() && quiz()->isVisible());
}
