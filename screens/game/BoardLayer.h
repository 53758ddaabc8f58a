#pragma once
// The bottom layer of the game screen: it owns the rules engine (Game) of the game, draws the board
// with every pin, the two side panels (player on turn and the previous one) and the coin counter,
// hops the pins, runs the start panel's dismissal and the roll prompt, takes the click (or Space or
// Enter) that rolls, saves the game after every turn start and move, restores a saved game, and ends the
// game with the winner and the results panel.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"
#include "foundation/EventManager.h"
#include "rules/Game.h"
#include "screens/game/GamePlayer.h"
#include "screens/game/Pausable.h"

class BoardLayer : public Layer, public EventManager::EventHandlerIF, public Pausable {
public:
    // The ring's squares, each with the pins standing on it in arrival order.
    struct Square {
        unsigned int pinCount = 0;
        std::vector<Sprite*> pins;
    };

    static RefPtr<BoardLayer> create();
    BoardLayer();
    ~BoardLayer() override;

    // Set by the scene before the game starts (neither is owned here).
    void setOverlayLayer(Layer* overlay) { overlayLayer = overlay; }
    void setStartLayer(Layer* start) { startLayer = start; startPanelDone = (start == nullptr); }
    // Called when the start panel goes away, so the scene drops it from the pause nodes.
    void setStartPanelGone(std::function<void(Node*)> fn) { startPanelGone = std::move(fn); }
    Layer* getStartLayer() const { return startLayer.get(); }
    bool isStartPanelDone() const { return startPanelDone; }

    // Online play (set by the scene): whether a player's turns are replayed from another device (the
    // board then neither prompts nor rolls for them), and what ends a pin's move in place of posting
    // EVENT_MOVE_DONE (it returns true when it took the end over).
    void setRemoteTurns(std::function<bool(const char*)> isRemote, std::function<bool()> moveEnded) {
        isRemoteTurn = std::move(isRemote);
        remoteMoveEnded = std::move(moveEnded);
    }

    bool didGameStart() const { return game->didGameStart(); }
    void isMultiPlayer(bool multi) { game->isMultiPlayer(multi); }
    void isOnlineGame(bool online) { game->isOnlineGame(online); online_ = online; }
    GamePlayer* getPlayer(const char* name) const;
    Game& getGame() { return *game; }
    const std::map<std::string, std::unique_ptr<GamePlayer>>& getPlayers() const { return players; }

    void showPlayer(GamePlayer* token);
    void showShadow();
    void hideShadow(bool reset);
    int getShadowCount() const { return shadowCount; }
    void showTouchScreen();
    void hideStartCb();
    bool isPromptShown() const { return promptShown; }
    bool hasPendingPrompt() const { return pendingPrompt != nullptr; }
    bool isGameOver() const { return gameOver; }

    // A sequence step that posts the event when an animation reaches it.
    static RefPtr<FiniteTimeAction> notifyAction(Common::Event event);
    void addVCAnimation();

    // The packs this game plays with, recorded in every save.
    void setPacksInPlay(std::vector<unsigned int> packs) { packsInPlay = std::move(packs); }
    const std::vector<unsigned int>& getPacksInPlay() const { return packsInPlay; }
    void saveGame();
    // Restores the saved game of the current kind; false (logged, the slot set aside) when it cannot.
    bool loadGame();

    void showWinner(const char* name, unsigned int stolen, unsigned int answers, unsigned int won, bool isPlayerOne);
    void showResultsCb();
    void menuCb(Node* = nullptr);
    void shopCb(Node* = nullptr);
    bool hasResultsPanel() const { return resultsPanel != nullptr; }
    // The texts of the results panel's left column, top row first (for tests and shots).
    static std::string resultWord(unsigned int count, const char* singular, const char* plural);

    // The results panel (a modal panel, null before it shows; borrowed): ←/→ and Tab walk its two
    // buttons, Enter presses one, M and T press them directly, Back is "Menú principal".
    ModalLayer* getResultsLayer() const { return resultsLayer.get(); }
    MenuItem* getMenuButton() const { return menuButton.get(); }
    MenuItem* getShopButton() const { return shopButton.get(); }
    // Space and Enter are bound to the roll (and to dismissing the start panel); the board has no
    // buttons to walk, so Tab and the arrows stop here rather than reach the home button.
    bool onKeyPressed(const KeyEvent& event) override;

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;
    bool onTouchBegan(Touch*) override { return true; }
    void onTouchEnded(Touch*) override { touchEnded(); }
    void pausedLook(bool paused) override;

private:
    void playerAdded(std::map<std::string, const void*>& payload);
    void turnStarted(const char* name);
    void pinMoved(const char* name, unsigned int from, unsigned int count);
    void touchEnded();
    void removeStartPanel();
    void refreshVC();
    void setVCVisible(bool visible);
    RefPtr<MenuItem> newLabel(const std::string& text, const Point& point, MenuItemLabel* number);
    RefPtr<MenuItemLabel> newLabel(unsigned int value, const Point& point);
    void addResults(Node* layer);

    std::unique_ptr<Game> game;
    RefPtr<Layer> startLayer;
    bool startPanelDone = true;
    std::function<void(Node*)> startPanelGone;
    RefPtr<Layer> overlayLayer;
    RefPtr<Sprite> boardSprite;
    std::map<std::string, std::unique_ptr<GamePlayer>> players;
    Square squares[42];
    GamePlayer* leftPlayer = nullptr;
    GamePlayer* rightPlayer = nullptr;
    bool panelFlip = false;
    bool npcStarts = false;
    bool promptShown = false;
    RefPtr<Action> pendingPrompt;
    bool gameOver = false;
    bool online_ = false;
    std::function<bool(const char*)> isRemoteTurn;
    std::function<bool()> remoteMoveEnded;
    int shadowCount = 0;
    RefPtr<Label> vcLabel, vcShadowLabel;
    RefPtr<Menu> coinMenu;
    RefPtr<MenuItemSprite> coinButton;
    std::vector<unsigned int> packsInPlay;

    unsigned int stolenCount = 0, wonCount = 0, answerCount = 0;
    bool winnerIsPlayerOne = false;
    RefPtr<Sprite> resultsPanel;
    RefPtr<ModalLayer> resultsLayer;
    RefPtr<MenuItemSprite> menuButton, shopButton;
    bool leaving = false;
};
