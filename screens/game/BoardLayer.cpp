/*
 * Shows a running game on the board and paces it. Announcements from the event manager create the
 * tokens, start the turns and move the pins; in return the board sends EVENT_ROLL_REQUEST when a
 * roll is due and EVENT_MOVE_DONE when a hop sequence ends. Touch is enabled only while a click
 * has a meaning, and startPanelDone, npcStarts, pendingPrompt and promptShown together decide what
 * that click does. Turn starts and moves save the game, unless it is online or over.
 */
#include "screens/game/BoardLayer.h"

#include <algorithm>
#include <cmath>

#include "account/Coins.h"
#include "account/Pack.h"
#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "rules/Board.h"
#include "rules/GamePayload.h"
#include "rules/GameSaves.h"
#include "rules/SavedGame.h"
#include "screens/game/GameArt.h"
#include "screens/game/PinActions.h"

namespace {
// The constructor and the destructor both walk this list, so each handler added is also removed.
constexpr Common::Event BOARD_EVENTS[] = {Common::EVENT_VC_CHANGED, Common::EVENT_PLAYER_ADDED,
                                          Common::EVENT_PIN_MOVED, Common::EVENT_TURN_STARTED};
const char* const SHEETS[] = {"pins.plist",  "correct_incorrect.plist", "dado1.plist", "dado2.plist",
                              "dado3.plist", "dado4.plist",             "dado5.plist", "dado6.plist"};
constexpr int SQUARES = Common::BOARD_SQUARE_COUNT;
constexpr int PLACES = Common::PIN_PLACE_COUNT;
constexpr float HOP_SECONDS = 0.5f;
constexpr float PROMPT_SECONDS = 5;
const Color3B WHITE{255, 255, 255};

RefPtr<FiniteTimeAction> wait(float s) { return DelayTime::create(s); }
RefPtr<FiniteTimeAction> call(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }

// The board whose save is being resumed: the pack loader (a plain function) tells it which packs the
// game plays with, before the game is re-announced and saved again.
BoardLayer* g_loadingBoard = nullptr;
// Filters the recorded list before use, keeping its order: 3, 0, 3, 7 becomes 3, 7. The board
// receives the filtered list first because saveGame writes packsInPlay, and a save taken during
// the re-announcement must already name these packs.
void reloadRecordedPacks(const std::vector<unsigned int>& packs) {
    std::vector<unsigned int> kept;
    for (unsigned int p : packs)
        if (p >= 1 && p < static_cast<unsigned int>(Common::PACK_COUNT) &&
            std::find(kept.begin(), kept.end(), p) == kept.end())
            kept.push_back(p);
    if (g_loadingBoard) g_loadingBoard->setPacksInPlay(kept);
    SavedGame::loadRecordedPacks(kept);
}
} // namespace

RefPtr<BoardLayer> BoardLayer::create() { return RefPtr<BoardLayer>(new BoardLayer()); }

BoardLayer::BoardLayer() : game(std::make_unique<Game>()) {
    for (Common::Event e : BOARD_EVENTS) EventManager::getInstance()->addHandler(e, this);
    for (const char* sheet : SHEETS) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    boardSprite = GameArt::centred("tablero_vacio.png");
    addChild(boardSprite, 0);
    setTouchMode(0, true);
    // Clicks stay off until turnStarted finds a turn that can use one.
    setTouchEnabled(false);
    // The keys of a click on the board: they roll, or dismiss the start panel (held keys do not).
    bindKey(Key::SPACE, [this] { touchEnded(); });
    bindKey(Key::ENTER, [this] { touchEnded(); });

    // The balance is drawn twice, as a front label and a back label under it, so each change has
    // to set both.
    const std::string balance = Common::U64ToString(Common::getUserU64("VirtualCurrency", 0));
    vcLabel = Label::create(balance, GameArt::FONT_NAMES, Common::INPUT_NAME_FONT_SIZE, Size(),
                            TextAlignment::Left);
    vcLabel->setColor(Common::MENU_VC_COLOR);
    vcLabel->setAnchorPoint({0, 0.5f});
    vcLabel->setPositionInPixels(Common::BOARD_VC_LABEL_COORD);
    addChild(vcLabel, 2);
    vcShadowLabel = Label::create(balance, GameArt::FONT_NAMES, Common::INPUT_NAME_FONT_SIZE, Size(),
                                  TextAlignment::Left);
    vcShadowLabel->setColor(Common::MENU_VC_BACK_COLOR);
    vcShadowLabel->setAnchorPoint({0, 0.5f});
    vcShadowLabel->setPositionInPixels(Common::BOARD_VC_LABEL_BACK_COORD);
    addChild(vcShadowLabel, 1);
    coinButton = MenuItemSprite::create(GameArt::frame("moneda_quenal_0.png"));
    coinButton->setScale(Common::SPRITE_SCALE);
    coinButton->setPositionInPixels(Common::BOARD_VC_BUTTON_COORD);
    coinMenu = Menu::create({coinButton});
    coinMenu->setPosition(0, 0);
    addChild(coinMenu, 2);
}

