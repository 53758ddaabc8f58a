/*
 * Runs the pack screen: the scene loads the sprite sheets and holds the background and one menu
 * layer, and the menu layer keeps the tabs, the buttons and the two exit targets. The static
 * openers build a scene, set both targets and only then hand it to the Director, because onEnter
 * falls back to the board's picture when no target has chosen another. Clicks, keys and touches
 * end in the same few methods of the menu layer. Its leaving_ flag lets the screen be left only
 * once, and an open help panel comes before Back, the wheel and presses on the tabs.
 */
#include "screens/menus/ShopScene.h"

#include "account/Coins.h"
#include "account/Pack.h"
#include "engine/platform/Settings.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/Transition.h"
#include "engine/platform/Log.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "questions/PacksInPlay.h"
#include "rules/GameSaves.h"
#include "screens/menus/MenuArt.h"

namespace {

// Borrowed pointer behind running(): init sets it as its last step and the destructor clears it,
// so it owns nothing and does not keep the scene alive.
ShopScene* current = nullptr;

} // namespace

// The closing nullptr ends the loops in init and in the destructor; new sheets go before it.
const char* const ShopScene::SHEETS[] = {"botones_packs.plist",        "packs_dificultad_normal.plist",
                                         "packs_dificultad_selected.plist", "packs_temas_normal.plist",
                                         "packs_temas_selected.plist", "packs_temas2_normal.plist",
                                         "packs_temas2_selected.plist", nullptr};

// --- The scene -------------------------------------------------------------------------------------

RefPtr<ShopScene> ShopScene::create() { return ::create<ShopScene>(); }

// Each pack has two settings, its switch under the pack's database name and its priority under
// that name plus a suffix. A healthy priority of 4 answers 4 to both reads, while one of the wrong
// type answers -1 and then -2 and is removed. Missing keys are not damage and are skipped.
void ShopScene::repairPackSettings() {
    Settings* store = Settings::getInstance();
    std::string damaged;
    for (int i = 0; i < Common::PACK_COUNT; ++i) {
        const std::string db = Common::Pack(i).getDB();
        const std::string prio = db + Common::PACK_PRIORITY_SUFFIX;
        // A value of the wrong type answers each caller's own default: two defaults tell it apart.
        if (store->has(db) && store->getBool(db, false) != store->getBool(db, true)) {
            store->remove(db);
            damaged += " " + db;
        }
        if (store->has(prio) && store->getInt(prio, -1) != store->getInt(prio, -2)) {
            store->remove(prio);
            damaged += " " + prio;
        }
    }
    if (damaged.empty()) return;
    // Runs after all the removals, so that it finds the damaged keys gone and can fill them in;
    // the flush then writes both changes together.
    Common::makeAllPacksAvailable(); // a priority removed gets the next one again
    store->flush();
    Log::print("Pack settings damaged, set back to their defaults:%s", damaged.c_str());
}

// The repair comes first because building a tab builds its cards, and each card reads its pack's
// switch to choose a picture.
bool ShopScene::init() {
    repairPackSettings();
    for (const char* const* s = SHEETS; *s; ++s) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(*s);
    // The background waits for the opener's targets (onContinue): opened from the main menu the
    // screen shows the menu's picture, and the board's would be rendered for nothing.
    std::vector<RefPtr<ShopTabLayer>> tabs;
    for (int t = Common::TAB_FEATURED; t <= Common::TAB_THEMES; ++t) {
        RefPtr<ShopTabLayer> tab = ShopTabLayer::create();
        tab->setType(static_cast<Common::ShopTab>(t));
        tabs.push_back(tab);
    }
    // The layer joins the scene before it gets its tabs: setTabs puts the first tab into the
    // layer's parent, and without a parent no tab would appear.
    menuLayer_ = ShopMenuLayer::create();
    addChild(menuLayer_, 2);
    menuLayer_->setTabs(tabs);
    current = this;
    return true;
}

ShopScene::~ShopScene() {
    // A newer pack screen may already have taken the pointer by the time this one is destroyed;
    // the test leaves that one registered.
    if (current == this) current = nullptr;
    for (const char* const* s = SHEETS; *s; ++s) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(*s);
}

// Only a continue target of the main menu sets a picture beforehand; for the others the board's is
// made here, once, and kept when the scene is entered again.
void ShopScene::onEnter() {
    if (!background_) setBackground("tablero_vacio.png");
    Scene::onEnter();
}

