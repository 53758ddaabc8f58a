// Whole paths as a player takes them, once by touches at the buttons' places and once by keys alone.
#include "MenuFixture.h"

namespace {

// Each test runs twice, and the bool parameter picks the input: false taps items or places on the
// screen, true presses keys. The helpers branch on keys() and meet again on the same checks.
// During a fade the running scene is the transition, so on<T>() and accessors such as shop()
// return null; that is why a step that changes screens settles before the next check. An ASSERT
// inside a helper ends the helper alone, not the test, so the tests check the screen again
// themselves.
class Paths : public MenuTest, public ::testing::WithParamInterface<bool> {
protected:
    bool keys() const { return GetParam(); }

    void launchToMainMenu() {
        open(Common::SCENE_LANDSCAPE_SPLASH);
        s->runFrames(10);
        skip();
        s->runFrames(1);
        ASSERT_TRUE(mainMenu()) << "a click or a key skips both splashes at once";
        ASSERT_FALSE(fading());
    }
    void skip() {
        if (keys()) s->press(Key::SPACE);
        else s->tapAt({480, 320});
    }
    // Item 0 takes one DOWN and each further item one more, so index 2 is three DOWNs and then
    // ENTER. The count holds only if nothing on the menu has the focus yet.
    void pressMain(int index) {
        if (keys()) {
            s->press(Key::DOWN); // the first key focuses "Jugar"
            for (int i = 0; i < index; ++i) s->press(Key::DOWN);
            s->press(Key::ENTER);
        } else {
            s->tap(mainItem(index));
        }
        settle();
    }
    // The setup form of the current player: a name, a pin and (one player) a level, then OK.
    void enterPlayer(const std::string& name, int pin, int level = -1) {
        auto* form = setup();
        ASSERT_TRUE(form && form->hasForm());
        if (keys()) {
            // From OK (focused when the form opens): back over the levels and the pins to the name.
            KeyboardFocus::focus(form->getOkItem());
            // The pins are one Tab stop and so are the levels. With levels the way back is OK,
            // levels, pins, name: three steps. A form without them has no level item 0 and takes
            // two.
            const int back = form->getLevelItem(0) ? 3 : 2;
            for (int i = 0; i < back; ++i) s->press(Key::TAB, KEYMOD_SHIFT);
            ASSERT_EQ(KeyboardFocus::focusedItem(), form->getNameItem());
            s->press(Key::ENTER);
        } else {
            s->tap(form->getNameItem());
        }
        ASSERT_TRUE(form->getNameField()->isAttached());
        s->type(name);
        s->press(Key::ENTER);
        // Typing must have ended here, or the keys that follow would still go to the name field.
        ASSERT_FALSE(form->getNameField()->isAttached());
        if (keys()) {
            // Tab from the name has to land on a pin, which the cast checks. The focus is then set
            // straight on the wanted pin, so no count of arrow presses depends on which pins
            // earlier players took.
            s->press(Key::TAB);
            ASSERT_TRUE(dynamic_cast<MenuItemSprite*>(KeyboardFocus::focusedItem()));
            // Walk to the wanted pin from the first enabled one.
            KeyboardFocus::focus(form->getPinItem(pin));
            s->press(Key::SPACE);
            if (level >= 0) {
                s->press(Key::TAB);
                // The RIGHTs are counted from the leftmost level, so the LEFTs come first to undo
                // whichever level had the focus. A level of 2 then means two RIGHTs, matching the
                // index the touch path gives getLevelItem.
                for (int i = 0; i < 3; ++i) s->press(Key::LEFT);
                for (int i = 0; i < level; ++i) s->press(Key::RIGHT);
                s->press(Key::ENTER);
                s->press(Key::TAB);
            } else {
                s->press(Key::TAB);
            }
            // Proves that the Tabs were counted right; ENTER on another item would not send the
            // form.
            ASSERT_EQ(KeyboardFocus::focusedItem(), form->getOkItem());
            s->press(Key::ENTER);
        } else {
            s->tap(form->getPinItem(pin));
            if (level >= 0) s->tap(form->getLevelItem(level));
            s->tap(form->getOkItem());
        }
        // Two frames are enough for the next player's form to appear, but not for a fade. After
        // the last player the caller must settle before looking for the shop.
        s->runFrames(2);
    }
    void continueOnShop() {
        ASSERT_TRUE(shop());
        if (keys()) s->press(Key::ENTER);
        else s->tap(shop()->getContinueItem());
        settle();
    }
    // The two ways in differ: Escape opens the Leave panel directly, while the home button opens
    // Pause, whose first item leads to Leave. Both panels are read through getPauseMenu(), so its
    // items are fetched again after the panel changes.
    void leaveGame() {
        auto* game = on<GameScene>();
        ASSERT_TRUE(game);
        if (keys()) {
            s->press(Key::ESCAPE);
            ASSERT_EQ(game->getMenuLayer()->openPanel(), MenuLayer::Panel::Leave);
            s->press(Key::RIGHT);
            s->press(Key::ENTER);
        } else {
            s->tapAtPixels(Common::BOARD_HOME_BUTTON_COORD);
            ASSERT_EQ(game->getMenuLayer()->openPanel(), MenuLayer::Panel::Pause);
            s->tap(game->getMenuLayer()->getPauseMenu()->items()[0]);
            ASSERT_EQ(game->getMenuLayer()->openPanel(), MenuLayer::Panel::Leave);
            s->tap(game->getMenuLayer()->getPauseMenu()->items()[0]);
        }
        settle();
        ASSERT_TRUE(mainMenu());
    }
};

} // namespace

