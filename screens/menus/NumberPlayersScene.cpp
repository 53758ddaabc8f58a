/*
 * Asks how many people play and passes the answer to the player setup. The scene loads the sprite
 * sheet and builds the background, and its layer makes five buttons and handles their presses. A
 * press stores the count in GameSetup, shows the name screen and then notifies the multiplayer
 * setup event. leaving_ lets only the first choice or Back take effect.
 */
#include "screens/menus/NumberPlayersScene.h"

#include <string>

#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/menus/MenuArt.h"

namespace {
constexpr const char* SHEET = "numero_jugadores.plist";
} // namespace

RefPtr<NumberPlayersScene> NumberPlayersScene::create() { return ::create<NumberPlayersScene>(); }

bool NumberPlayersScene::init() {
    // Must come before Layer::create(), whose constructor makes its buttons from this sheet's
    // frames.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(SHEET);
    RefPtr<Sprite> back = MenuArt::centred("menu_principal.png");
    back->setColor(Common::SHADOW_COLOR);
    addChild(back, 0);
    addChild(MenuArt::centred("cantidad_jugadores.png"), 1);
    layer_ = Layer::create();
    addChild(layer_, 2);
    return true;
}

NumberPlayersScene::Layer::Layer() {
    std::vector<RefPtr<MenuItem>> items;
    for (int k = 0; k < 5; ++k) {
        const std::string n = std::to_string(k + 2);
        items.push_back(MenuArt::button("jugadores" + n + ".png", "jugadores" + n + "_b.png", {0, 0},
                                        [this](Node* s) { numberCb(s); }));
    }
    // The buttons share one picture layout, so the first one's scaled width sets the spacing of
    // the row.
    const float w = items[0]->getContentSizeInPixels().width * Common::SPRITE_SCALE;
    for (int k = 0; k < 5; ++k)
        items[k]->setPositionInPixels(
            {Common::CENTER_COORD_X + (k - 2) * (w + Common::NUMBER_PLAYERS_OFFSET), Common::CENTER_COORD_Y});
    menu_ = Menu::create(items);
    menu_->setPosition({0, 0});
    // '2' + k runs from '2' to '6', so each key matches the number on its button.
    for (int k = 0; k < 5; ++k) menu_->bindItemKey('2' + k, items[k].get());
    addChild(menu_, 0);
    setKeypadEnabled(true);
}

// Pairs with the load in init(), one removal for one load, so a layer should be made only after
// the scene has loaded the sheet.
NumberPlayersScene::Layer::~Layer() { SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(SHEET); }

void NumberPlayersScene::Layer::numberCb(Node* sender) {
    if (gamePaused || leaving_) return;
    const auto items = menu_->items();
    // The count comes from the button's place in the menu: index 3 means 5 players. The order of
    // the items must therefore stay ascending from 2. A sender that is not in the menu changes
    // nothing and leaves the screen usable.
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k] != sender) continue;
        leaving_ = true;
        // Stored before the scene change and the event, so the count is already in place for
        // whatever they set off.
        GameSetup::playerSettingsCount = static_cast<int>(k) + 2;
        SceneManager::getInstance()->showScene(Common::SCENE_PLAYER_NAME, true);
        EventManager::getInstance()->notify(Common::EVENT_SETUP_MULTI_PLAYER);
        return;
    }
}

void NumberPlayersScene::Layer::onKeyBack() {
    if (leaving_) return;
    leaving_ = true;
    SceneManager::getInstance()->showScene(Common::SCENE_MAIN_MENU, true);
}
