// The menus' behaviour where a careless reading would lose a save, lock the setup or scroll wrong.
#include "MenuFixture.h"

namespace {

// The helpers return plain pointers to layers of the running screen. After a change of screen such
// a pointer must not be used again; the tests then ask setup() or shop() anew, even when the same
// kind of screen comes back.
class Mends : public MenuTest {
protected:
    // The one-player setup form, from the mode menu.
    PlayerNameScene::PlayerNameLayer* onePlayerSetup() {
        open(Common::SCENE_MODE_MENU);
        // Leads straight to the setup only while no one-player save exists. With a save the resume
        // question opens and setup() finds no form.
        s->tap(modeMenu()->getModeMenu()->items()[0]);
        settle();
        return setup();
    }
    // Opens the keyboard on the name, empties it and types the text, without ending with Enter.
    void retype(PlayerNameScene::PlayerNameLayer* form, const std::string& text) {
        s->tap(form->getNameItem());
        // Twelve deletions are enough for the names used here: JUGADOR 1 has nine characters,
        // Astuto six. A test that enters a longer name needs a higher count.
        for (int i = 0; i < 12; ++i) s->director()->deleteBackward();
        s->type(text);
    }
    // Pushes the pack screen over the main menu through its third entry. It runs two frames
    // instead of settling, which is enough for shop() to find the layer.
    ShopScene::ShopMenuLayer* shopOverMenu() {
        open(Common::SCENE_MAIN_MENU);
        settle();
        s->tap(mainItem(2));
        s->runFrames(2);
        return shop();
    }
};

TEST_F(Mends, EscWithThePauseMenuOpenOnTheSetupClosesItAndTheSetupStillWorks) {
    auto* form = onePlayerSetup();
    ASSERT_TRUE(form);
    s->tapAtPixels(Common::BOARD_HOME_BUTTON_COORD);
    ASSERT_TRUE(form->getMenuLayer()->isPaused());
    // The pause is held in two places, the menu layer and this flag. Both are checked on the way
    // in and on the way out, since a flag left set would outlive the panel.
    ASSERT_TRUE(gamePaused);
    // One tap tests two things, because the pin and the button overlap: the pin must stay unpicked
    // and the rules must open.
    s->tap(form->getPinItem(Common::COLOR_BLUE)); // under the pause menu's "Reglamento"
    EXPECT_EQ(form->getSelectedColor(), Common::COLOR_GREEN) << "the form does nothing while paused";
    ASSERT_EQ(form->getMenuLayer()->openPanel(), MenuLayer::Panel::Rules) << "the click is the button's on top";
    // Each Esc goes back one level: rules to pause menu, then pause menu to the form. Neither may
    // leave the setup.
    s->press(Key::ESCAPE);
    ASSERT_EQ(form->getMenuLayer()->openPanel(), MenuLayer::Panel::Pause) << "Esc closes the rules first";
    s->press(Key::ESCAPE);
    EXPECT_FALSE(form->getMenuLayer()->isPaused());
    EXPECT_FALSE(gamePaused);
    EXPECT_TRUE(setup()) << "still on the setup";
    // The same pin that was refused before now answers, which shows that the pause was the reason
    // and not the pin.
    s->tap(form->getPinItem(Common::COLOR_BLUE));
    EXPECT_EQ(form->getSelectedColor(), Common::COLOR_BLUE);
}

TEST_F(Mends, LeavingTheSetupFromItsPauseMenuGoesAtOnceAndClearsThePause) {
    auto* form = onePlayerSetup();
    s->tapAtPixels(Common::BOARD_HOME_BUTTON_COORD);
    s->tap(form->getMenuLayer()->getPauseMenu()->items()[0]); // "Ir al menú principal"
    // Checked before the settle, while the form still exists. The question about leaving belongs
    // to a game in progress, and here none has begun.
    EXPECT_NE(form->getMenuLayer()->openPanel(), MenuLayer::Panel::Leave) << "no game exists: nothing to keep saved";
    settle();
    ASSERT_TRUE(mainMenu());
    EXPECT_FALSE(gamePaused);
    // A new game can start: the number-of-players buttons answer.
    s->tap(mainItem(0));
    settle();
    s->tap(modeMenu()->getModeMenu()->items()[1]);
    settle();
    s->tap(on<NumberPlayersScene>()->getLayer()->getMenu()->items()[0]);
    settle();
    EXPECT_TRUE(setup());
}

// Follows one save through three tries: backing out of the setup, backing out of the pack screen,
// and continuing. Only the last may remove it.
TEST_F(Mends, ANewGameReplacesTheSaveOnlyWhenItStarts) {
    makeRealSave();
    // "Nuevo", then back out of the setup: the save is still there.
    open(Common::SCENE_MODE_MENU);
    s->tap(modeMenu()->getModeMenu()->items()[0]);
    // No settle between the two taps, because the resume question opens on the mode menu itself
    // and not on a new screen.
    s->tap(modeMenu()->getResumeMenu()->items()[0]);
    settle();
    ASSERT_TRUE(setup());
    EXPECT_TRUE(hasSave(false));
    s->press(Key::ESCAPE);
    settle();
    ASSERT_TRUE(modeMenu());
    EXPECT_TRUE(hasSave(false));
    // "Nuevo" again, through the packs, and back from the pack screen: still there.
    s->tap(modeMenu()->getModeMenu()->items()[0]);
    s->tap(modeMenu()->getResumeMenu()->items()[0]);
    settle();
    // Asks for the form again, since Esc closed the earlier setup and this is a new one.
    s->tap(setup()->getOkItem());
    settle();
    ASSERT_TRUE(shop());
    s->press(Key::ESCAPE);
    settle();
    ASSERT_TRUE(setup());
    EXPECT_TRUE(hasSave(false));
    // Continuing starts the game: only now is the old save gone.
    s->tap(setup()->getOkItem());
    settle();
    s->tap(shop()->getContinueItem());
    // Checked before the settle, so the save has to go with the tap on Continue itself and not at
    // some later moment of the change to the game.
    EXPECT_FALSE(hasSave(false));
    settle();
    ASSERT_TRUE(on<GameScene>());
    EXPECT_FALSE(GameSetup::isGameLoaded);
    EXPECT_NE(on<GameScene>()->getBoardLayer()->getPlayer("JUGADOR 1"), nullptr) << "the new game, not the old one";
}

TEST_F(Mends, NamesAreTrimmedAndOnlySpacesAreRefused) {
    auto* form = onePlayerSetup();
    s->tap(form->getNameItem());
    // Three spaces trim to nothing, and an empty name is refused: the default comes back, a hint
    // appears and OK stays usable.
    s->type("   ");
    s->press(Key::ENTER);
    EXPECT_EQ(form->getNameField()->getString(), "JUGADOR 1") << "the default name comes back";
    EXPECT_FALSE(form->getHintLabel()->getString().empty()) << "with a word why";
    EXPECT_TRUE(form->getOkItem()->isEnabled());
    s->tap(form->getNameItem());
    // Opening the field again takes the old hint away.
    EXPECT_TRUE(form->getHintLabel()->getString().empty());
    // Two spaces in front and one behind must go. The text is typed without deleting first, so the
    // result Ana also shows that the default name gives way to what is typed.
    s->type("  Ana ");
    s->press(Key::ENTER);
    EXPECT_EQ(form->getNameField()->getString(), "Ana");
    // A name typed but not ended with Enter counts when OK is pressed.
    retype(form, "Astuto");
    // The tap ends the typing and takes the name over before it is judged. Astuto belongs to the
    // computer player, so OK goes dead and the setup stays.
    s->tap(form->getOkItem());
    EXPECT_FALSE(form->getOkItem()->isEnabled()) << "no person takes the computer's name";
    EXPECT_TRUE(setup());
    // The comparison minds upper and lower case: astuto differs from Astuto, is accepted, and
    // reaches the game setup as typed.
    retype(form, "astuto");
    EXPECT_EQ(form->getNameField()->getString(), "astuto");
    EXPECT_TRUE(form->getOkItem()->isEnabled());
    s->tap(form->getOkItem());
    settle();
    ASSERT_TRUE(shop());
    EXPECT_EQ(GameSetup::playerSettings[0].name, "astuto");
}

TEST_F(Mends, TheSecondPlayerCannotTakeTheFirstPlayersName) {
    open(Common::SCENE_NUMBER_PLAYERS);
    s->press('2');
    settle();
    auto* form = setup();
    ASSERT_TRUE(form);
    s->tap(form->getNameItem());
    s->type("Ana");
    s->press(Key::ENTER);
    s->tap(form->getOkItem());
    // Players count from 0, so 1 is the second player. OK moves on to that player within the same
    // form, with no change of screen and no settle.
    ASSERT_EQ(form->getCurrentPlayer(), 1u);
    EXPECT_EQ(form->getNameField()->getString(), "JUGADOR 2");
    EXPECT_EQ(form->getSelectedColor(), Common::COLOR_YELLOW) << "the lowest colour left";
    s->tap(form->getNameItem());
    // The same name as the first player's. It can be typed and ended with Enter, but OK is
    // disabled, so it cannot be confirmed.
    s->type("Ana");
    s->press(Key::ENTER);
    EXPECT_FALSE(form->getOkItem()->isEnabled());
}

TEST_F(Mends, SixPlayersTakeEveryPinAndTheLastStartsOnTheOneLeft) {
    open(Common::SCENE_NUMBER_PLAYERS);
    s->press('6');
    settle();
    auto* form = setup();
    // Picks from the top down and leaves out green. Player one takes pin 5, player two pin 4, and
    // so on to player five with pin 1. Green stays free all along as the lowest colour, so each of
    // them starts on it and has to move away.
    const int order[] = {5, 4, 3, 2, 1};
    for (int p = 0; p < 5; ++p) {
        s->tap(form->getPinItem(order[p]));
        s->tap(form->getOkItem());
    }
    EXPECT_EQ(form->getSelectedColor(), Common::COLOR_GREEN);
    // Pins 1 to 5 are the five just taken; all of them must be dead for the sixth player.
    for (int c = 1; c < 6; ++c) EXPECT_FALSE(form->getPinItem(c)->isEnabled());
    s->tap(form->getPinItem(3));
    EXPECT_EQ(form->getSelectedColor(), Common::COLOR_GREEN) << "a taken pin cannot be pressed";
}

TEST_F(Mends, EscClosesAnOpenPanelBeforeLeavingTheScreen) {
    open(Common::SCENE_OPTIONS);
    auto* options = on<OptionsMenu>()->getLayer();
    // The three entries open different panels, but one rule holds for them: the menu is off while
    // a panel is open and back on after Esc. The next round depends on that, as its tap needs a
    // working menu.
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        s->tap(options->getMenu()->items()[entry]);
        s->runFrames(1);
        ASSERT_TRUE(options->getOpenPanel());
        EXPECT_FALSE(options->getMenu()->isEnabled()) << "the entries underneath do not react";
        s->press(Key::ESCAPE);
        s->runFrames(1);
        EXPECT_FALSE(options->getOpenPanel());
        EXPECT_TRUE(options->getMenu()->isEnabled());
        EXPECT_EQ(current(), Common::SCENE_OPTIONS);
    }
    EXPECT_FALSE(options->getLogoutItem()->isVisible()) << "nobody is logged in";

