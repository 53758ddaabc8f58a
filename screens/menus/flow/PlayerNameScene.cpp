/*
 * Takes each player's name and pin colour, plus the computer's level when one person plays, writes
 * them to GameSetup and opens the shop. The layer starts without a form and builds it when one of
 * the two set-up events arrives, so the scene must exist before the event is sent. Typing, pins
 * and levels all feed one test, nameAcceptable, which decides whether OK is enabled. OK then
 * stores the current player and either prepares the same form for the next one or leaves. The back
 * key undoes the innermost thing first: typing, then the pause panel, then the screen.
 */
#include "screens/menus/flow/PlayerNameScene.h"

#include "engine/platform/Log.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/game/GameArt.h"
#include "screens/game/MenuLayer.h"
#include "screens/menus/MenuArt.h"
#include "screens/menus/NameRules.h"
#include "screens/menus/ShopScene.h"

namespace {

// The constructor loads and the destructor removes from this one list, so the two stay in step.
const char* const SHEETS[] = {"pins.plist", "difficulty.plist"};
const char* const LEVEL_FRAMES[] = {"astuto", "culto", "sabio"};

// The suffix picks the look: empty for a free pin, "_glow" for the chosen one, "_off" for one
// already taken. The number must be a real pin colour, not grey.
std::string pinFrame(int color, const char* suffix) {
    return std::string("clavija_") + GameArt::colorWord(static_cast<Common::Color>(color)) + suffix + ".png";
}

// Players are counted from zero inside and from one on screen, so player 0 is "JUGADOR 1".
std::string defaultName(unsigned int player) { return "JUGADOR " + std::to_string(player + 1); }

} // namespace

// Serves twice: as the computer player's name, and as the names that a person may not take.
const char* const PlayerNameScene::PlayerNameLayer::levelstr[3] = {"Astuto", "Culto", "Sabio"};

RefPtr<PlayerNameScene> PlayerNameScene::create() { return ::create<PlayerNameScene>(); }

bool PlayerNameScene::init() {
    // Loaded before the layer is made, because the layer's constructor already places a picture of
    // the coin.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("moneda_quenal.plist");
    layer_ = PlayerNameLayer::create();
    addChild(layer_, 0);
    return true;
}

PlayerNameScene::~PlayerNameScene() { SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("moneda_quenal.plist"); }

PlayerNameScene::PlayerNameLayer::PlayerNameLayer() {
    for (const char* s : SHEETS) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(s);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("buttons.plist");
    RefPtr<Sprite> board = MenuArt::centred("tablero_vacio.png");
    board->setColor(Common::SHADOW_COLOR);
    addChild(board, -1);
    addChild(MenuArt::scaled("moneda_quenal_0.png", Common::BOARD_VC_BUTTON_COORD), 0);
    formNode_ = Node::create();
    addChild(formNode_, 1);
    menuLayer_ = MenuLayer::create();
    menuLayer_->setLeaveAtOnce(true);
    // Back presses that reach the menu layer are sent to this layer's onKeyBack, so one place
    // decides what is closed first.
    menuLayer_->setBackHandler([this] { onKeyBack(); });
    menuLayer_->setKeypadEnabled(true);
    addChild(menuLayer_, 3);
    EventManager::getInstance()->addHandler(Common::EVENT_SETUP_SINGLE_PLAYER, this);
    EventManager::getInstance()->addHandler(Common::EVENT_SETUP_MULTI_PLAYER, this);
}

// The handlers were registered with a bare pointer to this layer, so they must go before it does,
// or a later set-up event would reach a destroyed object.
PlayerNameScene::PlayerNameLayer::~PlayerNameLayer() {
    EventManager::getInstance()->removeHandler(Common::EVENT_SETUP_SINGLE_PLAYER, this);
    EventManager::getInstance()->removeHandler(Common::EVENT_SETUP_MULTI_PLAYER, this);
    // Null if no set-up event ever came. Otherwise the field may be held elsewhere too, so it must
    // not keep pointing at this layer.
    if (nameField_) nameField_->setDelegate(nullptr);
    for (const char* s : SHEETS) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(s);
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("buttons.plist");
}

void PlayerNameScene::PlayerNameLayer::onExit() {
    // Whatever way the screen is left, the pause flag does not outlive it.
    gamePaused = false;
    Layer::onExit();
}

