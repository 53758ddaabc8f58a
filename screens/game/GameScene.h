#pragma once
// The scene on which one game is played. It builds the layers (board view, roll prompt overlay, start
// panel, quiz view, in-game menu), starts a new game from the setup records or resumes the saved one,
// and then answers the engine's screen-wide announcements: it creates and replaces the quiz view,
// rolls the die on screen, hands out stars and stages the robbery's pause. It never calls a rule
// operation: everything goes through the event bus.
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "foundation/AppLifecycle.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "screens/game/BoardLayer.h"
#include "screens/game/GameKeys.h"
#include "screens/game/MenuLayer.h"
#include "screens/game/OnlineTurns.h"
#include "screens/game/QuizLayer.h"

class GameScene : public Scene, public EventManager::EventHandlerIF, public AppLifecycle::Listener, public GameSetup {
public:
    // Die timings: the roll plays over 2 s, then (on the board) 0.5 s still and 0.5 s fading.
    static constexpr float DIE_ROLL_SECONDS = 2.0f;
    static constexpr float ROBBERY_SECONDS = 2.5f;
    static constexpr float ROBBERY_NONE_SECONDS = 0.5f;

    // Builds the scene from the setup records; null when it cannot be built (a save that cannot be
    // resumed is set aside first). The caller owns the result.
    static RefPtr<GameScene> create();
    GameScene();
    ~GameScene() override;

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;
    void addDiceAnimation(unsigned int number);
    void updatePlayerDice(const char* name, unsigned int number);

    // A key from a tool or a test, pressed (and let go) down the keyboard's own path: the panels
    // take their keys themselves, the topmost open one only.
    void handleKey(const GameKeyPress& press);
    // The window lost the keyboard focus: the game pauses so that no clock runs unseen.
    void focusLost();
    void onFocusLost() override { focusLost(); }
    // On screen, the scene listens to the window's focus.
    void onEnter() override;
    void onExit() override;

    BoardLayer* getBoardLayer() const { return boardLayer.get(); }
    QuizLayer* getQuizLayer() const { return quizLayer.get(); }
    MenuLayer* getMenuLayer() const { return menuLayer.get(); }
    Layer* getOverlayLayer() const { return overlayLayer.get(); }
    Sprite* getDieSprite() const { return dieSprite.get(); }
    // The online side of an online game (null otherwise).
    OnlineTurns* getOnlineTurns() const { return onlineTurns.get(); }

    // The 49 frames of a roll that settles on `number`.
    static std::vector<std::string> dieFrames(unsigned int number);

private:
    bool init();
    void startNewGame();
    RefPtr<QuizLayer> replaceQuizLayer();
    void removeQuizLayer();
    void robbed(std::map<std::string, const void*>& payload);
    void addPrize(const char* name, Common::Color color, bool animate);

    RefPtr<QuizLayer> quizLayer;
    RefPtr<BoardLayer> boardLayer;
    RefPtr<MenuLayer> menuLayer;
    RefPtr<Layer> overlayLayer;
    bool replaying() const { return onlineTurns && onlineTurns->isReplaying(); }
    void startOnline();

    RefPtr<OnlineTurns> onlineTurns;
    RefPtr<Sprite> dieSprite;
    RefPtr<Sprite> rollOffDie2;
    unsigned int rollOffNameCount = 0;
    std::string rollOffPlayer1, rollOffPlayer2;
    bool registered = false;
};
