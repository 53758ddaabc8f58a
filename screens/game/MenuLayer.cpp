/*
 * Runs the home button and the panels behind it as a small state machine whose current state is
 * `panel`. Opening the pause menu silences the audio and takes the registered nodes out of the
 * running scene; continuing undoes both and drops the panels. The leave confirmation reuses the
 * pause panel with new contents, the rules lie on top of it, and the sound panel stands beside it
 * while it is hidden. Button callbacks and the Back key go through the same methods, which check
 * `panel` or `pausePanel` first, so a call that doesn't fit the state does nothing.
 */
#include "screens/game/MenuLayer.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextField.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/game/GameArt.h"
#include "screens/game/GameRules.h"
#include "screens/game/Leaving.h"
#include "screens/game/PanelFocus.h"
#include "screens/game/Pausable.h"
#include "screens/game/SoundLayer.h"

namespace {
// Height of the warning picture's space above its buttons, in design units: the text is made to fit it.
constexpr float LEAVE_TEXT_HEIGHT = 290;

// The width is the label's own; the height is the smaller of the label's and the picture's free
// space, converted by sprite scale and content scale. With a sprite scale of 1 and a content scale
// of 2, for example, the cap would be 290 * 1 / 2 = 145.
Size leaveTextBox() {
    const float c = Director::getInstance()->getContentScaleFactor();
    return {Common::GOHOME_LABEL_SIZE.width,
            std::min(Common::GOHOME_LABEL_SIZE.height, LEAVE_TEXT_HEIGHT * Common::SPRITE_SCALE / c)};
}

RefPtr<MenuItemSprite> button(const char* normal, const char* pressed, const Point& at, MenuItem::Callback cb) {
    RefPtr<MenuItemSprite> item =
        MenuItemSprite::create(GameArt::frame(normal), GameArt::frame(pressed), nullptr, std::move(cb));
    item->setScale(Common::SPRITE_SCALE);
    item->setPositionInPixels(at);
    item->setFocusOutlineAlways(true); // the game's focus look: pressed picture and outline
    return item;
}
} // namespace

RefPtr<MenuLayer> MenuLayer::create() { return RefPtr<MenuLayer>(new MenuLayer()); }

MenuLayer::MenuLayer() {
    // Loaded before the first button is built, since buttons ask for their pictures by frame name;
    // the destructor drops the same sheet.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("buttons.plist");
    homeItem = button("boton_home.png", "boton_home_presionado.png", Common::BOARD_HOME_BUTTON_COORD,
                      [this](Node* s) { homeButtonCb(s); });
    homeMenu = Menu::create({homeItem});
    homeMenu->setPosition(0, 0);
    addChild(homeMenu, 0);
}

MenuLayer::~MenuLayer() { SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("buttons.plist"); }

// Reaches the home button only; the menus of open panels keep their own enabled state.
void MenuLayer::setIsTouchEnabled(bool enabled) { homeMenu->setEnabled(enabled); }

void MenuLayer::addPauseNode(Node* node) {
    if (!node) return;
    for (auto& n : pauseNodes)
        if (n.get() == node) return;
    pauseNodes.emplace_back(node);
}

// Releases the reference taken by addPauseNode. It does not put a paused node back into the
// running scene, and an unregistered node changes nothing.
void MenuLayer::removePauseNode(Node* node) {
    pauseNodes.erase(std::remove_if(pauseNodes.begin(), pauseNodes.end(),
                                    [node](const RefPtr<Node>& n) { return n.get() == node; }),
                     pauseNodes.end());
}

void MenuLayer::setPaused(bool paused) {
    for (auto& n : pauseNodes) {
        // The isRunning checks keep a node from being exited or entered twice. The parent check
        // leaves out a node that was taken off the scene during the pause: it is still registered,
        // but has nowhere to run.
        if (paused && n->isRunning()) n->onExit();
        else if (!paused && !n->isRunning() && n->getParent()) n->onEnter();
        if (auto* p = dynamic_cast<Pausable*>(n.get())) p->pausedLook(paused);
    }
}