void PlayerNameScene::PlayerNameLayer::handle(Common::Event event, std::map<std::string, const void*>&) {
    if (event == Common::EVENT_SETUP_SINGLE_PLAYER) buildForm(false);
    else if (event == Common::EVENT_SETUP_MULTI_PLAYER) buildForm(true);
}

void PlayerNameScene::PlayerNameLayer::buildForm(bool multi) {
    // The first event settles the mode; a second one is ignored, so nothing is built twice.
    if (formBuilt_) return;
    formBuilt_ = true;
    formNode_->addChild(MenuArt::centred(multi ? "ingreso_nombre.png" : "elige_color_dificultad.png"), 1);

    nameField_ = TextField::create(defaultName(0), Common::INPUT_NAME_SIZE, TextAlignment::Center, MenuArt::FONT_NAMES,
                                   Common::INPUT_NAME_FONT_SIZE);
    nameField_->setDelegate(this);
    // The field is wrapped in a button, so that choosing it starts the typing.
    nameItem_ = MenuArt::labelButton(nameField_, [this](Node* n) { showKeyboardCb(n); });
    nameItem_->setPositionInPixels(multi ? Common::INPUT_NAME_FIELD_COORD : Common::INPUT_SINGLE_NAME_FIELD_COORD);
    RefPtr<Menu> nameMenu = Menu::create({nameItem_});
    nameMenu->setPosition({0, 0});
    // The focus orders follow the way the form is filled in: name -4, pins -3, levels -2, OK -1.
    // With several players there are no levels and -2 stays unused.
    nameMenu->setFocusOrder(-4);
    formNode_->addChild(nameMenu, 2);

    hint_ = Label::create("", MenuArt::FONT_TEXT, Common::GOHOME_FONT_SIZE * 0.8f);
    const Point fieldAt = nameItem_->getPositionInPixels();
    hint_->setPositionInPixels({fieldAt.x, fieldAt.y - Common::INPUT_NAME_FONT_SIZE * 1.6f});
    formNode_->addChild(hint_, 2);

    okItem_ = MenuArt::pictureButton(MenuArt::frame("boton_ok2_1.png"), MenuArt::frame("boton_ok2_3.png"),
                                     MenuArt::frame("boton_ok2_off.png"), [this](Node* n) { okButtonCb(n); });
    okItem_->setScale(Common::SPRITE_SCALE);
    const Point ok = multi ? OK_MULTI_DESIGN : OK_SINGLE_DESIGN;
    // From design units to pixels: with a scale of 2 and an origin of 100, a design x of 50 lands
    // at 200.
    okItem_->setPositionInPixels(
        {Common::ORIGIN_COORD_X + ok.x * Common::SPRITE_SCALE, Common::ORIGIN_COORD_Y + ok.y * Common::SPRITE_SCALE});
    okItem_->setEnabled(false);
    RefPtr<Menu> okMenu = Menu::create({okItem_});
    okMenu->setPosition({0, 0});
    okMenu->setFocusOrder(-1);
    formNode_->addChild(okMenu, 2);

    std::vector<RefPtr<MenuItem>> pins;
    // A pin's index is also its colour value; selectPin, pinSelectCb and the search for a free
    // colour rely on this.
    for (int c = 0; c < 6; ++c) {
        pinItems_[c] = MenuItemSprite::create(MenuArt::frame(pinFrame(c, "")));
        pinItems_[c]->setCallback([this](Node* n) { pinSelectCb(n); });
        pinItems_[c]->setScale(Common::PIN_SELECT_SCALE);
        pins.push_back(pinItems_[c]);
    }
    const Point pinsAt = multi ? Common::PINS_SELECT_COORD : Common::PINS_SINGLE_SELECT_COORD;
    const float pinW = pinItems_[0]->getContentSizeInPixels().width * Common::PIN_SELECT_SCALE + Common::PINS_SELECT_OFFSET;
    // Subtracting 2.5 centres six pins on the point: with a step of 60 they stand at -150, -90,
    // -30, 30, 90 and 150 from it. The step is taken from the first pin's width.
    for (int c = 0; c < 6; ++c) pinItems_[c]->setPositionInPixels({pinsAt.x + (c - 2.5f) * pinW, pinsAt.y});
    RefPtr<Menu> pinMenu = Menu::create(pins);
    pinMenu->setPosition({0, 0});
    pinMenu->setFocusOrder(-3);
    // The row is one stop for Tab, not six.
    pinMenu->setTabStopPerItem(false);
    formNode_->addChild(pinMenu, 2);

    // With several players levelItems_ stays empty, so selectLevel must not be called in that
    // mode.
    if (!multi) {
        std::vector<RefPtr<MenuItem>> levels;
        for (int l = 0; l < 3; ++l) {
            levelItems_[l] = MenuItemSprite::create(MenuArt::frame(std::string(LEVEL_FRAMES[l]) + ".png"));
            levelItems_[l]->setCallback([this](Node* n) { levelSelectCb(n); });
            levelItems_[l]->setScale(Common::SPRITE_SCALE);
            levels.push_back(levelItems_[l]);
        }
        const float w = levelItems_[0]->getContentSizeInPixels().width * Common::SPRITE_SCALE + 5;
        for (int l = 0; l < 3; ++l)
            levelItems_[l]->setPositionInPixels({Common::LEVEL_SELECT_COORD.x + (l - 1) * w, Common::LEVEL_SELECT_COORD.y});
        RefPtr<Menu> levelMenu = Menu::create(levels);
        levelMenu->setPosition({0, 0});
        levelMenu->setFocusOrder(-2);
        levelMenu->setTabStopPerItem(false);
        formNode_->addChild(levelMenu, 2);
    }

    if (multi) {
        headingLabel_ = Label::create(defaultName(0), MenuArt::FONT_NAMES, Common::INPUT_NAME_FONT_SIZE);
        headingLabel_->setPositionInPixels(Common::PLAYER_LABEL_COORD);
        formNode_->addChild(headingLabel_, 2);
        // Clamped while still signed, so a zero or negative count becomes 2 and cannot wrap round
        // to a huge unsigned number.
        humanCount_ = static_cast<unsigned int>(std::clamp(GameSetup::playerSettingsCount, 2, GameSetup::MAX_PLAYERS));
        GameSetup::isMultiPlayer = true;
    } else {
        // A count of 1 is also how okButtonCb and nameAcceptable recognise the single-player form.
        humanCount_ = 1;
        selectLevel(Common::GAME_LEVEL_ASTUTO);
        // One person and one computer player.
        GameSetup::playerSettingsCount = 2;
        GameSetup::isMultiPlayer = false;
    }
    selectPin(Common::COLOR_GREEN);
    nameField_->setString(defaultName(0));
    GameSetup::isGameOnline = false;
    // Grey marks a player without a pin. Colours left from an earlier set-up would otherwise count
    // as taken when the next free pin is looked for.
    for (auto& p : GameSetup::playerSettings) p.color = Common::COLOR_GREY;
    // Comes last, since it judges the colour, level and name set above. The default name passes,
    // so OK can be pressed straight away.
    doOkAction();
    KeyboardFocus::focus(okItem_.get());
}

