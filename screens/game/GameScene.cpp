/*
 * Turns the game's announcements into what the screen shows. init() builds the board, overlay and
 * menu layers, subscribes to SCENE_EVENTS, then loads a save or announces the players of a new
 * game; after that handle() drives the board, the one quiz view and the dice. Timed steps answer
 * back: once a die or a robbery has been shown, an action posts the matching event. While
 * replaying() holds, onlineTurns fills the quiz view for questions, lap stars and robberies. Nodes
 * that must stop with the pause menu are registered with menuLayer, and the quiz view is taken off
 * again when it goes.
 */
#include "screens/game/GameScene.h"

#include "engine/core/Actions.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Log.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "rules/GamePayload.h"
#include "rules/GameSaves.h"
#include "rules/SavedGame.h"
#include "screens/game/GameArt.h"

namespace {
// The one list used to subscribe in init() and to unsubscribe there and in the destructor. An
// event added here also needs a case in handle(), whose default ignores it.
constexpr Common::Event SCENE_EVENTS[] = {
    Common::EVENT_PRIZE_RESTORED,  Common::EVENT_PLAYER_ADDED,    Common::EVENT_TURN_STARTED,
    Common::EVENT_GAME_WON,        Common::EVENT_QUESTION_SHOWN,  Common::EVENT_CHOOSE_CATEGORY,
    Common::EVENT_CLOSE_QUIZ,      Common::EVENT_DICE_ROLLED,     Common::EVENT_PRIZE_WON,
    Common::EVENT_CHOOSE_LAP_PRIZE, Common::EVENT_LAP_PRIZE_WON,  Common::EVENT_CHOOSE_ROBBERY,
    Common::EVENT_PRIZE_ROBBED,
};
constexpr int QUIZ_Z = 1;
// Room for text on the start panel's name plates and result bar, in design units: the picture's 200
// and 500 wide plates less their round ends.
constexpr float ROLL_OFF_NAME_WIDTH = 172;
constexpr float ROLL_OFF_RESULT_WIDTH = 472;
constexpr const char* DEFAULT_PLAYER_NAME = "Jugador";


// Counts read questions as well as unread ones, so a bank whose questions have all been asked is
// not empty.
bool bankIsEmpty() {
    QuizManager* bank = QuizManager::getInstance();
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        if (bank->unreadCount(static_cast<Common::Color>(c)) + bank->readCount(static_cast<Common::Color>(c)) > 0)
            return false;
    return true;
}

// Until the menus exist, the program starts here: one player against "Culto" with the base questions.
SceneRegistration registration(Common::SCENE_GAME, [] {
    // Only when there is neither a save to load nor any player record; records already made are
    // kept.
    if (!GameSetup::isGameLoaded && GameSetup::playerSettingsCount == 0)
        GameSetup::setOnePlayerGame(DEFAULT_PLAYER_NAME, Common::GAME_LEVEL_CULTO);
    return RefPtr<Scene>(GameScene::create());
});
} // namespace

// Null when init() fails, which happens when a save can't be loaded and the mode menu takes over.
RefPtr<GameScene> GameScene::create() {
    RefPtr<GameScene> scene(new GameScene());
    if (!scene->init()) return nullptr;
    return scene;
}

GameScene::GameScene() = default;

GameScene::~GameScene() {
    // The online turns and the event manager let go of the scene first, so that neither calls into
    // it while its layers are being taken apart. registered is false if init() had already taken
    // the handlers off.
    if (onlineTurns) onlineTurns->detach();
    if (registered)
        for (Common::Event e : SCENE_EVENTS) EventManager::getInstance()->removeHandler(e, this);
    if (quizLayer) quizLayer->detach();
    removeAllChildren();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("moneda_quenal.plist");
    Director::getInstance()->purgeCachedData();
}