    // The same rule on the pack screen, where F1 opens the help. From here on the options layer is
    // gone and its pointer must not be used.
    auto* packs = shopOverMenu();
    packs->setCurTab(Common::TAB_THEMES);
    s->press(Key::F1);
    ASSERT_TRUE(packs->getHelpPanel());
    s->press(Key::ESCAPE);
    EXPECT_FALSE(packs->getHelpPanel());
    EXPECT_TRUE(shop()) << "still on the pack screen";
}

TEST_F(Mends, TheCreditsShowEveryLine) {
    open(Common::SCENE_OPTIONS);
    auto* options = on<OptionsMenu>()->getLayer();
    s->tap(options->getMenu()->items()[1]);
    // Gives null if the entry opened a panel of another type, which the next line catches before
    // the panel is used.
    auto* panel = dynamic_cast<GenericText*>(options->getOpenPanel());
    ASSERT_TRUE(panel);
    // Each credit line is one child of the content, so the two numbers must agree; a line added to
    // the credits has to be counted in the constant.
    EXPECT_EQ(panel->getContentLayer()->getContent()->getChildrenCount(), OptionsMenu::CREDIT_LINE_COUNT);
}

TEST_F(Mends, ASlowDragScrollsThePacksAndItsReleaseTogglesNothing) {
    auto* packs = shopOverMenu();
    packs->setCurTab(Common::TAB_THEMES);
    ShopScene::PackLayer* row = packs->getTab(Common::TAB_THEMES)->getPackLayer();
    // A row that fits on the screen has nothing to scroll, and the check on the offset further
    // down would then say nothing about dragging.
    ASSERT_GT(row->getScroller()->maxScroll(), 0) << "six themes do not fit";
    MenuItemSprite* first = row->getItems()[0].get();
    const int pack = row->packOf(first);
    const bool before = Common::Pack(pack).isSelected();
    const Rect box = first->boundingBoxInPixels();
    Point p{box.midX(), box.midY()};
    s->director()->touchDown(1, p);
    // Sixty steps of 1 pixel make 60 to the left, with 30 of sideways drift to show that a slanted
    // drag still scrolls. The offset only has to pass 30, so the row may use up part of the way
    // before it starts to follow.
    for (int i = 0; i < 60; ++i) {
        p.x -= 1; // a pixel a frame, below any per-event threshold
        p.y += 0.5f;
        s->director()->touchMove(1, p);
        s->runFrames(1);
    }
    s->director()->touchUp(1, p);
    s->runFrames(1);
    EXPECT_GT(row->getScroller()->scrollOffset(), 30);
    EXPECT_EQ(Common::Pack(pack).isSelected(), before) << "a drag is not a tap";

    // A tab switches only when released inside the tab pressed.
    const Rect& r = Common::SHOP_TAB_RECTS[Common::TAB_DIFFICULTY];
    s->director()->touchDown(2, {r.midX(), r.midY()});
    // Pressed on the tab but released 200 pixels away, so the tab must not change. The full tap
    // after it does change it, which shows that the spot itself was right.
    s->director()->touchUp(2, {r.midX(), r.midY() - 200});
    EXPECT_EQ(packs->getCurTab(), Common::TAB_THEMES);
    s->tapAtPixels({r.midX(), r.midY()});
    EXPECT_EQ(packs->getCurTab(), Common::TAB_DIFFICULTY);
}

