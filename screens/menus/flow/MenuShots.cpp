// Named states of the menus for `brivanta-tool shot`: every screen, its questions and its panels.
#include "engine/core/Engine.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/ShotStates.h"
#include "rules/GameSaves.h"
#include "foundation/ByteBuffer.h"
#include "screens/game/MenuLayer.h"
#include "screens/menus/MainMenuScene.h"
#include "screens/menus/ModeMenuScene.h"
#include "screens/menus/NumberPlayersScene.h"
#include "screens/menus/flow/OptionsMenu.h"
#include "screens/menus/flow/PlayerNameScene.h"
#include "screens/menus/PromoScene.h"
#include "screens/menus/ShopScene.h"
#include "screens/menus/SplashScenes.h"

namespace {

// Sends a fresh press and its release through the director, as a real key would arrive, then ticks
// so that the effect is in place before the next step.
void key(int k, unsigned modifiers = KEYMOD_NONE) {
    KeyEvent e{k, modifiers, false};
    Director::getInstance()->keyDown(e);
    Director::getInstance()->keyUp(e);
    ShotStates::tick();
}

// The order matters: the player count must be set before the event, because the form reads it
// while it is being built, and the scene must exist before the event, because its layer is what
// listens for it. A single-player form sets the count to 2 itself, whatever was passed.
PlayerNameScene::PlayerNameLayer* setupFor(bool multi, int players) {
    GameSetup::resetToLoadValues();
    GameSetup::playerSettingsCount = players;
    auto* scene = ShotStates::show(PlayerNameScene::create());
    // Until this event arrives the layer has no name field, pins or OK button.
    EventManager::getInstance()->notify(multi ? Common::EVENT_SETUP_MULTI_PLAYER : Common::EVENT_SETUP_SINGLE_PLAYER);
    ShotStates::tick();
    return scene->getLayer();
}

// The continuation is set before the shop is shown, and its second argument is true only when the
// shop is to go on to the main menu. The tab is chosen once the scene is up.
ShopScene::ShopMenuLayer* shopOn(Common::ShopTab tab, Common::SceneId continueTo = Common::SCENE_NONE) {
    RefPtr<ShopScene> shop = ShopScene::create();
    shop->onContinue(continueTo, continueTo == Common::SCENE_MAIN_MENU);
    ShotStates::show(shop);
    shop->getMenuLayer()->setCurTab(tab);
    ShotStates::tick();
    return shop->getMenuLayer();
}

ShotRegistration splash1("menus", "splash-first", [] {
    ShotStates::show(RefPtr<Scene>(Landscape_Splash_Screen_Scene::scene()));
    // 1.6 s falls between the closing of the eyes at 1.5 s and their opening at 1.625 s, so a
    // change to either sequence in the splash must be matched here.
    ShotStates::tickSeconds(1.6); // the logo grown, the eyes shut for the first blink
    return true;
});
ShotRegistration splash2("menus", "splash-second", [] { return ShotStates::show(SplashScene::scene()) != nullptr; });
ShotRegistration mainMenu("menus", "main-menu", [] { return ShotStates::show(MainMenuScene::create()) != nullptr; });
ShotRegistration mainMenuFocus("menus", "main-menu-focus", [] {
    ShotStates::show(MainMenuScene::create());
    key(Key::DOWN);
    key(Key::DOWN);
    return true;
});
ShotRegistration promo("menus", "promotion", [] { return ShotStates::show(PromoScene::create()) != nullptr; });
ShotRegistration mode("menus", "mode-menu", [] {
    ShotStates::show(ModeMenuScene::create());
    key(Key::RIGHT);
    return true;
});
// Plants a stand-alone save so that choosing single player has something to resume, then removes
// it so that later states do not find it. The same false must go to setSave and removeSave, or the
// save would stay behind.
ShotRegistration modeResume("menus", "mode-resume", [] {
    Common::ByteBuffer save;
    save.write(std::string("a game in progress"));
    GameSaves::getInstance()->setSave(false, &save);
    auto* scene = ShotStates::show(ModeMenuScene::create());
    scene->getLayer()->singlePlayerCb(nullptr);
    ShotStates::tick();
    GameSaves::getInstance()->removeSave(false);
    return scene->getLayer()->isAskingResume();
});
ShotRegistration players("menus", "number-players", [] {
    ShotStates::show(NumberPlayersScene::create());
    key(Key::RIGHT);
    key(Key::RIGHT);
    return true;
});
// hasForm() tells whether the set-up event reached the layer and built the form.
ShotRegistration setupOne("menus", "setup-one-player", [] { return setupFor(false, 2)->hasForm(); });
// Attaching the field clears the default name, so the typed text stands alone. The accented
// letters also take more than one byte each in UTF-8. The field is left attached, to picture the
// form in the middle of typing.
ShotRegistration setupTyping("menus", "setup-typing", [] {
    auto* form = setupFor(false, 2);
    form->showKeyboardCb(nullptr);
    Director::getInstance()->insertText("Ñandú");
    ShotStates::tick();
    return form->getNameField()->isAttached();
});
ShotRegistration setupMulti("menus", "setup-players-2", [] { return setupFor(true, 2)->hasForm(); });
// Five names are confirmed, not six: a sixth OK would finish the set-up and open the shop. The
// names must differ, since a repeated one is refused, but no pin needs choosing because the form
// moves to a free colour after each player.
ShotRegistration setupSix("menus", "setup-players-6", [] {
    auto* form = setupFor(true, 6);
    const char* names[] = {"Ana", "Bruno", "Carla", "Dámaso", "Eugenia"};
    for (const char* n : names) {
        // Set without attaching the field, so no typing callback runs; okButtonCb checks the name
        // again before it accepts it.
        form->getNameField()->setString(n);
        form->okButtonCb(nullptr);
    }
    ShotStates::tick();
    // The index counts from zero, so 5 is the sixth player. A refused name along the way would
    // leave it lower and fail the shot.
    return form->getCurrentPlayer() == 5;
});
// The pause flag set here does not reach the next state, because the layer clears it in onExit.
ShotRegistration setupPaused("menus", "setup-paused", [] {
    auto* form = setupFor(false, 2);
    form->getMenuLayer()->homeButtonCb();
    ShotStates::tick();
    const bool ok = form->getMenuLayer()->isPaused();
    return ok;
});
ShotRegistration options("menus", "options", [] {
    ShotStates::show(OptionsMenu::create());
    key(Key::DOWN);
    return true;
});
// The open panel is the proof that the callback went through; it returns without one if a panel is
// already open or the menu is leaving.
ShotRegistration optionsRules("menus", "options-rules", [] {
    auto* scene = ShotStates::show(OptionsMenu::create());
    scene->getLayer()->rulesCb(nullptr);
    ShotStates::tick();
    return scene->getLayer()->getOpenPanel() != nullptr;
});
ShotRegistration optionsCredits("menus", "options-credits", [] {
    auto* scene = ShotStates::show(OptionsMenu::create());
    scene->getLayer()->legalsCb(nullptr);
    ShotStates::tick();
    return scene->getLayer()->getOpenPanel() != nullptr;
});
ShotRegistration optionsSound("menus", "options-sound", [] {
    auto* scene = ShotStates::show(OptionsMenu::create());
    scene->getLayer()->soundCb(nullptr);
    ShotStates::tick();
    return scene->getLayer()->getOpenPanel() != nullptr;
});
ShotRegistration packsFeatured("menus", "packs-featured", [] { return shopOn(Common::TAB_FEATURED) != nullptr; });
// The key press moves within the tab; the result checks that it did not switch to another one.
ShotRegistration packsDifficulty("menus", "packs-difficulty", [] {
    auto* shop = shopOn(Common::TAB_DIFFICULTY);
    key(Key::RIGHT);
    return shop->getCurTab() == Common::TAB_DIFFICULTY;
});
ShotRegistration packsThemes("menus", "packs-themes", [] { return shopOn(Common::TAB_THEMES)->getCurTab() == Common::TAB_THEMES; });
ShotRegistration packsThemesEnd("menus", "packs-themes-scrolled", [] {
    auto* shop = shopOn(Common::TAB_THEMES);
    // One press and one tick at a time, so each move is handled before the next begins.
    for (int i = 0; i < 6; ++i) key(Key::RIGHT);
    return shop != nullptr;
});
ShotRegistration packsHelp("menus", "packs-help", [] {
    auto* shop = shopOn(Common::TAB_DIFFICULTY);
    shop->helpCb(nullptr);
    ShotStates::tick();
    return shop->getHelpPanel() != nullptr;
});
// The only pack state with a continuation, so onContinue gets true here and false in the others.
ShotRegistration packsFromMenu("menus", "packs-over-main-menu", [] {
    return shopOn(Common::TAB_THEMES, Common::SCENE_MAIN_MENU) != nullptr;
});

} // namespace