TEST_P(Paths, OnePlayerFromLaunchToTheGameAndBack) {
    launchToMainMenu();
    pressMain(0);
    ASSERT_TRUE(modeMenu());
    if (keys()) s->press('1');
    else s->tap(modeMenu()->getModeMenu()->items()[0]);
    settle();
    enterPlayer("Ñandú", Common::COLOR_ORANGE, Common::GAME_LEVEL_SABIO);
    settle();
    ASSERT_TRUE(shop());
    // Slot 0 holds the player and slot 1 the computer's opponent, which takes its name from the
    // level and its colour from the player's choice.
    EXPECT_EQ(GameSetup::playerSettings[0].name, "Ñandú");
    EXPECT_EQ(GameSetup::playerSettings[0].color, Common::COLOR_ORANGE);
    EXPECT_EQ(GameSetup::playerSettings[1].name, "Sabio");
    EXPECT_EQ(GameSetup::playerSettings[1].npcLevel, Common::GAME_LEVEL_SABIO);
    EXPECT_EQ(GameSetup::playerSettings[1].color, Common::COLOR_GREEN) << "orange is followed by green";
    continueOnShop();
    ASSERT_TRUE(on<GameScene>());
    EXPECT_EQ(current(), Common::SCENE_GAME);
    leaveGame();
}

TEST_P(Paths, FourPlayersWithChosenPins) {
    launchToMainMenu();
    pressMain(0);
    if (keys()) s->press('2');
    else s->tap(modeMenu()->getModeMenu()->items()[1]);
    settle();
    ASSERT_TRUE(on<NumberPlayersScene>());
    // Four players is the key '4' but the third item, index 2.
    if (keys()) s->press('4');
    else s->tap(on<NumberPlayersScene>()->getLayer()->getMenu()->items()[2]);
    settle();
    const int pins[] = {Common::COLOR_BLUE, Common::COLOR_PINK, Common::COLOR_GREEN, Common::COLOR_BROWN};
    const char* names[] = {"Ana", "Luis", "Sofía", "Tomás"};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(names[p]);
        ASSERT_TRUE(setup());
        ASSERT_EQ(setup()->getCurrentPlayer(), static_cast<unsigned>(p));
        // With p = 2, for example, the blue and pink pins of the first two players must be off;
        // for the first player the loop checks nothing.
        for (int q = 0; q < p; ++q) EXPECT_FALSE(setup()->getPinItem(pins[q])->isEnabled()) << "a taken pin is off";
        enterPlayer(names[p], pins[p]);
    }
    settle();
    ASSERT_TRUE(shop());
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(GameSetup::playerSettings[p].name, names[p]);
        EXPECT_EQ(GameSetup::playerSettings[p].color, pins[p]);
        EXPECT_FALSE(GameSetup::playerSettings[p].npc);
    }
    EXPECT_EQ(GameSetup::playerSettingsCount, 4);
    continueOnShop();
    ASSERT_TRUE(on<GameScene>());
    leaveGame();
}