TEST_F(Mends, ThePacksDoNotScrollOrToggleUnderTheHelp) {
    auto* packs = shopOverMenu();
    packs->setCurTab(Common::TAB_THEMES);
    ShopScene::PackLayer* row = packs->getTab(Common::TAB_THEMES)->getPackLayer();
    // Calls the callback directly, so the test does not depend on where the help button lies.
    packs->helpCb(nullptr);
    ASSERT_TRUE(packs->getHelpPanel());
    MenuItemSprite* first = row->getItems()[0].get();
    const bool before = Common::Pack(row->packOf(first)).isSelected();
    const Rect box = first->boundingBoxInPixels();
    s->director()->touchDown(1, {box.midX(), box.midY()});
    // A jump of 100 pixels in one event, much more than the slow drag that scrolls the row when no
    // help is open.
    s->director()->touchMove(1, {box.midX() - 100, box.midY()});
    s->director()->touchUp(1, {box.midX() - 100, box.midY()});
    EXPECT_EQ(row->getScroller()->scrollOffset(), 0);
    packs->scrollWheel(-3);
    EXPECT_EQ(row->getScroller()->scrollOffset(), 0);
    // Goes past the touch handling and calls the toggle itself, so the refusal must hold in the
    // callback too and not only because the help covers the cards.
    row->toggleCb(first);
    EXPECT_EQ(Common::Pack(row->packOf(first)).isSelected(), before);
}