bool GameScene::init() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("moneda_quenal.plist");
    // Subscribed before the load or the new game below, because both rely on handle() to show what
    // is announced meanwhile: players, restored stars, an open question.
    for (Common::Event e : SCENE_EVENTS) EventManager::getInstance()->addHandler(e, this);
    registered = true;

    // Layers by z: board 0, overlay, start panel and quiz view 1, menu 2, online turns 3. The
    // pause menu therefore covers the game, and the online messages cover the menu.
    boardLayer = BoardLayer::create();
    addChild(boardLayer, 0);
    menuLayer = MenuLayer::create();
    menuLayer->addPauseNode(boardLayer.get());
    // Screen-wide keys: P and F10 pause at any time; Back with no panel open asks to leave.
    menuLayer->setKeypadEnabled(true);
    // Key::F1 + 9 is F10, nine codes after F1. Both keys run the same callback as losing the focus
    // does.
    for (int key : {static_cast<int>('p'), Key::F1 + 9}) menuLayer->bindKey(key, [this] { menuLayer->homeButtonCb(); });
    addChild(menuLayer, 2);
    overlayLayer = Layer::create();
    boardLayer->setOverlayLayer(overlayLayer.get());
    addChild(overlayLayer, 1);
    // The menu must forget the start panel once it is gone, or it would keep a node that is no
    // longer on the screen among those it pauses.
    boardLayer->setStartPanelGone([this](Node* panel) { menuLayer->removePauseNode(panel); });

    // The board learns the kind of game before any player is added or a save is read.
    boardLayer->isOnlineGame(isGameOnline);
    boardLayer->isMultiPlayer(isMultiPlayer);
    if (isGameOnline) startOnline();

    // Only a new one-player game has the "who starts" panel. Elsewhere the scene takes a null
    // start layer to mean that there is no roll-off to show, so it has to be set in both branches.
    if (isMultiPlayer || isGameLoaded) {
        boardLayer->setStartLayer(nullptr);
    } else {
        RefPtr<Layer> start = Layer::create();
        menuLayer->addPauseNode(start.get());
        addChild(start, 1);
        start->addChild(GameArt::centred("quien_comienza.png"), 0);
        boardLayer->setStartLayer(start.get());
    }
    // Cleared here because init() can run a second time on the same scene, after a failed load; a
    // die or name count left from the first run would belong to layers already removed.
    dieSprite = nullptr;
    rollOffDie2 = nullptr;
    // What later moments show is rasterised now, off the main thread, rather than in their frame.
    TextureCache::getInstance()->prefetchInBackground(GameArt::laterPictures(boardLayer->getStartLayer() != nullptr));
    rollOffNameCount = 0;
    gamePaused = false;

    if (isGameLoaded) {
        if (!boardLayer->loadGame()) {
            // The save was set aside: go back to the mode menu without asking to resume, or, until that
            // menu exists, start a new game with the setup records.
            isGameLoaded = false;
            // isGameLoaded was cleared just above, so whichever way is taken from here, the same
            // save is not tried again.
            if (SceneManager::hasScreen(Common::SCENE_MODE_MENU)) {
                SceneManager::getInstance()->showScene(Common::SCENE_MODE_MENU, false);
                // False makes create() return null. The handlers are still subscribed at this
                // point, and the destructor removes them.
                return false;
            }
            Log::print("GameScene: no mode menu to return to; a new game starts instead");
            if (playerSettingsCount <= 0) GameSetup::setOnePlayerGame(DEFAULT_PLAYER_NAME, Common::GAME_LEVEL_CULTO);
            // Undoes the first run before the second: without this the old layers would stay as
            // children under the new ones, and the handlers would be added twice. The nested
            // init() can't come back here, since isGameLoaded is now false and it goes on to
            // startNewGame().
            removeAllChildren();
            if (quizLayer) quizLayer->detach();
            quizLayer = nullptr;
            for (Common::Event e : SCENE_EVENTS) EventManager::getInstance()->removeHandler(e, this);
            registered = false;
            return init();
        }
        // quizLayer is set only by replaceQuizLayer(), which handle() calls, so a view here means
        // that the load announced a question or a choice. The board is then darkened behind it.
        if (quizLayer) boardLayer->showShadow();
        return true;
    }
    startNewGame();
    return true;
}

