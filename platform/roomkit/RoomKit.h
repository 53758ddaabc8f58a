#pragma once
// Our turn-based room client kit: a client object whose operations answer through listener interfaces.
// Every call-back runs inside update(), which the owner calls once per frame on the main loop; nothing
// is delivered from another thread. Rooms carry text properties; the game's turn passes from member to
// member with each move.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace RoomKit {

// Result codes of the kit's call-backs.
enum ResultCode : int {
    SUCCESS = 0,
    AUTH_ERROR = 1,          // not logged in, or the room name belongs to another account
    RESOURCE_NOT_FOUND = 2,  // no such room, or no open room with the properties asked for
    RESOURCE_MOVED = 3,      // the room is full, started or locked by someone else
    BAD_REQUEST = 4,
    CONNECTION_ERROR = 5,    // no connection, or it was lost for good
    UNKNOWN_ERROR = 6,
    NOT_YOUR_TURN = 7,
    SUCCESS_RECOVERED = 9,   // the connection came back within the recovery allowance
    CONNECTION_ERROR_RECOVERABLE = 10, // the connection broke; it is being recovered
};

using Properties = std::map<std::string, std::string>;

struct RoomData {
    std::string roomId;
    std::string owner;
    std::string name;
    int maxUsers = 0;
};

struct LiveRoomInfo {
    int result = UNKNOWN_ERROR;
    RoomData room;
    std::vector<std::string> users; // members still in the room, in join order
    std::vector<std::string> left;  // members who left a started game
    Properties properties;
    bool started = false;
    std::string turnUser;
};

struct MatchedRooms {
    int result = UNKNOWN_ERROR;
    std::vector<RoomData> rooms;
};

struct MoveEvent {
    std::string sender;
    std::string moveData;
    std::string nextTurn;
    std::string roomId;
    std::string reason; // empty for a move; "left" or "timeout" when the service passed the turn itself
};

class ConnectionRequestListener {
public:
    virtual ~ConnectionRequestListener() = default;
    virtual void onConnectDone(int result) {}
};

class RoomRequestListener {
public:
    virtual ~RoomRequestListener() = default;
    virtual void onJoinRoomDone(const RoomData& room, int result) {}
    virtual void onSubscribeRoomDone(const RoomData& room, int result) {}
    virtual void onUnsubscribeRoomDone(const RoomData& room, int result) {}
    virtual void onLeaveRoomDone(const RoomData& room, int result) {}
    virtual void onGetLiveRoomInfoDone(const LiveRoomInfo& info) {}
    virtual void onLockPropertiesDone(int result) {}
    virtual void onUnlockPropertiesDone(int result) {}
};

class ZoneRequestListener {
public:
    virtual ~ZoneRequestListener() = default;
    virtual void onCreateRoomDone(const RoomData& room, int result) {}
    virtual void onDeleteRoomDone(const RoomData& room, int result) {}
    virtual void onGetMatchedRoomsDone(const MatchedRooms& rooms) {}
};

class NotificationListener {
public:
    virtual ~NotificationListener() = default;
    virtual void onUserJoinedRoom(const RoomData& room, const std::string& user) {}
    virtual void onUserLeftRoom(const RoomData& room, const std::string& user) {}
    virtual void onGameStarted(const std::string& sender, const std::string& roomId, const std::string& nextTurn) {}
    virtual void onGameStopped(const std::string& sender, const std::string& roomId) {}
    virtual void onMoveCompleted(const MoveEvent& move) {}
    // bytes: the update's payload; udp: whether it came over the datagram channel (never, here).
    virtual void onUpdatePeersReceived(const std::string& bytes, bool udp) {}
    virtual void onUserChangeRoomProperty(const std::string& sender, const std::string& roomId,
                                          const Properties& properties) {}
};

class UpdateRequestListener {
public:
    virtual ~UpdateRequestListener() = default;
    virtual void onSendUpdateDone(int result) {}
};

class TurnBasedRoomRequestListener {
public:
    virtual ~TurnBasedRoomRequestListener() = default;
    virtual void onSendMoveDone(int result) {}
    virtual void onStartGameDone(int result) {}
    virtual void onStopGameDone(int result) {}
};

// The client. Listeners are borrowed and must outlive the client or be set to null first. Operations
// never block; each answers exactly once through its listener from a later update().
class Client {
public:
    virtual ~Client() = default;

    virtual void initialize(const std::string& apiKey, const std::string& secretKey, const std::string& server) = 0;
    virtual void setRecoveryAllowance(int seconds) = 0;
    void setConnectionRequestListener(ConnectionRequestListener* l) { connection_ = l; }
    void setRoomRequestListener(RoomRequestListener* l) { room_ = l; }
    void setZoneRequestListener(ZoneRequestListener* l) { zone_ = l; }
    void setNotificationListener(NotificationListener* l) { notify_ = l; }
    void setUpdateRequestListener(UpdateRequestListener* l) { update_ = l; }
    void setTurnBasedRoomRequestListener(TurnBasedRoomRequestListener* l) { turn_ = l; }

    virtual void connect(const std::string& user) = 0;
    virtual void recoverConnection() = 0;
    virtual void disconnect() = 0;
    virtual void getRoomWithProperties(const Properties& properties) = 0;
    virtual void getLiveRoomInfo(const std::string& roomId) = 0;
    virtual void joinRoomWithProperties(const Properties& properties) = 0;
    virtual void subscribeRoom(const std::string& roomId) = 0;
    virtual void unsubscribeRoom(const std::string& roomId) = 0;
    virtual void leaveRoom(const std::string& roomId) = 0;
    virtual void deleteRoom(const std::string& roomId) = 0;
    virtual void createTurnRoom(const std::string& name, const std::string& owner, int maxUsers,
                                const Properties& properties, int turnTimeSeconds) = 0;
    // The next three act on the room joined last.
    virtual void lockProperties(const Properties& properties) = 0;
    virtual void startGame() = 0;
    virtual void sendMove(const std::string& move) = 0;
    virtual void sendUpdate(const std::string& bytes) = 0;

    // Runs the call-backs that arrived since the last call. Main loop, once per frame.
    virtual void update() = 0;

protected:
    ConnectionRequestListener* connection_ = nullptr;
    RoomRequestListener* room_ = nullptr;
    ZoneRequestListener* zone_ = nullptr;
    NotificationListener* notify_ = nullptr;
    UpdateRequestListener* update_ = nullptr;
    TurnBasedRoomRequestListener* turn_ = nullptr;
};

} // namespace RoomKit