TEST_F(Mends, KeysWalkThePacksAndKeepTheFocusInView) {
    auto* packs = shopOverMenu();
    s->press('3');
    ASSERT_EQ(packs->getCurTab(), Common::TAB_THEMES);
    ShopScene::PackLayer* row = packs->getTab(Common::TAB_THEMES)->getPackLayer();
    // One press per card has to end with the focus on the last card, and the row must have
    // scrolled all the way to show it.
    for (size_t i = 0; i < row->getItems().size(); ++i) s->press(Key::RIGHT);
    EXPECT_TRUE(row->getItems().back()->isFocused());
    EXPECT_FLOAT_EQ(row->getScroller()->scrollOffset(), row->getScroller()->maxScroll());
    const int last = row->packOf(row->getItems().back().get());
    const bool before = Common::Pack(last).isSelected();
    s->press(Key::SPACE);
    EXPECT_NE(Common::Pack(last).isSelected(), before);
    // From the themes tab, Ctrl+Tab goes to the featured tab.
    s->press(Key::TAB, KEYMOD_CTRL);
    EXPECT_EQ(packs->getCurTab(), Common::TAB_FEATURED);
    // A wheel event without movement. Nothing is checked afterwards; the call only has to return.
    packs->scrollWheel(0);
}

TEST_F(Mends, TheCoinLabelFollowsTheBalance) {
    auto* packs = shopOverMenu();
    EXPECT_EQ(packs->getCoinLabel()->getString(), "0");
    Common::setUserU64(Common::VIRTUAL_CURRENCY_KEY, 1234);
    // The balance is written straight to the settings, so the label has to learn of it through
    // this event.
    EventManager::getInstance()->notify(Common::EVENT_VC_CHANGED);
    EXPECT_EQ(packs->getCoinLabel()->getString(), "1234");
}

} // namespace