void GameScene::startOnline() {
    onlineTurns = OnlineTurns::create(NetState::getInstance()->getUser());
    addChild(onlineTurns, 3);
    OnlineTurns* online = onlineTurns.get();
    // These callbacks hold a bare pointer, so onlineTurns must not be replaced while the board can
    // still call them.
    boardLayer->setRemoteTurns([online](const char* name) { return online->isRemote(name); },
                               [online] { return online->pinMoveEnded(); });
    // The game stops where it is under the closing message.
    onlineTurns->setFreeze([this] {
        // quizLayer is null when no question is up, hence the null test. The isRunning() test
        // spares a node that has already stopped a second onExit().
        for (Node* n : {static_cast<Node*>(boardLayer.get()), static_cast<Node*>(quizLayer.get()),
                        static_cast<Node*>(overlayLayer.get())})
            if (n && n->isRunning()) n->onExit();
    });
}

void GameScene::startNewGame() {
    // The packs the bank holds are the ones the pack screen loaded from the switches just before; a bank
    // left empty (the program's own first game) is filled the same way here.
    const std::vector<int> inPlay = bankIsEmpty() ? Common::loadPacksInPlay() : Common::selectedPacks();
    std::vector<unsigned int> packs;
    for (int p : inPlay) packs.push_back(static_cast<unsigned int>(p));
    boardLayer->setPacksInPlay(packs);
    // Kept within the playerSettings array: a negative count becomes 0, and one above MAX_PLAYERS
    // is cut to it.
    const int count = playerSettingsCount < 0 ? 0 : std::min(playerSettingsCount, GameSetup::MAX_PLAYERS);
    for (int i = 0; i < count; ++i) {
        const PlayerSetting& s = playerSettings[i];
        Common::Color color = s.color;
        bool npc = s.npc;
        Common::GameLevel level = s.npcLevel;
        // The payload carries addresses, not values. color, npc and level are locals of this pass,
        // so a handler has to copy whatever it wants to keep before notify() returns.
        std::map<std::string, const void*> payload = {
            {"name", s.name.c_str()}, {"color", &color}, {"npc", &npc}, {"npcLevel", &level}};
        EventManager::getInstance()->notify(Common::EVENT_ADD_PLAYER, payload);
    }
    // All players are announced before the first turn, so that the player named here is already
    // known. The first record opens, and with no players no turn is announced.
    if (count > 0) {
        std::map<std::string, const void*> payload = {{"name", playerSettings[0].name.c_str()}};
        EventManager::getInstance()->notify(Common::EVENT_TURN_STARTED, payload);
    }
    if (!isMultiPlayer) boardLayer->showShadow();
}

// --- the quiz view -----------------------------------------------------------------------------------

void GameScene::removeQuizLayer() {
    if (!quizLayer) return;
    // Detached first, so the view is cut off from the game before it leaves the screen. The pause
    // node has to be dropped while quizLayer still points to the view.
    quizLayer->detach();
    menuLayer->removePauseNode(quizLayer.get());
    quizLayer->removeFromParent();
    quizLayer = nullptr;
}

// Keeps the rule that at most one quiz view is up: the old one goes completely before the new one
// is made and registered for pausing. The new view is empty, and the caller chooses what it shows.
RefPtr<QuizLayer> GameScene::replaceQuizLayer() {
    removeQuizLayer();
    quizLayer = QuizLayer::create();
    menuLayer->addPauseNode(quizLayer.get());
    addChild(quizLayer, QUIZ_Z);
    return quizLayer;
}

void GameScene::addPrize(const char* name, Common::Color color, bool animate) {
    GamePlayer* player = boardLayer->getPlayer(name);
    if (!player) return;
    // addPrize() gives null for a colour already held or one that is no category, and then there
    // is nothing to add to the board.
    if (Sprite* star = player->addPrize(color, animate)) boardLayer->addChild(star, 2);
}

// --- announcements -----------------------------------------------------------------------------------

