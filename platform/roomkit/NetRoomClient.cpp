/*
 * Turns room kit calls into requests on a shared connection, and the replies, pushes and link
 * changes that come back into listener call-backs. Operations hand their arguments to request();
 * when update() polls the connection, resultCode() translates the reply's code and the listener is
 * called. rooms_ supplies details for replies that carry only a room id, and joined_ supplies the
 * room for calls that name none, so a join must succeed before those calls can reach a room.
 */
#include "platform/roomkit/NetRoomClient.h"

#include "engine/platform/Log.h"
#include "platform/net/Protocol.h"

namespace RoomKit {
namespace {

Net::Object propertiesObject(const Properties& p) {
    Net::Object o;
    for (const auto& [k, v] : p) o[k] = v;
    return o;
}

Properties properties(const Net::Object& o, const char* key) {
    Properties out;
    if (const Net::Object* p = Net::getObject(o, key)) Net::toStrMap(*p, out);
    return out;
}

std::vector<std::string> strings(const Net::Object& o, const char* key) {
    std::vector<std::string> out;
    if (const Net::List* l = Net::getList(o, key)) Net::toStrings(*l, out);
    return out;
}

} // namespace

// The connection is shared and can outlive the kit, so each handler checks a weak token before it
// uses this.
NetRoomClient::NetRoomClient(std::shared_ptr<Net::Client> net, Authenticator authenticate)
    : net_(std::move(net)), authenticate_(std::move(authenticate)) {
    std::weak_ptr<Alive> alive = alive_;
    net_->setPushHandler([this, alive](const Net::Push& p) {
        if (alive.lock()) onPush(p);
    });
    net_->setLinkHandler([this, alive](Net::Link l, int code) {
        if (alive.lock()) onLink(l, code);
    });
}

NetRoomClient::~NetRoomClient() {
    // Goes first: replies still pending on the shared connection hold call-backs that clearing the
    // handlers would not stop, and they do nothing once the token is gone.
    alive_.reset();
    net_->setPushHandler(nullptr);
    net_->setLinkHandler(nullptr);
}

// The two sets of codes share numbers but not meanings, so a service code must pass through here:
// 7 is kNotFound there but NOT_YOUR_TURN in the kit, and comes out as 2. Codes without a case,
// such as kRateLimited, become UNKNOWN_ERROR.
int NetRoomClient::resultCode(int netCode) {
    switch (netCode) {
        case Net::kOk: return SUCCESS;
        case Net::kRecovered: return SUCCESS_RECOVERED;
        case Net::kUnauthorized:
        case Net::kNameTaken: return AUTH_ERROR;
        case Net::kNotFound: return RESOURCE_NOT_FOUND;
        case Net::kConflict:
        case Net::kForbidden: return RESOURCE_MOVED;
        case Net::kBadRequest:
        case Net::kTooLarge:
        case Net::kUnknownOp: return BAD_REQUEST;
        case Net::kNotYourTurn: return NOT_YOUR_TURN;
        case Net::kConnectionFailed: return CONNECTION_ERROR;
        default: return UNKNOWN_ERROR;
    }
}

// The service identifies itself by its address: the keys of the kit's original service have no use here.
void NetRoomClient::initialize(const std::string&, const std::string&, const std::string&) {}

// Tests the token before running done, which is why the call-backs given to it may capture a bare
// this.
void NetRoomClient::request(const std::string& op, Net::Object args, std::function<void(const Net::Reply&)> done) {
    std::weak_ptr<Alive> alive = alive_;
    net_->request(op, std::move(args), [alive, done = std::move(done)](const Net::Reply& r) {
        if (alive.lock()) done(r);
    });
}

// roomConnect is sent only after authenticate_ reports kOk; a failure of either step ends in
// onConnectDone(). user_ is set at once because onPush() compares update senders with it.
void NetRoomClient::connect(const std::string& user) {
    user_ = user;
    std::weak_ptr<Alive> alive = alive_;
    authenticate_([this, alive, user](int code) {
        if (!alive.lock()) return;
        if (code != Net::kOk) {
            Log::print("Room kit: no logged-in connection (%s)", Net::codeName(code));
            if (connection_) connection_->onConnectDone(resultCode(code));
            return;
        }
        request("roomConnect", {{"name", user}}, [this](const Net::Reply& r) {
            if (r.code != Net::kOk) Log::print("Room kit: roomConnect refused (%s)", Net::codeName(r.code));
            if (connection_) connection_->onConnectDone(resultCode(r.code));
        });
    });
}

// The connection recovers by itself (the client retries within its allowance); asking again changes nothing.
void NetRoomClient::recoverConnection() {}

// Sends nothing and leaves the connection open, since the account services share it; only the
// kit's memory of rooms goes.
void NetRoomClient::disconnect() {
    rooms_.clear();
    joined_.clear();
}

// A room not seen yet comes back with its id alone and maxUsers 0, so a call-back can still name
// it.
RoomData NetRoomClient::roomData(const std::string& roomId) const {
    auto it = rooms_.find(roomId);
    if (it != rooms_.end()) return it->second;
    RoomData d;
    d.roomId = roomId;
    return d;
}

RoomData NetRoomClient::remember(const Net::Object& info) {
    RoomData d;
    d.roomId = Net::stringOr(info, "id");
    d.name = Net::stringOr(info, "name");
    d.owner = Net::stringOr(info, "owner");
    d.maxUsers = int(Net::intOr(info, "maxUsers", 0));
    if (!d.roomId.empty()) rooms_[d.roomId] = d;
    return d;
}

void NetRoomClient::getRoomWithProperties(const Properties& props) {
    request("roomFind", {{"properties", propertiesObject(props)}}, [this](const Net::Reply& r) {
        MatchedRooms m;
        m.result = resultCode(r.code);
        // Only ids are read from the reply, so a room not yet in rooms_ carries just its id until
        // getLiveRoomInfo() fetches the rest.
        for (const std::string& id : strings(r.fields, "rooms")) m.rooms.push_back(roomData(id));
        if (zone_) zone_->onGetMatchedRoomsDone(m);
    });
}

void NetRoomClient::getLiveRoomInfo(const std::string& roomId) {
    request("roomInfo", {{"room", roomId}}, [this, roomId](const Net::Reply& r) {
        LiveRoomInfo info;
        info.result = resultCode(r.code);
        info.room = roomData(roomId);
        if (const Net::Object* o = Net::getObject(r.fields, "room"); o && r.code == Net::kOk) {
            info.room = remember(*o);
            info.users = strings(*o, "users");
            info.left = strings(*o, "left");
            info.properties = properties(*o, "properties");
            if (auto it = o->find("started"); it != o->end() && it->second.asBool()) info.started = *it->second.asBool();
            info.turnUser = Net::stringOr(*o, "turn");
        }
        if (room_) room_->onGetLiveRoomInfoDone(info);
    });
}

void NetRoomClient::joinRoomWithProperties(const Properties& props) {
    request("roomJoin", {{"properties", propertiesObject(props)}}, [this](const Net::Reply& r) {
        RoomData d;
        if (const Net::Object* o = Net::getObject(r.fields, "room")) d = remember(*o);
        // Set before the call-back, so a listener that calls startGame() from it already addresses
        // the new room. A refused join leaves the earlier room in place.
        if (r.code == Net::kOk) joined_ = d.roomId;
        if (room_) room_->onJoinRoomDone(d, resultCode(r.code));
    });
}

void NetRoomClient::subscribeRoom(const std::string& roomId) {
    request("roomSubscribe", {{"room", roomId}}, [this, roomId](const Net::Reply& r) {
        if (room_) room_->onSubscribeRoomDone(roomData(roomId), resultCode(r.code));
    });
}

void NetRoomClient::unsubscribeRoom(const std::string& roomId) {
    request("roomUnsubscribe", {{"room", roomId}}, [this, roomId](const Net::Reply& r) {
        if (room_) room_->onUnsubscribeRoomDone(roomData(roomId), resultCode(r.code));
    });
}

void NetRoomClient::leaveRoom(const std::string& roomId) {
    // Cleared at once, not on the reply, so a move sent in between no longer names the room being
    // left.
    if (joined_ == roomId) joined_.clear();
    request("roomLeave", {{"room", roomId}}, [this, roomId](const Net::Reply& r) {
        if (room_) room_->onLeaveRoomDone(roomData(roomId), resultCode(r.code));
    });
}

void NetRoomClient::deleteRoom(const std::string& roomId) {
    request("roomDelete", {{"room", roomId}}, [this, roomId](const Net::Reply& r) {
        if (zone_) zone_->onDeleteRoomDone(roomData(roomId), resultCode(r.code));
    });
}

void NetRoomClient::createTurnRoom(const std::string& name, const std::string&, int maxUsers, const Properties& props,
                                   int turnTimeSeconds) {
    // The service makes the connected room user the owner.
    request("roomCreate",
            {{"name", name}, {"maxUsers", maxUsers}, {"properties", propertiesObject(props)}, {"turnTime", turnTimeSeconds}},
            [this, name](const Net::Reply& r) {
                RoomData d;
                // Kept on a refusal, so the listener can tell which creation failed. Creating does
                // not set joined_: the creator must still join.
                d.name = name;
                if (const Net::Object* o = Net::getObject(r.fields, "room")) d = remember(*o);
                if (zone_) zone_->onCreateRoomDone(d, resultCode(r.code));
            });
}

void NetRoomClient::lockProperties(const Properties& props) {
    // With no room joined, "-" goes out as the room, so the request is still made and its result
    // reaches the listener. startGame(), sendMove() and sendUpdate() do the same.
    request("roomLock", {{"room", joined_.empty() ? std::string("-") : joined_}, {"properties", propertiesObject(props)}},
            [this](const Net::Reply& r) {
                if (room_) room_->onLockPropertiesDone(resultCode(r.code));
            });
}

void NetRoomClient::startGame() {
    request("roomStart", {{"room", joined_.empty() ? std::string("-") : joined_}}, [this](const Net::Reply& r) {
        if (turn_) turn_->onStartGameDone(resultCode(r.code));
    });
}

void NetRoomClient::sendMove(const std::string& move) {
    request("roomMove", {{"room", joined_.empty() ? std::string("-") : joined_}, {"move", move}},
            [this](const Net::Reply& r) {
                if (turn_) turn_->onSendMoveDone(resultCode(r.code));
            });
}

void NetRoomClient::sendUpdate(const std::string& bytes) {
    // Messages are JSON text, so raw bytes travel as Base64, which makes 4 characters of every 3
    // bytes: the 4096 characters of kMaxUpdateBytes hold 3072 bytes of payload.
    request("roomUpdate", {{"room", joined_.empty() ? std::string("-") : joined_}, {"data", Net::base64Encode(bytes)}},
            [this](const Net::Reply& r) {
                if (update_) update_->onSendUpdateDone(resultCode(r.code));
            });
}

void NetRoomClient::update() { net_->poll(); }

// Room details come from rooms_ and are not updated here, and without a listener the push is
// dropped rather than kept.
void NetRoomClient::onPush(const Net::Push& p) {
    if (!notify_) return;
    const std::string roomId = Net::stringOr(p.fields, "room");
    if (p.kind == "userJoined") {
        notify_->onUserJoinedRoom(roomData(roomId), Net::stringOr(p.fields, "user"));
    } else if (p.kind == "userLeft") {
        notify_->onUserLeftRoom(roomData(roomId), Net::stringOr(p.fields, "user"));
    } else if (p.kind == "gameStarted") {
        notify_->onGameStarted(Net::stringOr(p.fields, "sender"), roomId, Net::stringOr(p.fields, "turn"));
    } else if (p.kind == "moveCompleted") {
        MoveEvent m;
        m.sender = Net::stringOr(p.fields, "sender");
        m.moveData = Net::stringOr(p.fields, "move");
        m.nextTurn = Net::stringOr(p.fields, "next");
        m.roomId = roomId;
        m.reason = Net::stringOr(p.fields, "reason");
        notify_->onMoveCompleted(m);
    } else if (p.kind == "update") {
        // Updates go to the other members: the service sends the sender its own copy too.
        if (Net::stringOr(p.fields, "sender") == user_) return;
        std::string bytes;
        if (!Net::base64Decode(Net::stringOr(p.fields, "data"), bytes)) {
            Log::print("Room kit: an update that is not Base64; dropped");
            return;
        }
        notify_->onUpdatePeersReceived(bytes, false);
    } else if (p.kind == "propertiesChanged") {
        notify_->onUserChangeRoomProperty(Net::stringOr(p.fields, "sender"), roomId, properties(p.fields, "properties"));
    } else if (p.kind == "roomDeleted") {
        // NotificationListener has no call for a deleted room, so this arrives as a stopped game
        // with no sender named.
        notify_->onGameStopped("", roomId);
    }
}

// Link changes also arrive through onConnectDone(), so one connect() can be followed by several
// calls: a break gives 10, then 9 if the service restored the rooms and pushes, 0 if the link
// recovered with another code, or 5 if it is lost.
void NetRoomClient::onLink(Net::Link link, int code) {
    if (!connection_) return;
    switch (link) {
        case Net::Link::Dropped: connection_->onConnectDone(CONNECTION_ERROR_RECOVERABLE); break;
        case Net::Link::Recovered:
            connection_->onConnectDone(code == Net::kRecovered ? SUCCESS_RECOVERED : SUCCESS);
            break;
        case Net::Link::Lost: connection_->onConnectDone(CONNECTION_ERROR); break;
    }
}

} // namespace RoomKit