namespace {

TEST_F(Mends, DamagedPackSettingsFallBackToTheDefaults) {
    Settings* store = Settings::getInstance();
    const std::string db = Common::Pack(2).getDB();
    const std::string prio = db + Common::PACK_PRIORITY_SUFFIX;
    // A sound value next to the damaged ones, to show that the repair touches only what it cannot
    // read.
    Common::Pack(3).isSelected(true);
    // The damage has to be in the store before the pack screen is opened below. The switch gets
    // text that is no yes-or-no value, and the priority gets a word in place of a number.
    store->setString(db, "yes please");
    store->setString(prio, "first");
    auto* packs = shopOverMenu();
    ASSERT_TRUE(packs);
    EXPECT_FALSE(Common::Pack(2).isSelected());
    EXPECT_GE(Common::Pack(2).getPriority(), 0) << "a priority of its own again";
    EXPECT_TRUE(Common::Pack(3).isSelected()) << "sound settings are kept";
    // The card shows the switch as it now stands, and a tap flips it.
    packs->setCurTab(Common::TAB_DIFFICULTY);
    ShopScene::PackLayer* row = packs->getTab(Common::TAB_DIFFICULTY)->getPackLayer();
    // Finds the card by its pack number, since its place in the row need not match. If no card
    // carried pack 2, nothing would be toggled and the last check would fail.
    for (auto& card : row->getItems())
        if (row->packOf(card.get()) == 2) row->toggleCb(card.get());
    EXPECT_TRUE(Common::Pack(2).isSelected());
}

} // namespace

#include "screens/game/SoundLayer.h"