void GameScene::handle(Common::Event event, std::map<std::string, const void*>& payload) {
    // A finished game's screen may still be fading out while the next game announces itself.
    if (boardLayer->isGameOver()) return;
    // find() leaves a null pointer for a key the payload lacks, so each case that uses the colour
    // tests it before reading it.
    const char* name = Payload::find(payload, Payload::NAME);
    const auto* color = Payload::find(payload, Payload::COLOR);
    switch (event) {
    case Common::EVENT_PRIZE_RESTORED:
        // Restored stars appear at their place at once, without the glide and the sound of a star
        // just won.
        if (color) addPrize(name, *color, false);
        break;
    case Common::EVENT_PLAYER_ADDED: {
        Layer* start = boardLayer->getStartLayer();
        // The panel has two name plates, so a third name is ignored. Without a start panel there
        // is nowhere to put a name.
        if (isMultiPlayer || isGameLoaded || !start || !name || rollOffNameCount >= 2) break;
        RefPtr<Label> label = Label::create(name, GameArt::FONT_NAMES, Common::WHO_STARTS_FONT_SIZE_2);
        // A long name is made smaller rather than spill over its plate.
        GameArt::fitToWidth(label.get(), ROLL_OFF_NAME_WIDTH * Common::SPRITE_SCALE, 6);
        // The order of the announcements decides the plate. The names are kept because
        // updatePlayerDice() and the result of the roll-off later match players to plates by name.
        if (rollOffNameCount == 0) {
            label->setPositionInPixels(Common::WHO_STARTS_PLAYER1_NAME_COORD);
            rollOffPlayer1 = name;
        } else {
            label->setPositionInPixels(Common::WHO_STARTS_PLAYER2_NAME_COORD);
            rollOffPlayer2 = name;
        }
        start->addChild(label, 1);
        ++rollOffNameCount;
        break;
    }
    case Common::EVENT_TURN_STARTED: {
        Layer* start = boardLayer->getStartLayer();
        // A turn announced before the game has started, such as the one from startNewGame(),
        // leaves the lights alone; only the turn that follows the roll-off shows its result.
        if (!boardLayer->didGameStart() || !start || !name) break;
        // Any name other than the first plate's counts as the second's: the green light goes to
        // the starter and the red one to the other plate.
        const bool first = rollOffPlayer1 == name;
        start->addChild(GameArt::scaled("luz_verde.png", first ? Common::WHO_STARTS_PLAYER1_DICE_COORD
                                                                : Common::WHO_STARTS_PLAYER2_DICE_COORD),
                        1);
        start->addChild(GameArt::scaled("luz_roja.png", first ? Common::WHO_STARTS_PLAYER2_DICE_COORD
                                                               : Common::WHO_STARTS_PLAYER1_DICE_COORD),
                        1);
        RefPtr<Label> label =
            Label::create(std::string("¡ Empieza ") + name + " !", GameArt::FONT_NAMES, Common::WHO_STARTS_FONT_SIZE);
        GameArt::fitToWidth(label.get(), ROLL_OFF_RESULT_WIDTH * Common::SPRITE_SCALE, 6);
        label->setPositionInPixels(Common::WHO_STARTS_PLAYER_WIN_COORD);
        start->addChild(label, 1);
        break;
    }
    case Common::EVENT_GAME_WON: {
        // An online game has no save: the offline game kept in the same slot stays.
        if (!isGameOnline) GameSaves::getInstance()->removeSave(isMultiPlayer);
        const auto* stolen = Payload::find(payload, Payload::STOLEN_COUNT);
        const auto* answers = Payload::find(payload, Payload::ANSWER_COUNT);
        const auto* won = Payload::find(payload, Payload::WON_COUNT);
        const auto* one = Payload::find(payload, Payload::IS_PLAYER_ONE);
        // A count missing from the payload is shown as 0, and a missing player-one flag counts as
        // false.
        boardLayer->showWinner(name, stolen ? *stolen : 0, answers ? *answers : 0, won ? *won : 0, one && *one);
        boardLayer->showShadow();
        EventManager::getInstance()->notify(Common::EVENT_SOUND_GAME_WON);
        break;
    }
    case Common::EVENT_QUESTION_SHOWN: {
        const auto* question = Payload::find(payload, Payload::QUESTION);
        GamePlayer* player = boardLayer->getPlayer(name);
        // Tested before replaceQuizLayer(), so that an incomplete announcement leaves the current
        // view up.
        if (!question || !player) break;
        // A view still up (a category panel that was answered) gives way to the question.
        replaceQuizLayer();
        boardLayer->showShadow();
        // Drawn for every question, a human's or a replayed one too, so each question shown uses
        // up one lrand48 value whoever answers it.
        const bool right = player->isNPCRight();
        if (replaying()) onlineTurns->replayQuestion(*quizLayer, question, name);
        else quizLayer->showQuestion(question, name, player->isNPC(), right);
        break;
    }
    case Common::EVENT_CHOOSE_CATEGORY: {
        GamePlayer* player = boardLayer->getPlayer(name);
        if (!player) break;
        if (player->isNPC()) {
            // The computer opponent picks a category at random and replies at once, from inside
            // this announcement, without a view or a shadow. chosen only has to live until
            // notify() returns.
            Common::Color chosen = static_cast<Common::Color>(lrand48() % Common::CATEGORY_COUNT);
            std::map<std::string, const void*> reply = {{"color", &chosen}};
            EventManager::getInstance()->notify(Common::EVENT_CATEGORY_CHOSEN, reply);
            break;
        }
        replaceQuizLayer();
        quizLayer->showSelection();
        boardLayer->showShadow();
        break;
    }
    case Common::EVENT_CLOSE_QUIZ:
        removeQuizLayer();
        boardLayer->hideShadow(true);
        break;
    case Common::EVENT_DICE_ROLLED: {
        const auto* number = Payload::find(payload, Payload::NUMBER);
        // The sound comes before the check, so a roll without a number is heard but shows no die.
        EventManager::getInstance()->notify(Common::EVENT_SOUND_DICE);
        if (!number) break;
        // Before the game starts, a roll belongs to the roll-off and goes to that player's plate;
        // afterwards a single die rolls in the middle of the board.
        if (boardLayer->didGameStart()) addDiceAnimation(*number);
        else updatePlayerDice(name, *number);
        break;
    }
    case Common::EVENT_PRIZE_WON: {
        GamePlayer* player = boardLayer->getPlayer(name);
        if (!player || !color) break;
        // Nobody at this screen needs the prize panel for a computer's or a replayed star, so only
        // the right-answer event is posted and the current view stays. A local human gets a fresh
        // view with the star won.
        if (player->isNPC() || replaying()) {
            EventManager::getInstance()->notify(Common::EVENT_ANSWER_RIGHT);
        } else {
            replaceQuizLayer();
            quizLayer->showRightPrize(*color);
        }
        addPrize(name, *color, true);
        break;
    }
    case Common::EVENT_CHOOSE_LAP_PRIZE: {
        GamePlayer* player = boardLayer->getPlayer(name);
        const auto* colors = Payload::find(payload, Payload::COLORS);
        if (!player || !colors) break;
        replaceQuizLayer();
        if (replaying()) onlineTurns->replayLapStar(*quizLayer, *colors);
        else quizLayer->showSelectPrize(player->isNPC(), *colors);
        boardLayer->showShadow();
        break;
    }
    case Common::EVENT_LAP_PRIZE_WON:
        if (!color) break;
        // The view in which the star was chosen is reused if it is still up; a new one is made
        // only when there is none.
        if (!quizLayer) replaceQuizLayer();
        quizLayer->showPrize(*color, true);
        addPrize(name, *color, true);
        boardLayer->showShadow();
        break;
    case Common::EVENT_CHOOSE_ROBBERY: {
        GamePlayer* player = boardLayer->getPlayer(name);
        const auto* colors = Payload::find(payload, Payload::COLORS);
        const auto* missing = Payload::find(payload, Payload::MISSING_COLORS);
        if (!player || !colors) break;
        replaceQuizLayer();
        if (replaying()) onlineTurns->replayRobbery(*quizLayer, *colors, missing ? *missing : 0);
        else quizLayer->showStealPrize(player->isNPC(), *colors, missing ? *missing : 0);
        boardLayer->showShadow();
        break;
    }
    case Common::EVENT_PRIZE_ROBBED: robbed(payload); break;
    default: break;
    }
}

