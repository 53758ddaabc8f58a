// The end of a game on the board view: the winner's name over the victory picture, then (when player
// one won) the results panel with the coins earned, or else the way back to the main menu.
#include "engine/core/Actions.h"
#include "engine/core/SpriteFrameCache.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "screens/menus/ShopScene.h"
#include "screens/game/BoardLayer.h"
#include "screens/game/GameArt.h"
#include "screens/game/Leaving.h"
#include "screens/game/PanelFocus.h"

namespace {
// The results panel sits above the winner's layer because that layer is only made invisible at the
// end, never taken off the board.
constexpr int WINNER_Z = 3;
constexpr int RESULTS_Z = 4;
// The winner's plate and the results panel's green band, in design units.
constexpr float WINNER_NAME_WIDTH = 400;
constexpr float RESULTS_LINE_WIDTH = 680;
}

std::string BoardLayer::resultWord(unsigned int count, const char* singular, const char* plural) {
    // Spanish takes the plural for zero: "0 ROBOS".
    return count == 1 ? singular : plural;
}

// Ends the game on screen in two stages: input and prompt are shut down and the board emptied at
// once, then a timed sequence on the winner's layer chooses the next step. The counts are kept in
// members because addResults() needs them only after that sequence has run.
void BoardLayer::showWinner(const char* name, unsigned int stolen, unsigned int answers, unsigned int won,
                            bool isPlayerOne) {
    gameOver = true;
    // Touches stay off while the winner shows. showResultsCb() turns them on again; when player
    // one did not win, the screen is left with them still off.
    setTouchEnabled(false);
    // The waiting action must be stopped as well as forgotten, or it would still run during the
    // winner's picture. Clearing the pointer makes hasPendingPrompt() answer false.
    if (pendingPrompt) {
        stopAction(pendingPrompt.get());
        pendingPrompt = nullptr;
    }
    // No roll prompt over the winner.
    promptShown = false;
    if (overlayLayer) overlayLayer->removeAllChildren();
    stolenCount = stolen;
    answerCount = answers;
    wonCount = won;
    winnerIsPlayerOne = isPlayerOne;

    RefPtr<Layer> layer = Layer::create();
    addChild(layer, WINNER_Z);
    layer->addChild(GameArt::centred("ganaste.png"), 0);
    for (auto& [who, token] : players)
        if (token->getPin()) token->getPin()->removeFromParent();
    // The squares hold plain pointers to the pins, so they are emptied together with the removal
    // above and keep no pointer to a sprite that may be gone.
    for (auto& square : squares) {
        square.pins.clear();
        square.pinCount = 0;
    }
    // A null name becomes an empty label, since a std::string cannot be built from a null pointer.
    RefPtr<Label> label = Label::create(name ? name : "", GameArt::FONT_NAMES, Common::INPUT_NAME_FONT_SIZE);
    GameArt::fitToWidth(label.get(), WINNER_NAME_WIDTH * Common::SPRITE_SCALE, 6);
    label->setPositionInPixels(Common::PLAYER_LABEL_COORD_2);
    layer->addChild(label, 1);
    // The callback is held by an action running on this very layer, so a plain pointer is enough;
    // a RefPtr in it would make the layer hold itself.
    Layer* raw = layer.get();
    // Three seconds of display and one of fading, so the next step comes after about four seconds.
    // The step runs last because menuCb() leaves the screen.
    layer->runAction(Sequence::create({DelayTime::create(3), FadeOut::create(1), CallFunc::create([this, raw] {
                                           raw->setVisible(false);
                                           if (winnerIsPlayerOne) showResultsCb();
                                           else menuCb();
                                       })}));
}