namespace {

TEST_F(Mends, TheVolumeSliderFollowsAFastDragAndStoresTheVolumeWhenLetGo) {
    open(Common::SCENE_OPTIONS);
    auto* options = on<OptionsMenu>()->getLayer();
    s->tap(options->getMenu()->items()[2]);
    s->runFrames(1);
    auto* sound = dynamic_cast<SoundLayer*>(options->getOpenPanel());
    ASSERT_TRUE(sound);
    Settings* store = Settings::getInstance();
    // Compared with itself later, so it does not matter whether a volume was stored before; if
    // none was, both reads give -1.
    const float stored = store->getFloat("SoundVolume", -1);
    const Point thumb = sound->getThumb()->getPositionInPixels();
    const float right = Common::SOUNDS_SLIDER_MIN_X + Common::SOUNDS_SLIDER_SIZE_X;
    s->director()->touchDown(1, thumb);
    s->director()->touchMove(1, {thumb.x + 20, thumb.y});
    // Ends 80 pixels beyond the right end and 60 off the track. The thumb stays grabbed and the
    // value stops at the maximum of 100.
    s->director()->touchMove(1, {right + 80, thumb.y + 60}); // far from the thumb in one event
    EXPECT_FLOAT_EQ(AudioManager::getInstance()->getMusicVolume(), 100) << "the grabbed thumb follows";
    EXPECT_FLOAT_EQ(store->getFloat("SoundVolume", -1), stored) << "not written while dragging";
    s->director()->touchUp(1, {right + 80, thumb.y + 60});
    // Letting go writes the volume. The store holds a fraction where the audio manager counts to
    // 100, so 100 is stored as 1.0.
    EXPECT_FLOAT_EQ(store->getFloat("SoundVolume", -1), 1.0f);
}

} // namespace

#include "screens/menus/PromoScene.h"

namespace {

TEST_F(Mends, HoverShowsThePressedLookUntilThePointerLeaves) {
    open(Common::SCENE_MAIN_MENU);
    MenuItem* play = mainItem(0);
    const Size size = play->getContentSize();
    // The middle of the button goes from its own coordinates to the world's and is then multiplied
    // by the content scale, because pointerMoved() takes pixels.
    const Point centre = play->convertToWorldSpace({size.width / 2, size.height / 2}) * s->director()->getContentScaleFactor();
    s->director()->pointerMoved(centre);
    EXPECT_TRUE(play->isHighlighted());
    s->director()->pointerLeft();
    EXPECT_FALSE(play->isHighlighted()) << "nothing stays pressed when the pointer leaves the window";
}

TEST_F(Mends, ThePromotionLinkGoesToTheBrowserOnlyWhenSetAndHttps) {
    std::vector<std::string> opened;
    // Takes the place of the call that would open a browser and keeps each link, so the test can
    // tell a refused link from one passed on.
    Host::HostBridge::getInstance()->registerMethod(Host::ANALYTICS_CLASS, "openBrowser", Host::SIG_S_VOID,
                                                    [&](const Host::Args& a) {
                                                        opened.push_back(std::get<std::string>(a.at(0)));
                                                        return Host::Value{};
                                                    });
    open(Common::SCENE_PROMO);
    // The menu layer is taken as the last child of the scene. A child added after it would make
    // the cast give null, and the next line would report that.
    auto* layer = dynamic_cast<PromoScene::MenuLayer*>(s->runningScene()->getChildren().back().get());
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->promoCb(nullptr)) << "empty by default: nothing opens";
    // Each entry breaks one condition: another scheme, no host, a space or a line break, a host
    // that begins with a dash, or quotes and shell characters in the path.
    const char* refused[] = {"http://example.com", "javascript:alert(1)", "https://", "https://a b", "https://x\n",
                             "https://-oProxyCommand=x", "file:///etc/passwd", "https://ex.com/\"$(id)\""};
    for (const char* link : refused) {
        Settings::getInstance()->setString(PromoScene::LINK_KEY, link);
        // The return value and the empty list of opened links are both checked, as a callback
        // could report false and still make the call.
        EXPECT_FALSE(layer->promoCb(nullptr)) << link;
    }
    EXPECT_TRUE(opened.empty());
    // A question mark, an equals sign and an ampersand are ordinary in a link, so this one must
    // pass and arrive unchanged.
    Settings::getInstance()->setString(PromoScene::LINK_KEY, "https://brivanta.example/juegos?x=1&y=2");
    EXPECT_TRUE(layer->promoCb(nullptr));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://brivanta.example/juegos?x=1&y=2");
}

} // namespace