void ShopScene::setBackground(const std::string& picture) {
    if (background_) background_->removeFromParent();
    background_ = MenuArt::centred(picture);
    background_->setColor(Common::SHADOW_COLOR);
    addChild(background_, -1);
}

void ShopScene::onContinue(Common::SceneId id, bool push) {
    // The main menu's picture without its logo: the title would show through between the tabs.
    if (id == Common::SCENE_MAIN_MENU) setBackground("menu_principal_sinlogo.png");
    menuLayer_->onContinue(id, push);
}

void ShopScene::onBack(Common::SceneId id, bool push) { menuLayer_->onBack(id, push); }

ShopScene* ShopScene::running() { return current; }

// SCENE_NONE as the continue target stands for "start the game": continueCb then loads the packs
// before it shows the game. Back goes to the name screen, where onKeyBack also announces the setup
// to run.
void ShopScene::openAfterSetup() {
    RefPtr<ShopScene> shop = create();
    shop->onContinue(Common::SCENE_NONE, false);
    shop->onBack(Common::SCENE_PLAYER_NAME, false);
    Director::getInstance()->replaceScene(TransitionFade::create(SceneManager::FADE_SECONDS, shop));
}

void ShopScene::pushOverMainMenu() {
    RefPtr<ShopScene> shop = create();
    shop->onContinue(Common::SCENE_MAIN_MENU, true);
    shop->onBack(Common::SCENE_MAIN_MENU, true);
    Director::getInstance()->pushScene(shop);
}

void ShopScene::openAfterResults() {
    RefPtr<ShopScene> shop = create();
    shop->onContinue(Common::SCENE_MAIN_MENU, false);
    // Esc leads where the only button leads: there is no game to go back to.
    shop->onBack(Common::SCENE_MAIN_MENU, false);
    Director::getInstance()->replaceScene(shop);
}

// --- The menu layer --------------------------------------------------------------------------------

