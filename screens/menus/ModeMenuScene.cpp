#include "screens/menus/ModeMenuScene.h"

#include "account/UserSession.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "rules/GameSaves.h"
#include "screens/menus/MenuArt.h"

namespace {

// A label under its button: y = button y - (button height - label height * 0.1) * s.
RefPtr<Label> labelUnder(const char* text, const MenuItemSprite* button) {
    RefPtr<Label> l = Label::create(text, MenuArt::FONT_MENU, Common::MENU_FONT_SIZE_S);
    l->setScale(1.2f);
    const float buttonH = button->getContentSizeInPixels().height;
    const float labelH = l->getContentSizeInPixels().height;
    const Point at = button->getPositionInPixels();
    l->setPositionInPixels({at.x, at.y - (buttonH - labelH * 0.1f) * Common::SPRITE_SCALE});
    return l;
}
// The question's box: the panel's width, and its height above the two buttons (design units 310-530).
Size questionBox() {
    const float toPoints = Common::SPRITE_SCALE / Director::getInstance()->getContentScaleFactor();
    return {std::min(Common::GOHOME_LABEL_SIZE.width, 760 * toPoints), 220 * toPoints};
}
} // namespace

RefPtr<ModeMenuScene> ModeMenuScene::create() { return ::create<ModeMenuScene>(); }

bool ModeMenuScene::init() {
    RefPtr<Sprite> back = MenuArt::centred("menu_principal.png");
    back->setColor(Common::SHADOW_COLOR);
    addChild(back, 0);
    layer_ = MenuLayer::create();
    addChild(layer_, 1);
    return true;
}

ModeMenuScene::MenuLayer::MenuLayer() {
    // The message box grown downwards: the third choice sits on it under the two modes' labels.
    RefPtr<Sprite> panel = MenuArt::centred(CHOICE_PANEL);
    panel_ = panel;
    addChild(panel, 1);
    title_ = Label::create("Modo de juego", MenuArt::FONT_MENU, Common::MENU_FONT_SIZE);
    const float panelTop = panel->getPositionInPixels().y + panel->getContentSizeInPixels().height * Common::SPRITE_SCALE * 0.5f;
    title_->setPositionInPixels({panel->getPositionInPixels().x, panelTop - title_->getContentSizeInPixels().height * 1.7f});
    addChild(title_, 2);
    const float s = Common::SPRITE_SCALE * 1.3f;
    auto one = MenuArt::button("btn_human_computer_1.png", "btn_human_computer_2.png", Common::SINGLEPLAYER_BUTTON_COORD,
                               [this](Node* n) { singlePlayerCb(n); }, s);
    auto several = MenuArt::button("btn_multiplayer_1.png", "btn_multiplayer_2.png", Common::MULTIPLAYER_BUTTON_COORD,
                                   [this](Node* n) { multiPlayerCb(n); }, s);
    label1_ = labelUnder("Un Jugador", one.get());
    label2_ = labelUnder("Multijugador", several.get());
    // Online play: a text button in the menus' style, centred under the two pictures' labels.
    online_ = MenuArt::textButton("En línea", Common::MENU_FONT_SIZE_S * 1.2f, [this](Node* n) { onlineCb(n); });
    // Halfway between the labels' bottom and the board's, so it keeps clear of both at every size.
    const float labelsBottom = label1_->getPositionInPixels().y - label1_->getContentSizeInPixels().height * 1.2f * 0.5f;
    const float boardBottom = Common::ORIGIN_COORD_Y + CHOICE_BOARD_BOTTOM * Common::SPRITE_SCALE;
    online_->setPositionInPixels({(one->getPositionInPixels().x + several->getPositionInPixels().x) * 0.5f,
                                  (labelsBottom + boardBottom) * 0.5f});
    modeMenu_ = Menu::create({one, several, online_});
    modeMenu_->setPosition({0, 0});
    modeMenu_->bindItemKey('1', one.get());
    modeMenu_->bindItemKey('2', several.get());
    modeMenu_->bindItemKey('3', online_.get());
    addChild(modeMenu_, 2);
    addChild(label1_, 2);
    addChild(label2_, 2);
    setKeypadEnabled(true);
}