BoardLayer::~BoardLayer() {
    // Handlers are removed first, so nothing announced during the teardown reaches a board whose
    // tokens are gone.
    for (Common::Event e : BOARD_EVENTS) EventManager::getInstance()->removeHandler(e, this);
    players.clear();
    for (const char* sheet : SHEETS) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    game.reset();
}

// Gives null for a null or unknown name, so callers can pass a payload's name on unchecked and
// test the result.
GamePlayer* BoardLayer::getPlayer(const char* name) const {
    if (!name) return nullptr;
    auto it = players.find(name);
    return it == players.end() ? nullptr : it->second.get();
}

RefPtr<FiniteTimeAction> BoardLayer::notifyAction(Common::Event event) {
    return CallFunc::create([event] { EventManager::getInstance()->notify(event); });
}

// --- announcements -----------------------------------------------------------------------------------

void BoardLayer::handle(Common::Event event, std::map<std::string, const void*>& payload) {
    if (gameOver) return; // the next game may already be announcing itself
    switch (event) {
    case Common::EVENT_VC_CHANGED:
        refreshVC();
        addVCAnimation();
        break;
    case Common::EVENT_PLAYER_ADDED: playerAdded(payload); break;
    case Common::EVENT_PIN_MOVED: {
        const auto* from = Payload::find(payload, Payload::FROM_SQUARE);
        const auto* count = Payload::find(payload, Payload::COUNT);
        // A move without a start square or a count is dropped; a missing name is caught later by
        // getPlayer.
        if (from && count) pinMoved(Payload::find(payload, Payload::NAME), *from, *count);
        break;
    }
    case Common::EVENT_TURN_STARTED: turnStarted(Payload::find(payload, Payload::NAME)); break;
    default: break;
    }
}

void BoardLayer::refreshVC() {
    const std::string balance = Common::U64ToString(Common::getUserU64("VirtualCurrency", 0));
    vcLabel->setString(balance);
    vcShadowLabel->setString(balance);
}

void BoardLayer::addVCAnimation() {
    coinButton->stopAllActions();
    std::vector<std::string> frames;
    for (int i = 1; i <= 6; ++i) frames.push_back("moneda_quenal_" + std::to_string(i) + ".png");
    frames.push_back("moneda_quenal_0.png");
    // Seven pictures share half a second, about 0.07 s each, and the last is picture 0, the coin
    // at rest.
    RefPtr<Animation> spin = Animation::createWithFrameNames(frames, 0.5f / 7);
    // The button shows its normal picture: animate that one.
    if (Node* normal = coinButton->getNormalImage())
        normal->runAction(Sequence::create({wait(2), Animate::create(0.5f, spin)}));
}

void BoardLayer::setVCVisible(bool visible) {
    vcLabel->setVisible(visible);
    vcShadowLabel->setVisible(visible);
    coinMenu->setVisible(visible);
}