// Shows how a robbery ended. Without a thief's name nothing was taken, and the choice is just put
// away. Either way EVENT_ROBBERY_SHOWN follows after a wait, except that a payload without a
// colour ends here and posts nothing.
void GameScene::robbed(std::map<std::string, const void*>& payload) {
    const char* from = Payload::find(payload, Payload::FROM_NAME);
    const char* to = Payload::find(payload, Payload::TO_NAME);
    const auto* color = Payload::find(payload, Payload::COLOR);
    if (!color) return;
    if (GamePlayer* victim = boardLayer->getPlayer(from)) victim->removePrize(*color);
    float seconds = ROBBERY_NONE_SECONDS;
    if (to) {
        if (quizLayer) {
            quizLayer->showPrize(*color, false);
            for (int tag : {QuizLayer::TAG_STARS_LOW, QuizLayer::TAG_STARS_HIGH})
                if (auto* row = dynamic_cast<Menu*>(quizLayer->getChildByTag(tag))) {
                    // Disabled as well as hidden, so that no second star can be picked during the
                    // wait.
                    row->setEnabled(false);
                    row->setVisible(false);
                }
            if (Node* panel = quizLayer->getChildByTag(QuizLayer::TAG_STAR_PANEL)) panel->setVisible(false);
        }
        addPrize(to, *color, true);
        seconds = ROBBERY_SECONDS;
    } else if (quizLayer) {
        // With no star to show, the panel fades over half a second instead of vanishing at once as
        // it does above.
        if (Node* panel = quizLayer->getChildByTag(QuizLayer::TAG_STAR_PANEL)) panel->runAction(FadeOut::create(0.5f));
        for (int tag : {QuizLayer::TAG_STARS_LOW, QuizLayer::TAG_STARS_HIGH})
            if (auto* row = dynamic_cast<Menu*>(quizLayer->getChildByTag(tag))) {
                row->setEnabled(false);
                row->setVisible(false);
            }
    }
    // The wait runs on a node the pause menu freezes: the quiz view, else the board.
    Node* host = quizLayer ? static_cast<Node*>(quizLayer.get()) : static_cast<Node*>(boardLayer.get());
    // A step waiting for EVENT_ROBBERY_SHOWN depends on this host staying on the screen until the
    // delay is over.
    host->runAction(Sequence::create({DelayTime::create(seconds), BoardLayer::notifyAction(Common::EVENT_ROBBERY_SHOWN)}));
}