void MenuLayer::homeButtonCb(Node*) {
    if (gamePaused || leaving) return;
    gamePaused = true;
    homeItem->setNormalImage(GameArt::frame("boton_home_presionado.png"));
    if (pausePanel) pausePanel->removeFromParent();
    pausePanel = ReadingOrderPanel::create();
    // Back: the leave confirmation from the menu, "quedarse" on the confirmation; where there is no
    // game to keep (leaving at once), it only closes the menu.
    pausePanel->setBackHandler([this] {
        if (leaveAtOnce) homeButtonCancelCb();
        else backKey();
        return true;
    });
    // P and F10 close the menu as "Volver al juego" does (not the confirmation).
    for (int key : {static_cast<int>('p'), Key::F1 + 9})
        pausePanel->bindKey(key, [this] {
            // The confirmation lives in this same panel and so inherits these keys; without the
            // check, P would close it too.
            if (panel == Panel::Pause) homeButtonCancelCb();
        });
    pausePanel->addChild(GameArt::centred("opciones.png"), 0);
    pauseMenu = Menu::create({
        button("ir_al_menu_principal.png", "ir_al_menu_principal_2.png", Common::BOARD_GOHOME_BUTTON_COORD,
               [this](Node* s) { homeButton2Cb(s); }),
        button("volver_al_juego.png", "volver_al_juego_2.png", Common::BOARD_CONTINUE_BUTTON_COORD,
               [this](Node* s) { homeButtonCancelCb(s); }),
        button("boton_sonidos.png", "boton_sonidos_2.png", Common::SOUNDS_BUTTON_COORD,
               [this](Node* s) { soundsButtonCb(s); }),
        button("boton_reglamento.png", "boton_reglamento_2.png", Common::RULES_BUTTON_COORD,
               [this](Node* s) { rulesButtonCb(s); }),
    });
    pauseMenu->setPosition(0, 0);
    pausePanel->addChild(pauseMenu, 1);
    EventManager::getInstance()->notify(Common::EVENT_AUDIO_PAUSE);
    setPaused(true);
    if (keyboardDelegate) keyboardDelegate->detachWithIME();
    addChild(pausePanel, 1);
    panel = Panel::Pause;
}

void MenuLayer::homeButton2Cb(Node*) {
    if (!pausePanel || panel == Panel::Leave) return;
    if (leaveAtOnce) {
        homeButtonConfirmCb();
        return;
    }
    pauseMenu->setEnabled(false);
    // Only the contents go: the panel itself stays, with its Back handler and keys, and the game
    // remains paused throughout.
    pausePanel->removeAllChildrenWithCleanup(false);
    pausePanel->addChild(GameArt::centred("atencion.png"), 0);
    pauseMenu = Menu::create({
        button("ir_al_menu_principal.png", "ir_al_menu_principal_2.png", Common::BOARD_GOHOME_BUTTON2_COORD,
               [this](Node* s) { homeButtonConfirmCb(s); }),
        button("volver_al_juego.png", "volver_al_juego_2.png", Common::BOARD_CONTINUE_BUTTON2_COORD,
               [this](Node* s) { homeButtonCancelCb(s); }),
    });
    pauseMenu->setPosition(0, 0);
    pausePanel->addChild(pauseMenu, 1);
    // An online game is not saved: leaving ends it for the other player too.
    RefPtr<Label> text = Label::create(
        GameSetup::isGameOnline
            ? "¡Atención! Estás a punto de abandonar la partida en línea. No quedará guardada y tu rival no podrá "
              "terminarla. ¿Estás seguro de que quieres salir?"
            : "¡Atención! Estás a punto de abandonar la partida, pero esta quedará guardada para que puedas retomarla "
              "luego. ¿Estás seguro de que quieres salir?",
        GameArt::FONT_QUIZ, Common::GOHOME_FONT_SIZE, leaveTextBox(), TextAlignment::Center,
        VerticalTextAlignment::Center);
    GameArt::fitToBox(text.get(), 6);
    text->setPositionInPixels(Common::GOHOME_LABEL_COORD);
    pausePanel->addChild(text, 1);
    panel = Panel::Leave;
}