void BoardLayer::playerAdded(std::map<std::string, const void*>& payload) {
    const char* name = Payload::find(payload, Payload::NAME);
    const auto* color = Payload::find(payload, Payload::COLOR);
    const auto* position = Payload::find(payload, Payload::POSITION);
    // The square indexes the fixed tables below, so it is checked first. A repeated name is
    // ignored, which keeps one token and one counted pin per player.
    if (!name || !color || !position || *position >= SQUARES || players.count(name)) return;
    // The number of tokens so far becomes the turn number, so players have to be announced in
    // playing order.
    const unsigned int t = static_cast<unsigned int>(players.size());
    const unsigned int q = *position;
    Square& square = squares[q];
    // The pin is counted before its place is picked, so the first pin on an empty square gets
    // place 1 % PLACES.
    square.pinCount += 1;
    const unsigned int k = square.pinCount % PLACES;

    RefPtr<Sprite> pin = GameArt::frame(GameArt::pinFrame(*color));
    pin->setAnchorPoint(Common::PLAYER_PIN_ANCHOR_POINT);
    pin->setScale(Common::SQUARE_SCALE[q]);
    pin->setPositionInPixels(Common::SQUARE_COORDS[q][k]);
    square.pins.push_back(pin.get());
    addChild(pin, PinHop::depthForPixelY(Common::SQUARE_COORDS[q][k].y));

    RefPtr<Label> label = Label::create(name, GameArt::FONT_PLAYER, Common::PLAYER_FONT_SIZE);
    label->setColor(Common::PLAYER_WAIT_COLOR);
    label->setPositionInPixels(Common::PLAYER_NAME_COORDS[t % 2]);
    label->setVisible(false);
    addChild(label, 1);
    RefPtr<Sprite> big = GameArt::frame(GameArt::pinFrame(*color));
    big->setScale(Common::PIN_BIG_SCALE);
    big->setPositionInPixels(Common::PLAYER_PIN_COORDS[t % 2]);
    big->setVisible(false);
    addChild(big, 1);

    auto token = std::make_unique<GamePlayer>();
    GamePlayer* tok = token.get();
    bool panel = false;
    // Picks the side panel. An explicit side in the payload wins and hides the token that held it;
    // without one, turn 0 takes the left and turn 1 the right if still free. Later players, such
    // as turn 2, get no panel and stay hidden until their turn.
    if (Payload::has(payload, Payload::RIGHT_SIDE)) {
        if (rightPlayer) rightPlayer->setIsVisible(false);
        rightPlayer = tok;
        panel = true;
    } else if (t == 1 && !rightPlayer && !Payload::has(payload, Payload::LEFT_SIDE)) {
        rightPlayer = tok;
        panel = true;
    } else if (Payload::has(payload, Payload::LEFT_SIDE)) {
        if (leftPlayer) leftPlayer->setIsVisible(false);
        leftPlayer = tok;
        panel = true;
    } else if (t == 0 && !leftPlayer) {
        leftPlayer = tok;
        panel = true;
    }
    tok->setTurn(t);
    tok->hasPlayed(Payload::has(payload, Payload::HAS_PLAYED));
    tok->setPin(pin.get());
    tok->setName(label.get());
    tok->setPinBig(big.get());
    const auto* npc = Payload::find(payload, Payload::NPC);
    const auto* rate = Payload::find(payload, Payload::NPC_PROBABILITY);
    tok->isNPC(npc && *npc);
    tok->setNPCRate(rate ? *rate : 0);
    // A token added while the board is dimmed has to be dimmed too, or it would stand out.
    if (shadowCount > 0) tok->showShadow();
    players[name] = std::move(token);
    // Runs last because showPlayer needs the name, the big pin and the turn number already set.
    if (panel) showPlayer(tok);
}

void BoardLayer::showPlayer(GamePlayer* token) {
    if (!token) return;
    // Even turns stand on side 0 and odd turns on side 1, and panelFlip swaps them: turn 2 is on
    // side 0 normally and on side 1 when flipped.
    const unsigned int side = (token->getTurn() + (panelFlip ? 1 : 0)) % 2;
    token->getName()->setPositionInPixels(Common::PLAYER_NAME_COORDS[side]);
    token->getPinBig()->setPositionInPixels(Common::PLAYER_PIN_COORDS[side]);
    token->reorderPrizes();
    token->setIsVisible(true);
}