ShopScene::ShopMenuLayer::ShopMenuLayer() {
    // The destructor removes this handler for the same event; the two must stay paired, or a
    // balance change could reach a layer that no longer exists.
    EventManager::getInstance()->addHandler(Common::EVENT_VC_CHANGED, this);
    buttons_ = Menu::create();
    buttons_->setPosition({0, 0});
    buttons_->setFocusOrder(1);
    addChild(buttons_, 0);
    placeButtons("boton_jugar_1.png", "boton_jugar_2.png");
    coins_ = Label::create(Common::U64ToString(Common::getUserU64(Common::VIRTUAL_CURRENCY_KEY, 0)), MenuArt::FONT_NAMES,
                           Common::INPUT_NAME_FONT_SIZE);
    coins_->setAnchorPoint({0, 0.5f});
    coins_->setPositionInPixels(Common::SHOP_VC_COORD);
    addChild(coins_, 0);
    setTouchMode(-129, true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
}

ShopScene::ShopMenuLayer::~ShopMenuLayer() { EventManager::getInstance()->removeHandler(Common::EVENT_VC_CHANGED, this); }

// Called by the constructor and again by onContinue when the target needs another picture. Both
// buttons are rebuilt, since the place of the help button depends on the width of the continue
// button.
void ShopScene::ShopMenuLayer::placeButtons(const std::string& normal, const std::string& pressed) {
    if (continueItem_) continueItem_->removeFromParent();
    if (helpItem_) helpItem_->removeFromParent();
    continueItem_ = MenuArt::button(normal, pressed, Common::SHOP_CONTINUE_BUTTON_COORD, [this](Node* n) { continueCb(n); });
    continueItem_->setAnchorPoint({1, 0.5f});
    // Both buttons are anchored at their right edge, so help ends where continue begins. For
    // example, with continue at x 900, 200 pixels wide and a scale of 0.5, help is placed at 900 -
    // 100 = 800.
    const float width = continueItem_->getContentSizeInPixels().width * Common::SPRITE_SCALE;
    helpItem_ = MenuArt::button("boton_ayuda_1.png", "boton_ayuda_2.png",
                                {Common::SHOP_CONTINUE_BUTTON_COORD.x - width, Common::SHOP_CONTINUE_BUTTON_COORD.y},
                                [this](Node* n) { helpCb(n); });
    helpItem_->setAnchorPoint({1, 0.5f});
    // Reading order: help, then continue.
    buttons_->addChild(helpItem_);
    buttons_->addChild(continueItem_);
}

// Only the current tab is in the scene; tabs_ keeps the others alive meanwhile.
void ShopScene::ShopMenuLayer::setTabs(const std::vector<RefPtr<ShopTabLayer>>& tabs) {
    tabs_ = tabs;
    for (auto& t : tabs_) t->setVisible(false);
    curTab_ = Common::TAB_FEATURED;
    touchedTab_ = -1;
    if (getParent() && !tabs_.empty()) {
        getParent()->addChild(tabs_[0], 0);
        tabs_[0]->setVisible(true);
    }
}

void ShopScene::ShopMenuLayer::setCurTab(Common::ShopTab tab) {
    // Asking for the tab already shown does nothing, and a number outside the list is refused
    // before it can index tabs_.
    if (tab == curTab_ || tab < 0 || static_cast<size_t>(tab) >= tabs_.size() || !getParent()) return;
    // Taken out without cleanup, as the same layer object comes back when its tab is chosen again.
    tabs_[curTab_]->removeFromParentAndCleanup(false);
    tabs_[curTab_]->setVisible(false);
    curTab_ = tab;
    getParent()->addChild(tabs_[curTab_], 0);
    tabs_[curTab_]->setVisible(true);
}

// Any other target keeps the buttons already there, which after the constructor are the play ones.
void ShopScene::ShopMenuLayer::onContinue(Common::SceneId id, bool push) {
    continue_ = {id, push};
    if (id == Common::SCENE_GAME)
        placeButtons("boton_volver_al_juego_1.png", "boton_volver_al_juego_2.png");
    else if (id == Common::SCENE_MAIN_MENU)
        placeButtons("boton_menu_principal_1.png", "boton_menu_principal_2.png");
}

void ShopScene::ShopMenuLayer::onBack(Common::SceneId id, bool push) { back_ = {id, push}; }

void ShopScene::ShopMenuLayer::reloadPacks() { Common::loadPacksInPlay(); }

void ShopScene::ShopMenuLayer::continueCb(Node*) {
    if (leaving_) return;
    // Set before any scene change and not reset, so a second Enter or click during the fade cannot
    // remove a save or pop a scene twice.
    leaving_ = true;
    if (continue_.id == Common::SCENE_NONE) {
        reloadPacks();
        // The new game starts now: only here does it replace the saved game of its kind.
        if (!GameSetup::isGameLoaded) {
            GameSaves* saves = GameSaves::getInstance();
            if (saves->isSaveAvailable(GameSetup::isMultiPlayer)) saves->removeSave(GameSetup::isMultiPlayer);
        }
        SceneManager::getInstance()->showScene(Common::SCENE_GAME, true);
    } else if (continue_.push) {
        Director::getInstance()->popScene();
        EventManager::getInstance()->notify(Common::EVENT_AUDIO_RESUME);
    } else {
        SceneManager::getInstance()->showScene(continue_.id, false);
        EventManager::getInstance()->notify(Common::EVENT_AUDIO_STOP);
    }
}

void ShopScene::ShopMenuLayer::helpCb(Node*) {
    ShopTabLayer* tab = tabs_.empty() ? nullptr : tabs_[curTab_].get();
    if (!tab || tab->getHelpLines().empty() || tab->isHelpShown() || !getParent()) return;
    helpPanel_ = GenericText::create();
    helpPanel_->setTitle("AYUDA");
    helpPanel_->setContent(tab->getHelpLines());
    // The callback holds the tab the help was opened for, not the current one, so the right flag
    // is cleared. While that flag is set, the tab's cards ignore clicks.
    helpPanel_->setBack([this, tab](GenericText*) {
        tab->isHelpShown(false);
        helpPanel_ = nullptr;
    });
    tab->isHelpShown(true);
    getParent()->addChild(helpPanel_, 3);
}

// Back first closes an open help panel and leaves the screen only on the next press. Without a
// back target it does nothing.
void ShopScene::ShopMenuLayer::onKeyBack() {
    if (leaving_) return;
    if (helpPanel_) {
        helpPanel_->close();
        return;
    }
    if (back_.id == Common::SCENE_NONE) return;
    leaving_ = true;
    if (back_.push) {
        Director::getInstance()->popScene();
        EventManager::getInstance()->notify(Common::EVENT_AUDIO_RESUME);
    } else {
        SceneManager::getInstance()->showScene(back_.id, true);
        EventManager::getInstance()->notify(Common::EVENT_AUDIO_STOP);
    }
    // The name screen serves both kinds of game, so the event tells which setup to begin; other
    // back targets send none.
    if (back_.id == Common::SCENE_PLAYER_NAME)
        EventManager::getInstance()->notify(GameSetup::isMultiPlayer ? Common::EVENT_SETUP_MULTI_PLAYER
                                                                     : Common::EVENT_SETUP_SINGLE_PLAYER);
}

void ShopScene::ShopMenuLayer::moveFocus(int step) {
    PackLayer* row = tabs_.empty() ? nullptr : tabs_[curTab_]->getPackLayer();
    if (!row || row->getItems().empty()) return;
    const auto& items = row->getItems();
    int at = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->isFocused()) at = static_cast<int>(i);
    // With no card focused, either arrow goes to the first one. Otherwise the step is held inside
    // the row: of six cards, going right from index 5 gives min(5, 6) = 5, and going left from 0
    // stays at 0.
    int next = at < 0 ? 0 : std::max(0, std::min(static_cast<int>(items.size()) - 1, at + step));
    KeyboardFocus::focus(items[next].get());
    row->scrollIntoView(items[next].get());
}