void ModeMenuScene::MenuLayer::singlePlayerCb(Node*) {
    if (leaving_ || resumeMenu_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    GameSetup::isMultiPlayer = false;
    GameSetup::isGameOnline = false;
    showResumeMenu();
}

void ModeMenuScene::MenuLayer::multiPlayerCb(Node*) {
    if (leaving_ || resumeMenu_) return;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    GameSetup::isMultiPlayer = true;
    GameSetup::isGameOnline = false;
    showResumeMenu();
}

void ModeMenuScene::MenuLayer::onlineCb(Node*) {
    if (leaving_ || resumeMenu_) return;
    leaving_ = true;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    // Online play needs an account: the log-in screen first when nobody is logged in.
    SceneManager::getInstance()->showScene(Common::isUserLoggedIn() ? Common::SCENE_ONLINE_MENU : Common::SCENE_LOGIN,
                                           true);
}

void ModeMenuScene::MenuLayer::showResumeMenu() {
    if (!GameSaves::getInstance()->isSaveAvailable(GameSetup::isMultiPlayer)) {
        newCb(nullptr);
        return;
    }
    for (RefPtr<Node> n : {RefPtr<Node>(title_), RefPtr<Node>(label1_), RefPtr<Node>(label2_), RefPtr<Node>(modeMenu_)})
        n->removeFromParent(); // the mode row stays alive: its press is still running
    // The question and its two buttons fill the plain message box.
    if (panel_) panel_->removeFromParent();
    panel_ = MenuArt::centred(QUESTION_PANEL);
    addChild(panel_, 1);
    RefPtr<Label> text = Label::create(
        "¡Atención! estás a punto de iniciar un juego, pero existe uno grabado previamente. ¿Deseas iniciar uno nuevo o "
        "retomar el anterior?",
        MenuArt::FONT_TEXT, Common::GOHOME_FONT_SIZE, questionBox(), TextAlignment::Center, VerticalTextAlignment::Center);
    MenuArt::fitToBox(text.get(), 8);
    text->setPositionInPixels(Common::RESUME_TEXT_COORD);
    addChild(text, 1);
    auto fresh = MenuArt::button("boton_nuevo.png", "boton_nuevo_2.png", Common::NEWGAME_BUTTON_COORD,
                                 [this](Node* n) { newCb(n); });
    auto resume = MenuArt::button("boton_retomar.png", "boton_retomar_2.png", Common::RESUMEGAME_BUTTON_COORD,
                                  [this](Node* n) { resumeCb(n); });
    resumeMenu_ = Menu::create({fresh, resume});
    resumeMenu_->setPosition({0, 0});
    resumeMenu_->bindItemKey('n', fresh.get());
    resumeMenu_->bindItemKey('r', resume.get());
    addChild(resumeMenu_, 1);
    KeyboardFocus::focus(fresh.get());
}

void ModeMenuScene::MenuLayer::newCb(Node*) {
    if (leaving_) return;
    leaving_ = true;
    GameSetup::isGameLoaded = false;
    // The old save stays until the new game starts (the pack screen's continue removes it).
    if (GameSetup::isMultiPlayer) {
        SceneManager::getInstance()->showScene(Common::SCENE_NUMBER_PLAYERS, false);
    } else {
        SceneManager::getInstance()->showScene(Common::SCENE_PLAYER_NAME, true);
        EventManager::getInstance()->notify(Common::EVENT_SETUP_SINGLE_PLAYER);
    }
}

void ModeMenuScene::MenuLayer::resumeCb(Node*) {
    if (leaving_) return;
    leaving_ = true;
    GameSetup::isGameLoaded = true;
    SceneManager::getInstance()->showScene(Common::SCENE_GAME, true);
}

void ModeMenuScene::MenuLayer::onKeyBack() {
    if (leaving_) return;
    leaving_ = true;
    SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, true);
}
