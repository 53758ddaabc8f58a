#pragma once
// The online session: connects the player to the room service through the room kit, finds, joins or
// creates a room, starts its game, follows players joining and leaving, carries each step of the game
// as a short move message and stores the room's game state through the host. Every call-back of the
// kit runs on the main loop, from the per-frame update this node schedules on itself.
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "foundation/ByteBuffer.h"
#include "foundation/Common.h"
#include "foundation/PlatformUtils.h"
#include "platform/roomkit/RoomKit.h"

class NetState : public Node,
                 public RoomKit::ConnectionRequestListener,
                 public RoomKit::RoomRequestListener,
                 public RoomKit::NotificationListener,
                 public RoomKit::ZoneRequestListener,
                 public RoomKit::UpdateRequestListener,
                 public RoomKit::TurnBasedRoomRequestListener {
public:
    enum RequestStatus : unsigned int { STATUS_OK = 0, STATUS_CONNECTION = 1, STATUS_FAILED = 2 };
    enum Mode { MODE_JOIN = 0, MODE_FIND = 1, MODE_START = 2 };

    // One step of a game: eight signed values (-1 while unset) and a text no sender fills.
    struct EvAnswer {
        int dice = -1;
        int answer = -1;
        int robColor = -1;
        int prizeColor = -1;
        int questionId = -1;
        int color = -1;
        int questionPrio = -1;
        int late = -1;
        std::string text;
        bool operator==(const EvAnswer&) const = default;
    };

    struct Room {
        std::string stateId;
        std::string name;
        unsigned int users = 0;
    };

    // The online menu's view of the session.
    class RoomView {
    public:
        virtual ~RoomView() = default;
        virtual void connectionReady(RequestStatus status) {}
        virtual void joinedRoomPlayer(std::string user) {}
        virtual void leftRoomPlayer(std::string user) {}
        virtual void startedRoomGame(std::string turnUser, const std::vector<std::string>& players, RequestStatus status) {}
        virtual void foundRooms(const std::vector<Room>& rooms, RequestStatus status) {}
        virtual void createdRoom(std::string name, unsigned int maxUsers, RequestStatus status) {}
        virtual void joinedRoom(std::string name, unsigned int maxUsers, RequestStatus status) {}
    };

    // The game screen's view of the session.
    class StatusView {
    public:
        virtual ~StatusView() = default;
        virtual void connectionError(RequestStatus status) {}
        virtual void answered(EvAnswer answer) {}
        virtual void joinedPlayer(std::string user) {}
        virtual void leftPlayer(std::string user) {}
        virtual void loadedRoomState(const Common::ByteBuffer* buffer, RequestStatus status) {}
        virtual void savedRoomState(RequestStatus status) {}
        // A received step that cannot be replayed (malformed, or naming what this game does not have):
        // the copies of the game no longer agree.
        virtual void rejectedMove(std::string text, std::string reason) {}
        // The service passed a player's turn without a step ("left", or "timeout" when the turn time
        // ran out): the copies of the game cannot follow, since none of them played that turn.
        virtual void passedTurn(std::string user, std::string reason) {}
    };

    // One call the rules engine made, with its arguments in order (bools as 0/1); kept for diagnostics.
    struct Call {
        std::string op;
        std::vector<int> args;
        bool operator==(const Call&) const = default;
    };

    using ClientFactory = std::function<std::unique_ptr<RoomKit::Client>()>;
    // Checks a decoded step against this device's game; false with a reason to refuse it.
    using MoveCheck = std::function<bool(const EvAnswer& step, std::string& why)>;

    static constexpr float RECOVER_INTERVAL = 5.0f;
    static constexpr int RECOVERY_ALLOWANCE = 60;
    static constexpr float HOST_POLL_INTERVAL = 2.0f;
    static constexpr int TURN_TIME = 1500;
    static constexpr int LATE_SECONDS = 14;

    // Created on first use; runs its timers outside any scene and lives for the process.
    static NetState* getInstance();
    // A fresh session with no client and no views (tests).
    static void resetForTests();
    // How the session makes its client at the first connect (the program sets it; tests pass a fake).
    static void setClientFactory(ClientFactory factory);
    // The check every received step must pass besides the ranges (the game sets it; null: ranges only).
    void setMoveCheck(MoveCheck check) { moveCheck_ = std::move(check); }

    // Views are borrowed; each clears itself before it goes away.
    void setRoomView(RoomView* view) { roomView_ = view; }
    // Steps and passed turns of a started game that came while no view was set (the game screen is still
    // being opened) wait for the next view and go to it in order.
    void setStatusView(StatusView* view);
    StatusView* getStatusView() const { return statusView_; }
    RoomView* getRoomView() const { return roomView_; }

    void connect(std::string user);
    void findRooms();
    void joinRoom(std::string stateId);
    void createRoom(std::string name, unsigned int maxUsers);
    void startRoomGame();
    void leaveRoom(bool deleteRoom);

    const std::string& getUser() const { return user_; }
    const std::vector<std::string>& getRoomPlayers() const { return roomPlayers_; }
    bool isUserRoomOwner() const { return !user_.empty() && user_ == roomOwner_; }
    bool isUserConnected() const { return connected_; }
    bool isPlayerDumb(const std::string& user) const { return leftPlayers_.count(user) > 0; }
    bool isGameStarted() const { return started_; }
    bool isRecovering() const { return recovering_; }
    const std::string& getRoomId() const { return roomId_; }
    const std::string& getStateId() const { return stateId_; }
    const std::string& getTurnUser() const { return turnUser_; }
    Mode getMode() const { return mode_; }
    static std::string getUID();

    void loadRoomState();
    void saveRoomState(const Common::ByteBuffer* buffer);
    void deleteOldGames();
    // Host results (any thread): kept as the pending host event until the next poll.
    void loadedGame(std::string state, RequestStatus status);
    void savedGame(RequestStatus status);
    void app42Update(float dt);

    // --- Moves ------------------------------------------------------------------------------
    bool isLocalTurn() const { return !user_.empty() && user_ == turnUser_; }
    void throwDice(unsigned int value);
    void robPrize(Common::Color color);
    void selectPrize(Common::Color color);
    void answerQuestion(int questionId, int questionPrio, Common::Color color, int answer, bool right, bool late);
    void sendMove();
    void sendStream(const std::stringstream& stream);
    void notifyMove(std::string text);
    bool isReplayingTurn() const { return replaying_; }
    void isReplayingTurn(bool replaying) { replaying_ = replaying; }
    const EvAnswer& pendingMove() const { return move_; }

    // The text of a step ("0" and the eight values) and back. decodeMove is false for a message of
    // another kind or one that is not a well-formed step: not a number, a value out of the 32-bit range,
    // more than eight values, or a value outside what a step can hold (die 1-6, colours 0-5, ...).
    static std::string encodeMove(const EvAnswer& move);
    static bool decodeMove(const std::string& text, EvAnswer& out, std::string& why);

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // --- The kit's call-backs (main loop) ----------------------------------------------------
    void onConnectDone(int result) override;
    void onJoinRoomDone(const RoomKit::RoomData& room, int result) override;
    void onSubscribeRoomDone(const RoomKit::RoomData& room, int result) override;
    void onGetLiveRoomInfoDone(const RoomKit::LiveRoomInfo& info) override;
    void onLockPropertiesDone(int result) override;
    void onUnlockPropertiesDone(int result) override;
    void onCreateRoomDone(const RoomKit::RoomData& room, int result) override;
    void onGetMatchedRoomsDone(const RoomKit::MatchedRooms& rooms) override;
    void onUserJoinedRoom(const RoomKit::RoomData& room, const std::string& user) override;
    void onUserLeftRoom(const RoomKit::RoomData& room, const std::string& user) override;
    void onGameStarted(const std::string& sender, const std::string& roomId, const std::string& nextTurn) override;
    void onGameStopped(const std::string& sender, const std::string& roomId) override;
    void onMoveCompleted(const RoomKit::MoveEvent& move) override;
    void onUpdatePeersReceived(const std::string& bytes, bool udp) override;
    void onSendUpdateDone(int result) override;
    void onSendMoveDone(int result) override;
    void onStartGameDone(int result) override;
    void onStopGameDone(int result) override;

    RoomKit::Client* client() const { return client_.get(); }

private:
    NetState();
    void kitUpdate(float dt);
    void startRecovery();
    void stopRecovery();
    void recoverTick(float dt);
    void resetMove();
    // Steps are recorded on the device of the player on turn, never while a received step is replayed.
    bool recording() const { return isLocalTurn() && !replaying_; }

    std::unique_ptr<RoomKit::Client> client_;
    std::string user_, roomId_, roomOwner_, stateId_, turnUser_;
    std::string pendingRoomName_;
    unsigned int pendingMaxUsers_ = 0;
    std::vector<Room> foundRooms_;
    std::vector<std::string> inspectIds_;
    size_t inspectIndex_ = 0;
    std::vector<std::string> roomPlayers_;
    std::set<std::string> leftPlayers_;
    RoomView* roomView_ = nullptr;
    StatusView* statusView_ = nullptr;
    struct HeldStep {
        std::string text;           // a step to replay, or empty for a passed turn
        std::string sender, reason; // of a passed turn
    };
    std::vector<HeldStep> heldSteps_;
    bool firstConnect_ = true, connected_ = false, started_ = false, replaying_ = false, sendAsUpdate_ = false;
    bool recovering_ = false;
    Mode mode_ = MODE_JOIN;
    EvAnswer move_;
    std::vector<Call> calls_;
    MoveCheck moveCheck_;

    struct HostEvent {
        enum Kind { NONE, LOADED, SAVED } kind = NONE;
        std::string state;
        RequestStatus status = STATUS_OK;
    };
    static Platform_Utils::Mutex hostMutex_;
    HostEvent hostEvent_;
};