// --- the die -----------------------------------------------------------------------------------------

std::vector<std::string> GameScene::dieFrames(unsigned int number) {
    // Every roll starts with the same 7 faces of 5 steps, 35 frames; then the rolled face runs
    // from step 13 down to 00, 14 more, which makes 49. Only this last part depends on the number.
    static const char* const ROLLING[] = {"dado6a_", "dado5_", "dado4_", "dado3b_", "dado3a_", "dado2b_", "dado2a_"};
    static const char* const SETTLE[] = {"dado1_", "dado2a_", "dado3a_", "dado4_", "dado5_", "dado6a_"};
    static const char* const STEPS[] = {"13", "11", "09", "07", "05"};
    std::vector<std::string> frames;
    for (const char* face : ROLLING)
        for (const char* step : STEPS) frames.push_back(std::string(face) + step + ".png");
    // A 3 takes index 2, "dado3a_". A number outside 1 to 6 settles on the face for 1 rather than
    // reading past the table.
    const char* settle = SETTLE[(number >= 1 && number <= 6 ? number : 1) - 1];
    for (int i = 13; i >= 0; --i) {
        char num[4];
        std::snprintf(num, sizeof num, "%02d", i);
        frames.push_back(std::string(settle) + num + ".png");
    }
    return frames;
}