// Builds the panel on a modal layer of its own. Back, the menu button and the M key all end in
// menuCb(); the shop button and T end in shopCb().
void BoardLayer::showResultsCb() {
    RefPtr<ReadingOrderPanel> layer = ReadingOrderPanel::create();
    layer->setBackHandler([this] {
        menuCb();
        return true;
    });
    resultsLayer = layer;
    addChild(layer, RESULTS_Z);
    // The button pictures have names that GameArt::frame() looks up as sheet frames, so this sheet
    // must be loaded before the buttons are created.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("botones_packs.plist");
    resultsPanel = GameArt::centred("resumen_partida.png");
    layer->addChild(resultsPanel, 0);
    menuButton = MenuItemSprite::create(GameArt::frame("boton_menu_principal_1.png"),
                                        GameArt::frame("boton_menu_principal_2.png"), nullptr,
                                        [this](Node* s) { menuCb(s); });
    menuButton->setScale(Common::SPRITE_SCALE);
    menuButton->setPositionInPixels(Common::BOARD_MENU_BUTTON_COORD);
    shopButton = MenuItemSprite::create(GameArt::frame("boton_tienda_1.png"), GameArt::frame("boton_tienda_2.png"),
                                        nullptr, [this](Node* s) { shopCb(s); });
    shopButton->setScale(Common::SPRITE_SCALE);
    shopButton->setPositionInPixels(Common::BOARD_SHOP_BUTTON_COORD);
    // The game's focus look: the pressed picture with the outline round it.
    for (MenuItem* b : {static_cast<MenuItem*>(menuButton.get()), static_cast<MenuItem*>(shopButton.get())})
        b->setFocusOutlineAlways(true);
    RefPtr<Menu> buttons = Menu::create({menuButton, shopButton});
    // With the menu at the origin, the buttons' coordinates count from the corner of the layer and
    // not from wherever the menu would stand.
    buttons->setPosition(0, 0);
    buttons->bindItemKey('m', menuButton.get());
    buttons->bindItemKey('t', shopButton.get());
    layer->addChild(buttons, 1);
    addResults(layer.get());
    setTouchEnabled(true);
}

// The anchor is the middle of the right edge, so numbers of different lengths, such as 5 and 125,
// end at the same x.
RefPtr<MenuItemLabel> BoardLayer::newLabel(unsigned int number, const Point& point) {
    RefPtr<Label> label = Label::create(std::to_string(number), GameArt::FONT_NAMES, Common::BOARD_VALUES_FONT_SIZE,
                                        Size(), TextAlignment::Right);
    label->setColor(Common::BOARD_VALUES_COLOR);
    RefPtr<MenuItemLabel> item = MenuItemLabel::create(label);
    item->setColor(Common::BOARD_VALUES_COLOR);
    item->setAnchorPoint({1, 0.5f});
    item->setPositionInPixels(point);
    return item;
}

// Makes a left-aligned text. When a number is passed, that item is moved to start at the point and
// the text follows it: with x 100, a scale of 1 and a number 30 pixels wide, the text starts at
// 140.
RefPtr<MenuItem> BoardLayer::newLabel(const std::string& text, const Point& point, MenuItemLabel* number) {
    RefPtr<Label> label = Label::create(text, GameArt::FONT_NAMES, Common::BOARD_LABELS_FONT_SIZE, Size(),
                                        TextAlignment::Left);
    RefPtr<MenuItemLabel> item = MenuItemLabel::create(label);
    item->setColor(Common::BOARD_LABELS_COLOR);
    item->setAnchorPoint({0, 0.5f});
    Point at = point;
    if (number) {
        number->setAnchorPoint({0, 0.5f});
        number->setPositionInPixels(point);
        at.x = point.x + 10 * Common::SPRITE_SCALE + number->getContentSizeInPixels().width;
    }
    item->setPositionInPixels(at);
    return item;
}