std::string PlayerNameScene::PlayerNameLayer::enteredName() const {
    return nameField_ ? NameRules::trim(nameField_->getString()) : std::string();
}

void PlayerNameScene::PlayerNameLayer::showKeyboardCb(Node*) {
    Log::print("Show keyboard");
    if (gamePaused || !nameField_) return;
    if (!nameField_->isAttached()) nameField_->attachWithIME();
}

void PlayerNameScene::PlayerNameLayer::onTextFieldAttached(TextField* field) {
    // A complaint about the previous attempt goes away as soon as typing starts again.
    hint_->setString("");
    // The default name gives way to typing (nobody can be logged in yet, so there is no user name).
    if (field->getString() == field->getPlaceHolder()) field->setString("");
    menuLayer_->setIMEDelegate(field);
}

// Runs before the text is in the field, so the name to judge is the field's content plus the new
// text: "An" with "a" arriving is tested as "Ana". Returning false keeps the text out. A newline
// ends the typing and is not part of the name, so it leaves OK as it was.
bool PlayerNameScene::PlayerNameLayer::onTextFieldInsert(TextField* field, const std::string& text) {
    if (!NameRules::acceptInsert(field->getString(), text)) return false;
    // OK follows the name as it is typed, so a name need not be ended with Enter.
    if (text != "\n") okItem_->setEnabled(nameAcceptable(NameRules::trim(field->getString() + text)));
    return true;
}