bool ShopScene::ShopMenuLayer::onKeyPressed(const KeyEvent& e) {
    // Held keys repeat only for the arrows, so holding Enter or H acts once.
    if (e.repeat && e.key != Key::LEFT && e.key != Key::RIGHT) return false;
    if (e.key == Key::TAB && e.has(KEYMOD_CTRL)) {
        const int n = static_cast<int>(tabs_.size());
        // Going back adds n - 1 instead of subtracting 1, which keeps the remainder from turning
        // negative: with three tabs, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3
        // % 3 = 0.
        setCurTab(static_cast<Common::ShopTab>((curTab_ + (e.has(KEYMOD_SHIFT) ? n - 1 : 1)) % n));
        return true;
    }
    // Must follow the Ctrl+Tab test, which needs Ctrl; from here on such combinations are not
    // taken as plain keys.
    if (e.modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) return false;
    switch (e.key) {
    case '1':
    case '2':
    case '3': setCurTab(static_cast<Common::ShopTab>(e.key - '1')); return true;
    case Key::LEFT: moveFocus(-1); return true;
    case Key::RIGHT: moveFocus(1); return true;
    case Key::ENTER: continueCb(nullptr); return true;
    case Key::F1:
    case 'h': helpCb(nullptr); return true;
    default: return false;
    }
}

void ShopScene::ShopMenuLayer::scrollWheel(float notches) {
    if (helpPanel_ || tabs_.empty()) return;
    if (PackLayer* row = tabs_[curTab_]->getPackLayer())
        row->getScroller()->scrollBy(-notches * 60 * Common::SPRITE_SCALE);
}

// The index of the rectangle is used as the tab number, so SHOP_TAB_RECTS has to follow the order
// of ShopTab.
int ShopScene::ShopMenuLayer::tabAt(const Point& pixels) const {
    for (int t = 0; t < 3; ++t)
        if (Common::SHOP_TAB_RECTS[t].containsPoint(pixels)) return t;
    return -1;
}

bool ShopScene::ShopMenuLayer::onTouchBegan(Touch* touch) {
    if (helpPanel_) return false;
    touchedTab_ = tabAt(touch->getLocationInPixels());
    return touchedTab_ >= 0;
}

void ShopScene::ShopMenuLayer::onTouchEnded(Touch* touch) {
    // A tab switches only when the release is inside the tab that was pressed.
    const int at = tabAt(touch->getLocationInPixels());
    if (at >= 0 && at == touchedTab_) setCurTab(static_cast<Common::ShopTab>(at));
    touchedTab_ = -1;
}

// Reads the balance again from the user's data and ignores the payload, so the label shows the
// stored amount.
void ShopScene::ShopMenuLayer::handle(Common::Event event, std::map<std::string, const void*>&) {
    if (event == Common::EVENT_VC_CHANGED)
        coins_->setString(Common::U64ToString(Common::getUserU64(Common::VIRTUAL_CURRENCY_KEY, 0)));
}