// Handles the display of a started turn first, then decides who causes the roll: the board itself
// for a computer player or in the roll-off, the other device for a remote turn, or a click for a
// local player.
void BoardLayer::turnStarted(const char* name) {
    GamePlayer* token = getPlayer(name);
    if (!token) return;
    const bool started = game->didGameStart();
    if (started) {
        // Saved before the flip and the hasPlayed changes below, so the file holds the state from
        // before this turn. If the turn is announced again after a resume, the flip is applied
        // once and not twice.
        saveGame();
        // With an odd number of players the last turn and turn 0 share a side. Three players would
        // give sides 0, 1, 0 and then 0 again; flipping at each new round gives 0, 1, 0, then 1,
        // 0, 1, so the sides keep alternating. hasPlayed keeps the first round unflipped.
        if (token->getTurn() == 0 && token->hasPlayed() && players.size() % 2 == 1) panelFlip = !panelFlip;
        const unsigned int side = (token->getTurn() + (panelFlip ? 1 : 0)) % 2;
        token->getName()->setColor(Common::PLAYER_TURN_COLOR);
        showPlayer(token);
        // holder refers to the member for this side, so the assignment below updates leftPlayer or
        // rightPlayer itself; other is only a copy of the opposite one.
        GamePlayer*& holder = side == 0 ? leftPlayer : rightPlayer;
        GamePlayer* other = side == 0 ? rightPlayer : leftPlayer;
        if (holder && holder != token) holder->setIsVisible(false);
        if (other && other != token) other->getName()->setColor(Common::PLAYER_WAIT_COLOR);
        // After a flip the token may still be recorded on the opposite side. That entry is cleared
        // so that one token never fills both panels.
        if (other == token) (side == 0 ? rightPlayer : leftPlayer) = nullptr;
        holder = token;
        setVCVisible(token->getTurn() == 0);
    }

    if (token->isNPC()) {
        // A computer player rolls at once in the roll-off or when the start panel is gone. With
        // the panel still up it waits five seconds, and a click may cut the wait short.
        if (startPanelDone || !started) {
            setTouchEnabled(false);
            EventManager::getInstance()->notify(Common::EVENT_ROLL_REQUEST);
        } else {
            // Tells hideStartCb and touchEnded to roll as soon as the panel goes, with no prompt
            // to click.
            npcStarts = true;
            runAction(Sequence::create({wait(PROMPT_SECONDS), call([this] { hideStartCb(); })}));
            setTouchEnabled(true);
        }
        return;
    }
    // In the roll-off a human's roll is also automatic, after one second, so clicks stay off.
    if (!started && !startPanelDone) {
        runAction(Sequence::create({wait(1), notifyAction(Common::EVENT_ROLL_REQUEST)}));
        setTouchEnabled(false);
        return;
    }
    if (isRemoteTurn && isRemoteTurn(name)) {
        // The other device plays this turn: its steps are replayed here, nothing is clicked.
        setTouchEnabled(false);
        token->hasPlayed(true);
        return;
    }
    setTouchEnabled(true);
    if (!startPanelDone) {
        runAction(Sequence::create({wait(PROMPT_SECONDS), call([this] { hideStartCb(); })}));
        // The start panel counts as this player's introduction, so the next turn takes the delayed
        // prompt at the end of this method.
        token->hasPlayed(true);
        return;
    }
    // A player's first turn shows the prompt right away; later turns show it only after five
    // seconds without a click.
    if (!token->hasPlayed()) {
        token->hasPlayed(true);
        showTouchScreen();
        return;
    }
    // A wait left from an earlier turn would bring up the prompt too soon.
    if (pendingPrompt) stopAction(pendingPrompt.get());
    pendingPrompt = Sequence::create({wait(PROMPT_SECONDS), call([this] {
                                          // The prompt is due: forget the action before it ends.
                                          pendingPrompt = nullptr;
                                          showTouchScreen();
                                      })});
    runAction(pendingPrompt.get());
}

void BoardLayer::showTouchScreen() {
    // promptShown keeps a second picture from being stacked on the first. Without an overlay the
    // flag stays false, so the prompt can still be shown later.
    if (promptShown || !overlayLayer) return;
    promptShown = true;
    overlayLayer->addChild(GameArt::centred("toca_la_pantalla.png"), 0);
}

void BoardLayer::removeStartPanel() {
    if (startLayer) {
        // startLayer still holds the panel while the owner's callback and the removal use the
        // plain pointer; it is released only afterwards.
        Layer* gone = startLayer.get();
        if (startPanelGone) startPanelGone(gone);
        gone->removeFromParent();
    }
    startLayer = nullptr;
    startPanelDone = true;
    // The reset clears the dimming whatever its depth, including levels added by pauses during the
    // roll-off.
    hideShadow(true);
}

void BoardLayer::hideStartCb() {
    // The end of the five-second wait. A click may have removed the panel already, and then a
    // second pass would ask for another roll.
    if (startPanelDone || !game->didGameStart()) return;
    removeStartPanel();
    if (npcStarts) {
        setTouchEnabled(false);
        EventManager::getInstance()->notify(Common::EVENT_ROLL_REQUEST);
    } else {
        showTouchScreen();
    }
}