// The removed text is still in the field at this point, so it is cut off the end here to see what
// will remain. Sizes are in bytes: removing "ú" from "Ñandú" takes two bytes and leaves "Ñand".
bool PlayerNameScene::PlayerNameLayer::onTextFieldDelete(TextField* field, const std::string& removed) {
    const std::string& now = field->getString();
    const std::string left = removed.size() <= now.size() ? now.substr(0, now.size() - removed.size()) : std::string();
    // An emptied field means the default name once typing ends.
    okItem_->setEnabled(nameAcceptable(left.empty() ? field->getPlaceHolder() : NameRules::trim(left)));
    return true;
}

// Settles the final name: spaces alone bring the hint and the default name, an empty field brings
// the default without a hint, and other text loses its outer spaces. OK is judged again afterwards
// because the field may have changed.
void PlayerNameScene::PlayerNameLayer::onTextFieldDetached(TextField* field) {
    const std::string typed = field->getString();
    const std::string name = NameRules::trim(typed);
    if (name.empty()) {
        if (!typed.empty()) hint_->setString("El nombre no puede estar vacío");
        field->setString(field->getPlaceHolder());
    } else if (name != typed) {
        field->setString(name);
    }
    doOkAction();
}

void PlayerNameScene::PlayerNameLayer::selectPin(int color) {
    // Grey is no index into the pins, hence the first test. The second keeps a taken pin, which is
    // disabled, on its "_off" picture.
    if (Common::isCategory(selectedColor_) && pinItems_[selectedColor_]->isEnabled())
        pinItems_[selectedColor_]->setNormalImage(MenuArt::frame(pinFrame(selectedColor_, "")));
    selectedColor_ = static_cast<Common::Color>(color);
    pinItems_[color]->setNormalImage(MenuArt::frame(pinFrame(color, "_glow")));
}

void PlayerNameScene::PlayerNameLayer::selectLevel(int level) {
    // A value outside 0 to 2 means that no level is highlighted yet, so there is no picture to put
    // back.
    if (selectedLevel_ >= 0 && selectedLevel_ < 3)
        levelItems_[selectedLevel_]->setNormalImage(MenuArt::frame(std::string(LEVEL_FRAMES[selectedLevel_]) + ".png"));
    selectedLevel_ = level;
    levelItems_[level]->setNormalImage(MenuArt::frame(std::string(LEVEL_FRAMES[level]) + "_glow.png"));
}

void PlayerNameScene::PlayerNameLayer::pinSelectCb(Node* sender) {
    if (gamePaused) return;
    for (int c = 0; c < 6; ++c) {
        if (pinItems_[c].get() != sender) continue;
        selectPin(c);
        // Done after the pin is selected, because detaching runs onTextFieldDetached, which judges
        // the name with the new colour.
        if (nameField_->isAttached()) nameField_->detachWithIME();
        doOkAction();
        return;
    }
}

void PlayerNameScene::PlayerNameLayer::levelSelectCb(Node* sender) {
    if (gamePaused) return;
    for (int l = 0; l < 3; ++l) {
        if (levelItems_[l].get() != sender) continue;
        selectLevel(l);
        doOkAction();
        return;
    }
}

// Needs a chosen colour, a name that is not empty, a level other than 3 when one person plays, and
// a name not used by an earlier player or by a computer level. Names are compared exactly: once
// "Ana" is confirmed, "Ana" is refused but "ana" passes.
bool PlayerNameScene::PlayerNameLayer::nameAcceptable(const std::string& n) const {
    bool ok = selectedColor_ != Common::COLOR_GREY && !n.empty() && (selectedLevel_ != 3 || humanCount_ > 1) &&
              usedNames_.count(n) == 0;
    for (const char* l : levelstr) ok = ok && n != l;
    return ok;
}

void PlayerNameScene::PlayerNameLayer::doOkAction(Node*) {
    if (okItem_) okItem_->setEnabled(nameAcceptable(enteredName()));
}

