/*
 * Builds the main menu from a background picture and a layer of text buttons above it, and turns
 * each press into a change of scene, a panel or a quit. The layer makes its whole column in its
 * constructor, and each button's lambda forwards to one of the layer's callbacks. Those callbacks
 * hold no state of their own: they notify the option sound and then hand over to a manager, except
 * exitCb(), which quits at once.
 */
#include "screens/menus/MainMenuScene.h"

#include "analytics/Analytics.h"
#include "engine/platform/Log.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/menus/MenuArt.h"
#include "screens/menus/ShopScene.h"

RefPtr<MainMenuScene> MainMenuScene::create() { return ::create<MainMenuScene>(); }

bool MainMenuScene::init() {
    addChild(MenuArt::centred("menu_principal.png"), 0);
    layer_ = MenuLayer::create();
    addChild(layer_, 1);
    return true;
}

MainMenuScene::MenuLayer::MenuLayer() {
    using MenuArt::textButton;
    // The lambdas keep a plain pointer to the layer, so no button may call back after the layer is
    // destroyed.
    std::vector<RefPtr<MenuItem>> items = {
        textButton("Jugar", Common::MENU_FONT_SIZE, [this](Node* n) { playCb(n); }),
        textButton("Opciones", Common::MENU_FONT_SIZE_S, [this](Node* n) { optionsCb(n); }),
        textButton("Tienda", Common::MENU_FONT_SIZE_M, [this](Node* n) { shopCb(n); }),
    };
    // Added before "Salir", so that entry stays last in the column either way.
    if (canShowPromo()) items.push_back(textButton("Más Juegos", Common::MENU_FONT_SIZE_S, [this](Node* n) { promotionCb(n); }));
    items.push_back(textButton("Salir", Common::MENU_FONT_SIZE_S, [this](Node* n) { exitCb(n); }));
    menu_ = Menu::create(items);
    // Padding and position follow the same test as the entry above; keep the three in step, or the
    // column is laid out for the wrong number of rows.
    menu_->alignItemsVerticallyWithPadding(canShowPromo() ? Common::MENU_MARGIN_PROMO : Common::MENU_MARGIN);
    menu_->setPositionInPixels(canShowPromo() ? Common::MENU_COORD_PROMO : Common::MENU_COORD);
    menu_->setFocusWrap(true);
    addChild(menu_, 1);
    setKeypadEnabled(true);
}

void MainMenuScene::MenuLayer::playCb(Node*) {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SceneManager::getInstance()->showScene(Common::SCENE_MODE_MENU, false);
}

void MainMenuScene::MenuLayer::optionsCb(Node*) {
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    SceneManager::getInstance()->showScene(Common::SCENE_OPTIONS, true);
}

void MainMenuScene::MenuLayer::shopCb(Node*) {
    Analytics::getInstance()->trackEvent(Analytics::EVENT_MENU_SHOP);
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    ShopScene::pushOverMainMenu();
}

void MainMenuScene::MenuLayer::promotionCb(Node*) {
    Analytics::getInstance()->trackEvent(Analytics::EVENT_MENU_PROMOTION);
    EventManager::getInstance()->notify(Common::EVENT_SOUND_OPTION);
    showMoreApps();
}

void MainMenuScene::MenuLayer::showMoreApps() { Analytics::getInstance()->showMoreApps(); }

// onKeyBack() calls this with a null sender, so the sender must not be read here.
void MainMenuScene::MenuLayer::exitCb(Node*) { SceneManager::getInstance()->quit(); }