TEST_P(Paths, ResumeASavedGame) {
    // Has to come before the launch, because it plays a game of its own and then resets the
    // director, the scene manager and the setup records.
    makeRealSave();
    launchToMainMenu();
    pressMain(0);
    if (keys()) s->press('1');
    else s->tap(modeMenu()->getModeMenu()->items()[0]);
    // No settle is needed: with a save present the question appears on the mode menu itself
    // instead of a new screen.
    ASSERT_TRUE(modeMenu()->isAskingResume());
    if (keys()) s->press('r');
    else s->tap(modeMenu()->getResumeMenu()->items()[1]);
    settle();
    ASSERT_TRUE(on<GameScene>());
    EXPECT_TRUE(GameSetup::isGameLoaded);
    // The setup records were reset after the save was made and no name was typed since, so "Ana"
    // can only come from the save.
    EXPECT_TRUE(on<GameScene>()->getBoardLayer()->getPlayer("Ana"));
    leaveGame();
}

TEST_P(Paths, TiendaAndBackKeepsTheMenuAndTheMusic) {
    launchToMainMenu();
    Scene* menu = s->runningScene();
    const size_t musicStarts = s->audio().count("playBackgroundMusic");
    pressMain(2);
    ASSERT_TRUE(shop());
    // The difficulty tab, its first pack flipped.
    if (keys()) {
        s->press('2');
    } else {
        const Rect& r = Common::SHOP_TAB_RECTS[Common::TAB_DIFFICULTY];
        s->tapAtPixels({r.midX(), r.midY()});
    }
    ASSERT_EQ(shop()->getCurTab(), Common::TAB_DIFFICULTY);
    ShopScene::PackLayer* row = shop()->getTab(Common::TAB_DIFFICULTY)->getPackLayer();
    // The pack's number is kept, not the object: each check builds a new Pack from it, once right
    // after the flip and once after leaving the shop.
    const int pack = row->packOf(row->getItems()[0].get());
    const bool before = Common::Pack(pack).isSelected();
    if (keys()) {
        s->press(Key::RIGHT);
        s->press(Key::SPACE);
    } else {
        s->tap(row->getItems()[0].get());
    }
    EXPECT_NE(Common::Pack(pack).isSelected(), before) << "stored at once";
    if (keys()) s->press(Key::ESCAPE);
    else s->tap(shop()->getContinueItem());
    // Three frames instead of a settle, since the shop is taken off the menu without a fade; a
    // transition still running would fail the next check.
    s->runFrames(3);
    EXPECT_EQ(s->runningScene(), menu) << "the same main menu, uncovered";
    EXPECT_EQ(current(), Common::SCENE_MAIN_MENU);
    EXPECT_EQ(s->audio().count("playBackgroundMusic"), musicStarts);
    EXPECT_NE(Common::Pack(pack).isSelected(), before);
}

TEST_P(Paths, TheResultsPanelsPackButton) {
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    open(Common::SCENE_GAME);
    ASSERT_TRUE(on<GameScene>());
    on<GameScene>()->getBoardLayer()->shopCb(nullptr);
    s->runFrames(1);
    ASSERT_TRUE(shop()) << "in place of the game, without a transition";
    EXPECT_EQ(shop()->continueTarget().id, Common::SCENE_MAIN_MENU);
    // A stack of one shows that the shop replaced the game. Nothing lies beneath to uncover, so
    // leaving goes to the continue target and needs a settle.
    EXPECT_EQ(s->director()->getSceneStackSize(), 1u);
    if (keys()) s->press(Key::ESCAPE);
    else s->tap(shop()->getContinueItem());
    settle();
    EXPECT_TRUE(mainMenu());
}

// The generator's name ends each test's name, as in TouchesAndKeys/Paths.ResumeASavedGame/Keys, so
// a failure tells which input broke.
INSTANTIATE_TEST_SUITE_P(TouchesAndKeys, Paths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Keys" : "Touches"; });