void PlayerNameScene::PlayerNameLayer::okButtonCb(Node*) {
    if (gamePaused || leaving_ || !nameField_) return;
    if (nameField_->isAttached()) nameField_->detachWithIME(); // a name typed but not ended counts
    // Judged afresh here because the name may have been set without the typing callbacks; the test
    // below then trusts only this result.
    doOkAction();
    if (!okItem_->isEnabled()) return;
    const std::string n = enteredName();
    auto& settings = GameSetup::playerSettings;
    if (humanCount_ == 1) {
        // Stops a second OK, or the back key, from acting while the shop is being opened.
        leaving_ = true;
        settings[0].name = n;
        settings[0].npc = false;
        settings[0].color = selectedColor_;
        settings[1].name = levelstr[selectedLevel_];
        settings[1].npc = true;
        settings[1].npcLevel = static_cast<Common::GameLevel>(selectedLevel_);
        // The next colour round the six, so it differs from the person's own: 2 gives 3, and 5
        // wraps to 0.
        settings[1].color = static_cast<Common::Color>((selectedColor_ + 1) % 6);
        ShopScene::openAfterSetup();
        return;
    }
    settings[currentPlayer_].name = n;
    settings[currentPlayer_].npc = false;
    settings[currentPlayer_].color = selectedColor_;
    // The last player ends the set-up: with three people this holds when currentPlayer_ is 2. The
    // steps below are only for a player who has a successor.
    if (currentPlayer_ + 1 >= humanCount_) {
        leaving_ = true;
        ShopScene::openAfterSetup();
        return;
    }
    // Remembered only now, after the name has been accepted, so that it is refused for the players
    // who follow.
    usedNames_.insert(n);
    ++currentPlayer_;
    const std::string t = defaultName(currentPlayer_);
    // The placeholder changes along with the text, because an emptied field falls back to it and
    // would otherwise offer the previous player's default.
    nameField_->setPlaceHolder(t);
    nameField_->setString(t);
    headingLabel_->setString(t);
    okItem_->setEnabled(false);
    const int taken = selectedColor_;
    pinItems_[taken]->setNormalImage(MenuArt::frame(pinFrame(taken, "_off")));
    pinItems_[taken]->setEnabled(false);
    int next = taken;
    // Takes the lowest colour that no player holds; with 0 and 1 taken, the next is 2. Players
    // still to come are grey from buildForm and block nothing.
    for (int c = 0; c < 6; ++c) {
        bool used = false;
        for (unsigned int p = 0; p < humanCount_; ++p) used = used || settings[p].color == c;
        if (!used) {
            next = c;
            break;
        }
    }
    // Reset first, so that selectPin has no old pin to restore and the taken one keeps its "_off"
    // picture.
    selectedColor_ = Common::COLOR_GREY;
    selectPin(next);
    doOkAction();
    // Focus returns to OK, so a run of Enter presses can accept the default names one after
    // another.
    KeyboardFocus::focus(okItem_.get());
}

void PlayerNameScene::PlayerNameLayer::onKeyBack() {
    if (leaving_) return;
    if (nameField_ && nameField_->isAttached()) {
        // Ends the typing but keeps the text, which onTextFieldDetached tidies; it takes another
        // press to leave.
        nameField_->detachWithIME();
        return;
    }
    // An open pause panel closes first; only then does Back leave the screen.
    if (menuLayer_->isPaused()) {
        // The pause and leave panels are dismissed through their cancel action; other open panels
        // handle the back key themselves.
        if (menuLayer_->openPanel() == MenuLayer::Panel::Pause || menuLayer_->openPanel() == MenuLayer::Panel::Leave)
            menuLayer_->homeButtonCancelCb();
        else
            menuLayer_->backKey();
        return;
    }
    leave();
}

void PlayerNameScene::PlayerNameLayer::leave() {
    // Set first, so that another back press or an OK during the fade does nothing.
    leaving_ = true;
    gamePaused = false;
    // Returns to the step before this one: the choice of how many play, or the mode menu for one
    // person. buildForm set the flag that decides.
    SceneManager::getInstance()->showScene(GameSetup::isMultiPlayer ? Common::SCENE_NUMBER_PLAYERS : Common::SCENE_MODE_MENU,
                                           true);
}
