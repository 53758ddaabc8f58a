#pragma once
// The online side of the game screen. It is the session's status view while an online game is on
// screen: it queues the remote player's steps as they arrive and, whenever the board waits for that
// player, shows who is awaited and replays the next step through the engine (a roll of its die, or the
// continuation of the turn with the question it names). The quiz view stages the replayed answer and
// stars as it stages the computer's, from the step. A step that does not fit the game, the remote
// player leaving or the connection lost for good end the game with a message, and the screen then
// goes back to the menu. The scene owns it (a child layer above the menu) and detaches it before it
// goes away, which also leaves the room so that the other player is told.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/ModalLayer.h"
#include "foundation/EventManager.h"
#include "online/NetState.h"
#include "online/ReplayQueue.h"
#include "questions/QuizManager.h"
#include "screens/game/GameKeys.h"

class QuizLayer;

class OnlineTurns : public Layer, public NetState::StatusView, public EventManager::EventHandlerIF {
public:
    // The replayed answer is given after this tick, or after LATE_ANSWER_TICK when it came late on
    // its device, so that it falls on the same side of the star window there and here.
    static constexpr int ANSWER_TICK = 4;
    static constexpr int LATE_ANSWER_TICK = 18;
    // How long the closing message stays before the screen goes back to the menu (a key or click
    // goes at once).
    static constexpr float END_SECONDS = 6;
    static constexpr const char* WAITING_TEXT = "Esperando la jugada de %s...";
    static constexpr const char* LEFT_TEXT = "%s abandonó la partida.";
    static constexpr const char* DESYNC_TEXT =
        "La partida en línea no puede continuar: los dos juegos ya no coinciden.";
    static constexpr const char* LOST_TEXT = "Se perdió la conexión con el servidor.";
    static constexpr const char* TIMEOUT_TEXT = "%s no jugó a tiempo.";
    static constexpr const char* OWN_TIMEOUT_TEXT = "Se acabó el tiempo de tu turno.";
    static constexpr const char* BACK_HINT = "Pulsa Intro para volver al menú.";

    // localUser: this device's player in the room (the session's user). Registers as the session's
    // status view and on the bus; clears the session's replaying flag.
    static RefPtr<OnlineTurns> create(const std::string& localUser);
    ~OnlineTurns() override;
    // Unregisters, stops replaying and leaves the room (the other player is told); the scene calls it
    // when it goes away. Idempotent.
    void detach();
    // What the screen does when the game has ended and the message was read (default: the menu).
    void setLeave(std::function<void()> leave) { leave_ = std::move(leave); }
    // What the screen does to stop the game underneath when it ends (the scene freezes its layers).
    void setFreeze(std::function<void()> freeze) { freeze_ = std::move(freeze); }

    // --- What the scene and the board ask ---------------------------------------------------------
    bool isRemote(const char* name) const;
    // A received step is being replayed (from its first event to the next turn of the local player).
    bool isReplaying() const { return replaying_; }
    bool isWaiting() const { return waiting_; }
    bool hasEnded() const { return ended_; }
    const std::string& endText() const { return endText_; }
    const std::string& waitingText() const { return waitingText_; }
    // A pin's hops are over: during a replay the step goes on (or the next one is awaited) here and the
    // result is true; false lets the board post EVENT_MOVE_DONE as usual.
    bool pinMoveEnded();
    // The replayed player's panels, staged on the quiz view as the computer's; false (and the game
    // ends) when the step holds no choice the engine offers.
    bool replayQuestion(QuizLayer& quiz, const QuizManager::QuizQuestion* question, const char* name);
    bool replayLapStar(QuizLayer& quiz, unsigned int colors);
    bool replayRobbery(QuizLayer& quiz, unsigned int colors, unsigned int missingColors);
    // Ends the game with a message (also for tests and the screenshots).
    void end(const std::string& text);

    // Seconds each replayed step waited between its arrival and its replay.
    const std::vector<double>& waits() const { return waits_; }
    size_t queued() const { return queue_.size(); }

    // --- NetState::StatusView (main loop) ----------------------------------------------------------
    void connectionError(NetState::RequestStatus status) override;
    void answered(NetState::EvAnswer answer) override;
    void joinedPlayer(std::string user) override;
    void leftPlayer(std::string user) override;
    void loadedRoomState(const Common::ByteBuffer* buffer, NetState::RequestStatus status) override;
    void savedRoomState(NetState::RequestStatus status) override;
    void rejectedMove(std::string text, std::string reason) override;
    void passedTurn(std::string user, std::string reason) override;

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;

private:
    explicit OnlineTurns(std::string localUser);
    void poll(float);
    void startWaiting(const std::string& who, bool expectRoll);
    void stopWaiting();
    void desync(const std::string& why);
    void leaveNow();

    std::string localUser_;
    std::string remoteOnTurn_;
    ReplayQueue queue_;
    bool registered_ = false;
    bool replaying_ = false;
    bool questionAsked_ = false; // the step being replayed has had its question
    bool waiting_ = false;
    bool expectRoll_ = false;    // the awaited step opens a turn (a roll), else it goes on with one
    bool over_ = false;          // the game was won
    bool ended_ = false;         // the game was ended with a message
    bool left_ = false;          // the screen is going back to the menu
    std::string waitingText_, endText_;
    std::string leftUser_; // the other player left; the steps already here are replayed first
    RefPtr<LayerColor> waitingPlate_;
    RefPtr<Label> waitingLabel_;
    RefPtr<ModalLayer> endPanel_;
    std::function<void()> leave_, freeze_;
    std::vector<double> waits_;
};