// One click does one thing. With the start panel up it removes the panel, and only a computer
// player's turn goes on to roll; a human sees the prompt and clicks again. Otherwise it clears any
// prompt, shown or still waiting, and asks for the roll.
void BoardLayer::touchEnded() {
    if (gamePaused || !isTouchEnabled()) return;
    if (!startPanelDone && game->didGameStart()) {
        stopAllActions(); // the 5-second wait of the panel
        removeStartPanel();
        if (!npcStarts) {
            showTouchScreen();
            return;
        }
    } else if (!startPanelDone) {
        return; // the roll-off is still running: the panel waits
    }
    // The click came before the prompt was due, so the wait is stopped; otherwise the prompt would
    // appear during the roll.
    if (pendingPrompt) {
        stopAction(pendingPrompt.get());
        pendingPrompt = nullptr;
        promptShown = false;
        if (overlayLayer) overlayLayer->removeAllChildren();
    }
    if (promptShown) {
        promptShown = false;
        if (overlayLayer) overlayLayer->removeAllChildren();
    }
    // Turned off before the request: if the request leads straight to a turn that enables touch, a
    // later call here would undo that.
    setTouchEnabled(false);
    if (!gameOver) EventManager::getInstance()->notify(Common::EVENT_ROLL_REQUEST);
}

// Moves the bookkeeping at once and the picture over time. The pin leaves its origin's list, one
// hop per square is queued, and the destination counts it before the animation has run. The queue
// ends with the call that reports the move as done.
void BoardLayer::pinMoved(const char* name, unsigned int from, unsigned int count) {
    GamePlayer* token = getPlayer(name);
    if (!token || from >= SQUARES) return;
    // The hop takes a while: the question at its end gets its pictures rasterised meanwhile, off
    // the main thread, not in the frame it appears in.
    TextureCache::getInstance()->prefetchInBackground(
        GameArt::questionPictures(Board().getColor((from + count) % SQUARES), token->isNPC()));
    setTouchEnabled(false);
    Sprite* pin = token->getPin();
    Square& origin = squares[from];
    // Removed before the path is computed, so the pin does not count itself as an occupant when
    // its way leads back to this square.
    for (auto it = origin.pins.begin(); it != origin.pins.end(); ++it) {
        if (*it == pin) {
            origin.pins.erase(it);
            if (origin.pinCount > 0) origin.pinCount -= 1;
            break;
        }
    }
    float t = 0;
    std::vector<RefPtr<FiniteTimeAction>> steps;
    unsigned int q = from;
    for (unsigned int i = 1; i <= count; ++i) {
        // The path wraps at the end of the board: with 42 squares, four steps from 40 visit 41, 0,
        // 1 and 2.
        q = (from + i) % SQUARES;
        const unsigned int n = squares[q].pinCount;
        const Point target = Common::SQUARE_COORDS[q][n % PLACES];
        // With two players, a square already taken makes the moving pin pause for one hop while
        // the other pin slides to the next place. The other pin waits t seconds first: if it
        // stands on the third square of the path, two hops of 0.5 s make 1.0 s.
        if (n > 0 && players.size() == 2 && !squares[q].pins.empty()) {
            steps.push_back(wait(HOP_SECONDS));
            Sprite* other = squares[q].pins.front();
            other->runAction(Sequence::create(
                {wait(t), PixelMoveTo::create(HOP_SECONDS, Common::SQUARE_COORDS[q][(n + 1) % PLACES])}));
        }
        steps.push_back(PinHop::actionWithDuration(HOP_SECONDS, target, 24 * Common::SPRITE_SCALE, 1));
        t += HOP_SECONDS;
    }
    squares[q].pins.push_back(pin);
    squares[q].pinCount += 1;
    steps.push_back(call([this] {
        // remoteMoveEnded can take over the end of the move by returning true; otherwise, or when
        // it is not set, the board announces it.
        if (!remoteMoveEnded || !remoteMoveEnded()) EventManager::getInstance()->notify(Common::EVENT_MOVE_DONE);
    }));
    pin->runAction(Sequence::create(steps));
    // Runs alongside the hops, so the pin changes gradually to the size of its destination square.
    pin->runAction(ScaleTo::create(t, Common::SQUARE_SCALE[q]));
    saveGame();
}

// --- dimming and pausing -----------------------------------------------------------------------------