// Undoes homeButtonCb from whichever panel is open. The rules panel is a child of the pause panel
// and goes with it, but the sound panel is a child of this layer and must be removed separately.
// Clearing `gamePaused` lets the home button open the menu again.
void MenuLayer::homeButtonCancelCb(Node*) {
    if (!pausePanel) return;
    homeItem->setNormalImage(GameArt::frame("boton_home.png"));
    setPaused(false);
    EventManager::getInstance()->notify(Common::EVENT_AUDIO_RESUME);
    pausePanel->removeFromParent();
    pausePanel = nullptr;
    pauseMenu = nullptr;
    if (soundPanel) soundPanel->removeFromParent();
    soundPanel = nullptr;
    rulesPanel = nullptr;
    gamePaused = false;
    panel = Panel::None;
}

// `leaving` is never reset, so a second press can't leave twice and the home button can't reopen
// the menu during the change of scene. The paused nodes are not resumed: no clock restarts on the
// way out.
void MenuLayer::homeButtonConfirmCb(Node*) {
    if (leaving) return;
    leaving = true;
    gamePaused = false;
    EventManager::getInstance()->notify(Common::EVENT_AUDIO_STOP);
    Leaving::midGame();
}

void MenuLayer::rulesButtonCb(Node*) {
    if (!pausePanel || panel != Panel::Pause) return;
    rulesPanel = GameRules::createPanel([this](Node* n) { removeText(n); });
    if (!rulesPanel) return;
    pausePanel->addChild(rulesPanel, 2);
    pauseMenu->setEnabled(false);
    panel = Panel::Rules;
}

// Handed to the rules panel as its closing callback. It forgets the panel and wakes the menu that
// rulesButtonCb disabled.
void MenuLayer::removeText(Node*) {
    rulesPanel = nullptr;
    if (pauseMenu) pauseMenu->setEnabled(true);
    panel = pausePanel ? Panel::Pause : Panel::None;
}

void MenuLayer::soundsButtonCb(Node*) {
    if (!pausePanel || panel != Panel::Pause) return;
    pauseMenu->setEnabled(false);
    // Hidden rather than removed, because showMenu brings the same menu back. The sound panel is
    // added to this layer, not to the pause panel, or it would be hidden as well.
    pausePanel->setVisible(false);
    RefPtr<SoundLayer> sounds = SoundLayer::create();
    sounds->setBack([this](Node* n) { showMenu(n); });
    soundPanel = sounds;
    addChild(sounds, 1);
    panel = Panel::Sounds;
}

void MenuLayer::showMenu(Node*) {
    soundPanel = nullptr;
    if (pauseMenu) pauseMenu->setEnabled(true);
    if (pausePanel) pausePanel->setVisible(true);
    panel = pausePanel ? Panel::Pause : Panel::None;
}

void MenuLayer::onKeyBack() {
    if (backHandler) backHandler();
    else backKey();
}

void MenuLayer::backKey() {
    switch (panel) {
    case Panel::None:
        // From the open game, Back takes two steps at once: the first call pauses and sets
        // Panel::Pause, which the second turns into the confirmation, or into leaving directly
        // when `leaveAtOnce` is set.
        homeButtonCb();
        homeButton2Cb();
        break;
    case Panel::Pause: homeButton2Cb(); break;
    case Panel::Leave: homeButtonCancelCb(); break;
    case Panel::Rules:
        if (rulesPanel) GameRules::close(rulesPanel.get());
        break;
    case Panel::Sounds:
        if (auto* sounds = dynamic_cast<SoundLayer*>(soundPanel.get())) sounds->backCb(nullptr);
        break;
    }
}
