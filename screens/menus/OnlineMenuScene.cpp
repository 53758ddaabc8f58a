/*
 * Looks for an online match and starts the game when one is found. init() builds the layer and
 * then starts a QuickMatch under a made-up user name; its callbacks drive the layer from there,
 * either updating the status text or calling started(). started() fills GameSetup and the question
 * bank before it shows the game scene, while backCb() cancels the search and returns to the mode
 * menu. The callbacks point at the layer, so a running match must not outlive it.
 */
#include "screens/menus/OnlineMenuScene.h"

#include <cstdlib>

#include "engine/platform/Log.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "questions/QuizManager.h"
#include "screens/menus/MenuArt.h"

RefPtr<OnlineMenuScene> OnlineMenuScene::create() { return ::create<OnlineMenuScene>(); }

bool OnlineMenuScene::init() {
    RefPtr<Sprite> back = MenuArt::centred("menu_principal.png");
    back->setColor(Common::SHADOW_COLOR);
    addChild(back, 0);
    layer_ = MenuLayer::create();
    addChild(layer_, 1);
    // The number runs from 0 to 99999, so the name has at most ten characters, the same limit as
    // NameRules::MAX_CHARS.
    layer_->startMatch("User-" + std::to_string(lrand48() % 100000));
    return true;
}

OnlineMenuScene::MenuLayer::MenuLayer() {
    RefPtr<Sprite> panel = MenuArt::centred("atencion.png");
    addChild(panel, 1);
    title_ = Label::create("En línea", MenuArt::FONT_MENU, Common::MENU_FONT_SIZE);
    // The panel is placed by its centre, so half its scaled height leads to the top edge: centre
    // 300, height 400 and scale 0.5 give 400. A title 40 high then sits 68 below that, at 332.
    const float panelTop =
        panel->getPositionInPixels().y + panel->getContentSizeInPixels().height * Common::SPRITE_SCALE * 0.5f;
    title_->setPositionInPixels({panel->getPositionInPixels().x, panelTop - title_->getContentSizeInPixels().height * 1.7f});
    addChild(title_, 2);
    // Starts empty; showStatus() supplies the text once the match reports something.
    statusLabel_ = Label::create("", MenuArt::FONT_TEXT, Common::GOHOME_FONT_SIZE, Common::GOHOME_LABEL_SIZE,
                                 TextAlignment::Center, VerticalTextAlignment::Center);
    statusLabel_->setPositionInPixels(Common::RESUME_TEXT_COORD);
    addChild(statusLabel_, 2);
    auto cancel = MenuArt::button("boton_cancelar_1.png", "boton_cancelar_2.png", Common::RESUMEGAME_BUTTON_COORD,
                                  [this](Node*) { backCb(); });
    menu_ = Menu::create({cancel});
    menu_->setPosition({0, 0});
    addChild(menu_, 2);
    setKeypadEnabled(true);
    KeyboardFocus::focus(cancel.get());
}

OnlineMenuScene::MenuLayer::~MenuLayer() {
    // The match's callbacks hold a plain pointer to this layer, so a search still running is
    // cancelled before the layer goes.
    if (match_ && match_->isRunning()) match_->cancel();
}

void OnlineMenuScene::MenuLayer::startMatch(const std::string& user) {
    // The callbacks are given in the order game started, error, progress. The last two have the
    // same signature, so swapping them would compile and show errors as ordinary status.
    match_ = std::make_unique<QuickMatch>(QuickMatch::Callbacks{
        [this](const std::string& turn, const std::vector<std::string>& players) { started(turn, players); },
        [this](const std::string& message) { showStatus(message, true); },
        [this](const std::string& text) { showStatus(text, false); }});
    // Called only once match_ is set, so a callback arriving during start() already finds it.
    match_->start(user);
}

void OnlineMenuScene::MenuLayer::showStatus(const std::string& text, bool error) {
    status_ = text;
    failed_ = error;
    // The text is set before fitToBox(), which measures what the label currently holds. The colour
    // is set on each call, so a progress message after an error returns to white.
    statusLabel_->setString(text);
    statusLabel_->setColor(error ? Common::LOGIN_ERROR_COLOR : Color3B{255, 255, 255});
    MenuArt::fitToBox(statusLabel_.get(), 8);
}

void OnlineMenuScene::MenuLayer::started(const std::string& turn, const std::vector<std::string>& players) {
    Log::print("Started game, turn: %s (players: %u) (err: %u)", turn.c_str(), static_cast<unsigned>(players.size()), 0u);
    QuizManager* bank = QuizManager::getInstance();
    // Unloading has to come first; after load() it would drop the base questions again.
    bank->unloadAll();
    bank->load(QuizManager::BASE_DB, QuizManager::BASE_PRIORITY);
    // Marks a new game; resumeCb() in the mode menu sets the same flag to true for a saved one.
    GameSetup::isGameLoaded = false;
    GameSetup::isMultiPlayer = true;
    GameSetup::isGameOnline = true;
    // Capped at MAX_PLAYERS, which also keeps the loop's index within the players received.
    GameSetup::playerSettingsCount = static_cast<int>(std::min<size_t>(players.size(), GameSetup::MAX_PLAYERS));
    for (int i = 0; i < GameSetup::playerSettingsCount; ++i) {
        GameSetup::playerSettings[i].name = players[i];
        // The colour is the player's place in the list: three players get colours 0, 1 and 2, so
        // no two share one.
        GameSetup::playerSettings[i].color = static_cast<Common::Color>(i);
        GameSetup::playerSettings[i].npc = false;
    }
    // From here backCb() does nothing, so a late cancel cannot replace the game with the mode
    // menu.
    leaving_ = true;
    SceneManager::getInstance()->showScene(Common::SCENE_GAME, true);
}

void OnlineMenuScene::MenuLayer::backCb() {
    if (leaving_) return;
    leaving_ = true;
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    // Cancelled before the scene change rather than left to the destructor, so the search does not
    // go on while the mode menu comes up.
    if (match_ && match_->isRunning()) match_->cancel();
    SceneManager::getInstance()->showScene(Common::SCENE_MODE_MENU, true);
}