void BoardLayer::addResults(Node* layer) {
    // One coin for each correct answer, three for each star won, two for each steal and ten for
    // the game. With 7 answers, 4 stars and 1 steal that is 7 + 12 + 2 + 10 = 31.
    const unsigned int total = answerCount + 3 * wonCount + 2 * stolenCount + 10;
    // The order is that of the rows on the panel and must match the coordinate tables and the row
    // numbers used for the labels below. The example above gives 7, 12, 10, 2, 31.
    const unsigned int values[Common::BOARD_RESULTS_ROWS] = {answerCount, 3 * wonCount, 10, 2 * stolenCount, total};
    RefPtr<Menu> valueRow = Menu::create();
    for (int r = 0; r < Common::BOARD_RESULTS_ROWS; ++r)
        valueRow->addChild(newLabel(values[r], Common::BOARD_RESULTS_VALUE_COORDS[r]));
    valueRow->setPosition(0, 0);
    // The menu serves only to place the items; disabled, its numbers do not act as buttons.
    valueRow->setEnabled(false);
    layer->addChild(valueRow, 1);

    RefPtr<Menu> labelRow = Menu::create();
    struct Row {
        int row;
        unsigned int count;
        const char* singular;
        const char* plural;
    };
    // These rows show the plain count, while the value column shows the coins it earned: 4 stars
    // read "4 ESTRELLAS" beside 12. Rows 2 and 4 have no count and are added separately.
    const Row rows[] = {{0, answerCount, "PREGUNTA CORRECTA", "PREGUNTAS CORRECTAS"},
                        {1, wonCount, "ESTRELLA", "ESTRELLAS"},
                        {3, stolenCount, "ROBO", "ROBOS"}};
    for (const Row& r : rows) {
        RefPtr<MenuItemLabel> number = newLabel(r.count, Common::BOARD_RESULTS_LABEL_COORDS[r.row]);
        labelRow->addChild(number);
        labelRow->addChild(newLabel(resultWord(r.count, r.singular, r.plural), Common::BOARD_RESULTS_LABEL_COORDS[r.row],
                                    number.get()));
    }
    labelRow->addChild(newLabel("JUEGO GANADO", Common::BOARD_RESULTS_LABEL_COORDS[2], nullptr));
    labelRow->addChild(newLabel("TOTAL", Common::BOARD_RESULTS_LABEL_COORDS[4], nullptr));
    labelRow->setPosition(0, 0);
    labelRow->setEnabled(false);
    layer->addChild(labelRow, 1);

    RefPtr<Label> congrats = Label::create("¡Felicitaciones!", GameArt::FONT_NAMES, Common::BOARD_VC_FONT_SIZE, Size(),
                                           TextAlignment::Left);
    GameArt::fitToWidth(congrats.get(), RESULTS_LINE_WIDTH * Common::SPRITE_SCALE, 6);
    congrats->setPositionInPixels(Common::BOARD_RESULTS_CONGRAT_COORD);
    layer->addChild(congrats, 1);
    // This line grows with the digits of the total, so it is fitted to the band's width after the
    // text is built.
    RefPtr<Label> totalLine = Label::create("¡Ganaste " + std::to_string(total) + " Quenales!", GameArt::FONT_NAMES,
                                            Common::BOARD_VC_FONT_SIZE, Size(), TextAlignment::Left);
    GameArt::fitToWidth(totalLine.get(), RESULTS_LINE_WIDTH * Common::SPRITE_SCALE, 6);
    totalLine->setPositionInPixels(Common::BOARD_RESULTS_TOTAL_COORD);
    layer->addChild(totalLine, 1);
}

// The flag is shared with shopCb(), so whichever exit comes first wins and a second press or key
// does nothing. Nothing in either method resets it.
void BoardLayer::menuCb(Node*) {
    if (leaving) return;
    leaving = true;
    EventManager::getInstance()->notify(Common::EVENT_AUDIO_STOP);
    Leaving::afterTheGame();
}

void BoardLayer::shopCb(Node*) {
    if (leaving) return;
    leaving = true;
    // In place of this screen, without a transition; it continues to the main menu.
    ShopScene::openAfterResults();
}