void BoardLayer::showShadow() {
    // Dimming can be nested, for example a pause on top of the start panel. shadowCount holds the
    // depth, and each call here needs a matching hideShadow or a later reset.
    for (auto& [name, token] : players) token->showShadow();
    boardSprite->setColor(Common::SHADOW_COLOR);
    if (resultsPanel) {
        resultsPanel->setColor(Common::SHADOW_COLOR);
        menuButton->setColor(Common::SHADOW_COLOR);
        shopButton->setColor(Common::SHADOW_COLOR);
    }
    shadowCount += 1;
}

void BoardLayer::hideShadow(bool reset) {
    // A reset treats any depth as one level, so a depth of 3 becomes 1 and the decrement below
    // reaches 0 and brightens the board.
    if (reset) shadowCount = 1;
    // With the results open only the panel and its two buttons brighten; the board and tokens stay
    // dimmed and the depth is not lowered.
    if (resultsPanel) {
        resultsPanel->setColor(WHITE);
        menuButton->setColor(WHITE);
        shopButton->setColor(WHITE);
        return;
    }
    // The first test keeps an unmatched call from taking the depth below zero; the colours return
    // only when the last level goes.
    if (shadowCount > 0 && --shadowCount == 0) {
        for (auto& [name, token] : players) token->hideShadow();
        boardSprite->setColor(WHITE);
    }
}

void BoardLayer::pausedLook(bool paused) {
    if (paused) showShadow();
    else if (game->didGameStart()) hideShadow(false);
}

// --- saving ------------------------------------------------------------------------------------------

void BoardLayer::saveGame() {
    if (online_ || gameOver) return;
    SavedGame::Header header;
    header.packs = packsInPlay;
    header.panelFlip = panelFlip;
    // Sides are stored as turn numbers, which still make sense after a reload, unlike the token
    // pointers.
    header.firstPanel = leftPlayer ? leftPlayer->getTurn() : SavedGame::NO_PANEL;
    header.secondPanel = rightPlayer ? rightPlayer->getTurn() : SavedGame::NO_PANEL;
    header.tokenPlayed.assign(players.size(), false);
    // The map is ordered by name, so each flag is placed by the token's turn number and not by its
    // place in the loop.
    for (auto& [name, token] : players)
        if (token->getTurn() < header.tokenPlayed.size()) header.tokenPlayed[token->getTurn()] = token->hasPlayed();
    // Off the frame: the write's fsyncs can take longer than a frame on a busy disk.
    SavedGame::saveInBackground(GameSetup::isMultiPlayer, header, *game);
}

bool BoardLayer::loadGame() {
    const bool multi = GameSetup::isMultiPlayer;
    GameSaves* saves = GameSaves::getInstance();
    const char* slot = GameSaves::getSaveFileName(multi);
    Common::ByteBuffer buffer;
    // One byte or less is the mark of an empty slot, so it is reported as no game and not set
    // aside as damaged.
    if (!saves->getSave(multi, &buffer) || buffer.getSize() <= 1) {
        Log::print("Saved game %s: no game to resume", slot);
        return false;
    }
    std::string problem;
    // The loader is a plain function and cannot carry the board, so this pointer does. It is set
    // only around the read, and outside it the loader leaves the board's packs alone.
    g_loadingBoard = this;
    const bool ok = SavedGame::read(&buffer, *game, panelFlip, problem, &reloadRecordedPacks);
    g_loadingBoard = nullptr;
    if (!ok) {
        Log::print("Saved game %s cannot be resumed (%s); kept aside as %s%s and the slot emptied", slot,
                   problem.c_str(), slot, GameSaves::DAMAGED_SUFFIX);
        saves->discardDamaged(multi);
        return false;
    }
    const std::string current = game->getCurrentPlayer();
    // Tokens are created in the waiting colour, so once the read is done the current player's name
    // is picked out and the others are set back to waiting.
    for (auto& [name, token] : players)
        token->getName()->setColor(name == current ? Common::PLAYER_TURN_COLOR : Common::PLAYER_WAIT_COLOR);
    return true;
}

// --- keys --------------------------------------------------------------------------------------------

bool BoardLayer::onKeyPressed(const KeyEvent& event) {
    switch (event.key) {
    case Key::TAB:
    case Key::UP:
    case Key::DOWN:
    case Key::LEFT:
    // Tab and the arrows are reported as handled, with or without Shift; holding Ctrl or Alt lets
    // them through like the other keys.
    case Key::RIGHT: return (event.modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) == 0;
    default: return false;
    }
}