void GameScene::addDiceAnimation(unsigned int number) {
    // The last die is only faded out, not removed, when its roll ends, so the next roll takes it
    // away here. On the first roll of the game this is the first player's roll-off die.
    if (dieSprite) dieSprite->removeFromParent();
    dieSprite = GameArt::centred("dado6b_05.png");
    const std::vector<std::string> frames = dieFrames(number);
    // The roll time is shared out among the frames, so the roll lasts DIE_ROLL_SECONDS however
    // many there are.
    RefPtr<Animation> roll = Animation::createWithFrameNames(frames, DIE_ROLL_SECONDS / static_cast<float>(frames.size()));
    // EVENT_DICE_SHOWN comes one second after the roll itself: half a second with the result
    // standing, then half a second of fading.
    dieSprite->runAction(Sequence::create({Animate::create(DIE_ROLL_SECONDS, roll), DelayTime::create(0.5f),
                                           FadeOut::create(0.5f), BoardLayer::notifyAction(Common::EVENT_DICE_SHOWN)}));
    boardLayer->addChild(dieSprite, 1);
}

void GameScene::updatePlayerDice(const char* name, unsigned int number) {
    if (!name) return;
    RefPtr<Sprite> die = GameArt::frame("dado6b_05.png");
    die->setScale(Common::SPRITE_SCALE);
    if (rollOffPlayer1 == name) {
        if (dieSprite) dieSprite->removeFromParent();
        // The first player's die shares dieSprite with the dice of the game proper, while the
        // second player's has its own member, so both results can stand side by side. A repeated
        // roll replaces only that player's die.
        dieSprite = die;
        die->setPositionInPixels(Common::WHO_STARTS_PLAYER1_DICE_COORD);
    } else if (rollOffPlayer2 == name) {
        if (rollOffDie2) rollOffDie2->removeFromParent();
        rollOffDie2 = die;
        die->setPositionInPixels(Common::WHO_STARTS_PLAYER2_DICE_COORD);
    } else {
        // A name on neither plate rolls at the centre, and that die is kept in no member, so no
        // later roll removes it.
        die->setPositionInPixels({Common::CENTER_COORD_X, Common::CENTER_COORD_Y});
    }
    const std::vector<std::string> frames = dieFrames(number);
    RefPtr<Animation> roll = Animation::createWithFrameNames(frames, DIE_ROLL_SECONDS / static_cast<float>(frames.size()));
    // No pause or fade here, unlike on the board: the result stays in view for comparison, and the
    // event comes as soon as the roll ends.
    die->runAction(Sequence::create({Animate::create(DIE_ROLL_SECONDS, roll), BoardLayer::notifyAction(Common::EVENT_DICE_SHOWN)}));
    // On the start panel, if there is one, so that the dice belong to the panel and not to the
    // board under it.
    Node* parent = boardLayer->getStartLayer() ? static_cast<Node*>(boardLayer->getStartLayer())
                                               : static_cast<Node*>(boardLayer.get());
    parent->addChild(die, 2);
}

// --- keys and focus ----------------------------------------------------------------------------------

void GameScene::handleKey(const GameKeyPress& press) {
    const KeyEvent event = keyEventFor(press);
    Director::getInstance()->keyDown(event);
    // A repeat means that the key is still held, so no release is sent for it.
    if (!event.repeat) Director::getInstance()->keyUp(event);
}

void GameScene::onEnter() {
    Scene::onEnter();
    // Listens only between onEnter() and onExit(), so a scene that is not on the screen never gets
    // focusLost().
    AppLifecycle::getInstance()->addListener(this);
}

void GameScene::onExit() {
    AppLifecycle::getInstance()->removeListener(this);
    Scene::onExit();
}

void GameScene::focusLost() {
    // Losing the focus opens the pause menu as the P key does, but not over a game already paused,
    // won or ended online.
    if (menuLayer->isPaused() || boardLayer->isGameOver()) return;
    if (onlineTurns && onlineTurns->hasEnded()) return;
    menuLayer->homeButtonCb();
}
