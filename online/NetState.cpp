/*
 * Runs an online game as a chain of requests to the room client, where each call-back checks its
 * result and sends the next request or reports to a view. The menu hears through roomView_, the
 * game screen through statusView_, and either may be null. During the local turn the rules
 * engine's calls fill move_, which sendMove turns into text; received text is decoded, checked and
 * handed to the status view, or held until there is one. Saved room state takes a separate path: a
 * host result is parked in hostEvent_ under a mutex, and a timer on the main loop delivers it.
 * roomId_, turnUser_ and started_ decide which events count, and leaveRoom clears them together.
 */
#include "online/NetState.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/platform/Log.h"
#include "online/BankMoveCheck.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/net/Protocol.h"

Platform_Utils::Mutex NetState::hostMutex_;

namespace {

// Carries the one reference that getInstance retains and resetForTests releases.
NetState* g_instance = nullptr;
NetState::ClientFactory g_factory;

// Names of the room properties. STARTED is "0" from createRoom until startRoomGame locks it to
// "1"; findRooms and joinRoom ask for "0", so a room whose game has begun no longer matches.
constexpr const char* STATE_ID = "stateId";
constexpr const char* STARTED = "started";

NetState::RequestStatus requestStatus(int result) {
    return result == RoomKit::SUCCESS ? NetState::STATUS_OK : NetState::STATUS_FAILED;
}

// The unset value -1 is no colour here, so decodeMove tests for it separately before asking.
bool isColor(int v) { return v >= 0 && v <= 5; }

} // namespace

NetState* NetState::getInstance() {
    if (!g_instance) {
        g_instance = new NetState();
        g_instance->retain(); // the process owns it
    }
    return g_instance;
}

// The timers hold the raw instance pointer, so they are unscheduled before the reference is
// dropped. A new instance is made at once, while the client factory stays as it was set.
void NetState::resetForTests() {
    if (g_instance) {
        g_instance->unscheduleAllSelectors();
        g_instance->release();
    }
    g_instance = nullptr;
    getInstance();
}

void NetState::setClientFactory(ClientFactory factory) { g_factory = std::move(factory); }

// Received steps are checked against the question bank unless setMoveCheck replaces the check. The
// host poll starts here and does not depend on a connection.
NetState::NetState() : moveCheck_(Online::checkStepAgainstBank) {
    onEnter(); // its timers run outside any scene
    schedule("app42Update", [this](float dt) { app42Update(dt); }, HOST_POLL_INTERVAL);
}

// --- connection -------------------------------------------------------------------------------

void NetState::connect(std::string user) {
    // The first connect makes the client and wires it up once. Without a factory or a client
    // firstConnect_ stays true, so a later call tries the whole setup again.
    if (firstConnect_) {
        if (!client_ && g_factory) client_ = g_factory();
        if (!client_) {
            Log::print("Online: no room service configured");
            if (roomView_) roomView_->connectionReady(STATUS_CONNECTION);
            return;
        }
        user_ = user;
        client_->initialize("", "", "");
        client_->setRecoveryAllowance(RECOVERY_ALLOWANCE);
        // The listeners and the per-frame update are in place before connect is sent, because the
        // answer arrives through them.
        client_->setConnectionRequestListener(this);
        client_->setRoomRequestListener(this);
        client_->setNotificationListener(this);
        client_->setZoneRequestListener(this);
        client_->setUpdateRequestListener(this);
        client_->setTurnBasedRoomRequestListener(this);
        schedule("kitUpdate", [this](float dt) { kitUpdate(dt); });
        firstConnect_ = false;
        client_->connect(user_);
        return;
    }
    // Already connected: the menu gets its answer at once and no request is sent.
    if (connected_) {
        if (roomView_) roomView_->connectionReady(STATUS_OK);
        return;
    }
    client_->connect(user_);
}

void NetState::kitUpdate(float) {
    if (client_) client_->update();
}

// Every outcome sets connected_ and settles the recovery timer before a view is told, so a view
// that asks isUserConnected or isRecovering sees the new state.
void NetState::onConnectDone(int result) {
    switch (result) {
        case RoomKit::SUCCESS:
            Log::print("onConnectDone .. SUCCESS..session=%d", 0);
            connected_ = true;
            stopRecovery();
            if (roomView_) roomView_->connectionReady(STATUS_OK);
            break;
        case RoomKit::SUCCESS_RECOVERED:
            Log::print("onConnectDone .. SUCCESS with success_recovered..session=%d", 0);
            connected_ = true;
            stopRecovery();
            if (roomView_) roomView_->connectionReady(STATUS_OK);
            // Only a recovered connection is reported to the game screen as good again; it was
            // told of the loss by the recoverable case below.
            if (statusView_) statusView_->connectionError(STATUS_OK);
            break;
        case RoomKit::CONNECTION_ERROR_RECOVERABLE:
            Log::print("onConnectDone .. FAILED..connection_error_recoverable..session=%d", 0);
            connected_ = false;
            startRecovery();
            if (roomView_) roomView_->connectionReady(STATUS_CONNECTION);
            if (statusView_) statusView_->connectionError(STATUS_CONNECTION);
            break;
        default:
            if (result == RoomKit::BAD_REQUEST) Log::print("onConnectDone .. FAILED with bad request..session=%d", 0);
            else Log::print("onConnectDone .. FAILED with unknown reason..session=%d", 0);
            connected_ = false;
            // The allowance is over (or the service refused us): no recovery is coming.
            stopRecovery();
            if (roomView_) roomView_->connectionReady(STATUS_CONNECTION);
            if (statusView_) statusView_->connectionError(STATUS_CONNECTION);
            break;
    }
}

void NetState::startRecovery() {
    // Each failed attempt can report a recoverable error again; the flag keeps that from
    // scheduling a second timer.
    if (recovering_) return;
    Log::print("scheduleRecover");
    recovering_ = true;
    schedule("recover", [this](float dt) { recoverTick(dt); }, RECOVER_INTERVAL);
}

void NetState::stopRecovery() {
    if (!recovering_) return;
    Log::print("unscheduleRecover");
    recovering_ = false;
    unschedule("recover");
}

// Repeats every RECOVER_INTERVAL seconds until onConnectDone reports success or a final failure,
// both of which call stopRecovery.
void NetState::recoverTick(float) {
    Log::print("recover");
    if (client_) client_->recoverConnection();
}

// --- rooms --------------------------------------------------------------------------------------

void NetState::findRooms() {
    if (!client_) return;
    mode_ = MODE_FIND;
    client_->getRoomWithProperties({{STARTED, "0"}});
}

void NetState::onGetMatchedRoomsDone(const RoomKit::MatchedRooms& rooms) {
    if (rooms.result != RoomKit::SUCCESS) {
        Log::print("Get matched room .. FAILED %d", rooms.result);
        if (roomView_) roomView_->foundRooms({}, STATUS_FAILED);
        return;
    }
    Log::print("Get matched room .. SUCCESS");
    // Results of an earlier search are dropped before the new ids are queued, so the list handed
    // to the menu holds one search only.
    foundRooms_.clear();
    inspectIds_.clear();
    inspectIndex_ = 0;
    for (const auto& r : rooms.rooms) inspectIds_.push_back(r.roomId);
    // No match is a successful search with an empty list. It must be answered here, since there is
    // no first id to inspect.
    if (inspectIds_.empty()) {
        if (roomView_) roomView_->foundRooms({}, STATUS_OK);
        return;
    }
    client_->getLiveRoomInfo(inspectIds_[0]);
}

// Joining takes three answers: joined, subscribed, then the room info. The menu hears of success
// only after the last, while a failure at any of them is reported at once.
void NetState::joinRoom(std::string stateId) {
    if (!client_) return;
    mode_ = MODE_JOIN;
    client_->joinRoomWithProperties({{STATE_ID, stateId}, {STARTED, "0"}});
}

void NetState::onJoinRoomDone(const RoomKit::RoomData& room, int result) {
    if (result != RoomKit::SUCCESS) {
        Log::print("Joined to room %s .. FAILED %d", room.name.c_str(), result);
        if (roomView_) roomView_->joinedRoom(room.name, unsigned(room.maxUsers), STATUS_FAILED);
        return;
    }
    Log::print("Joined to room %s .. SUCCESS", room.name.c_str());
    // The room id is kept before subscribing, since the room's events are accepted only when their
    // id equals roomId_.
    roomId_ = room.roomId;
    roomOwner_ = room.owner;
    pendingRoomName_ = room.name;
    pendingMaxUsers_ = unsigned(room.maxUsers);
    client_->subscribeRoom(roomId_);
}

void NetState::onSubscribeRoomDone(const RoomKit::RoomData& room, int result) {
    if (result != RoomKit::SUCCESS) {
        Log::print("Subscribed to room %s .. FAILED %d", room.name.c_str(), result);
        // Without a subscription the room's events would not arrive, so the join is undone both at
        // the service and here.
        client_->leaveRoom(room.roomId);
        roomId_.clear();
        roomOwner_.clear();
        if (roomView_) roomView_->joinedRoom(room.name, unsigned(room.maxUsers), STATUS_FAILED);
        return;
    }
    Log::print("Subscribed to room %s .. SUCCESS", room.name.c_str());
    client_->getLiveRoomInfo(room.roomId);
}

void NetState::onGetLiveRoomInfoDone(const RoomKit::LiveRoomInfo& info) {
    if (mode_ == MODE_FIND) {
        if (info.result == RoomKit::SUCCESS) {
            Log::print("Get room info (find) .. SUCCESS");
            auto it = info.properties.find(STATE_ID);
            foundRooms_.push_back(
                Room{it == info.properties.end() ? std::string() : it->second, info.room.name, unsigned(info.users.size())});
        } else {
            Log::print("Get room info (find) .. FAILED %d", info.result);
        }
        // Rooms are inspected one at a time, each answer asking for the next. With three ids the
        // index goes 1, 2, 3, and at 3 the list goes to the menu. A room whose info failed is left
        // out, but the chain still moves on.
        if (++inspectIndex_ < inspectIds_.size()) {
            client_->getLiveRoomInfo(inspectIds_[inspectIndex_]);
        } else if (roomView_) {
            roomView_->foundRooms(foundRooms_, STATUS_OK);
        }
        return;
    }
    // In MODE_START room info has no use, so the answer is ignored.
    if (mode_ != MODE_JOIN) return;
    if (info.result != RoomKit::SUCCESS) {
        Log::print("Get room info (join) .. FAILED %d", info.result);
        // leaveRoom clears the half-joined room before the menu is told, so the menu can start
        // another join from its call-back.
        leaveRoom(false);
        if (roomView_) roomView_->joinedRoom(info.room.name, unsigned(info.room.maxUsers), STATUS_FAILED);
        return;
    }
    Log::print("Get room info (join) .. SUCCESS");
    roomId_ = info.room.roomId;
    roomOwner_ = info.room.owner;
    roomPlayers_ = info.users;
    auto it = info.properties.find(STATE_ID);
    stateId_ = it == info.properties.end() ? std::string() : it->second;
    if (roomView_) roomView_->joinedRoom(info.room.name, unsigned(info.room.maxUsers), STATUS_OK);
    // The game may have started before the player list was known. onGameStarted then only noted
    // it, and the start is announced here, after joinedRoom.
    if (started_ && roomView_) roomView_->startedRoomGame(turnUser_, roomPlayers_, STATUS_OK);
}

void NetState::createRoom(std::string name, unsigned int maxUsers) {
    if (!client_) return;
    // The state id joins getUID and the user name, as in 16 hex digits, a dash, then the name. It
    // is a property of the room, so each player who joins reads the same id and loads the same
    // saved state.
    client_->createTurnRoom(name, user_, int(maxUsers), {{STATE_ID, getUID() + "-" + user_}, {STARTED, "0"}},
                            TURN_TIME);
}

// Creating only reports to the menu; roomId_ is not set here but by joining.
void NetState::onCreateRoomDone(const RoomKit::RoomData& room, int result) {
    if (result == RoomKit::SUCCESS) Log::print("Created room %s .. SUCCESS", room.name.c_str());
    else Log::print("Created room %s .. FAILED %d", room.name.c_str(), result);
    if (roomView_) roomView_->createdRoom(room.name, unsigned(room.maxUsers), requestStatus(result));
}

// The property is locked first and startGame is sent only once that succeeded, so the room stops
// matching searches before play begins.
void NetState::startRoomGame() {
    if (!client_) return;
    mode_ = MODE_START;
    client_->lockProperties({{STARTED, "1"}});
}

void NetState::onLockPropertiesDone(int result) {
    if (result != RoomKit::SUCCESS) {
        Log::print("Lock properties .. FAILED %d", result);
        if (roomView_) roomView_->startedRoomGame("", {}, STATUS_FAILED);
        return;
    }
    Log::print("Lock properties .. SUCCESS");
    client_->startGame();
}

void NetState::onStartGameDone(int result) {
    if (result != RoomKit::SUCCESS) {
        Log::print("Started game .. FAILED %d", result);
        if (roomView_) roomView_->startedRoomGame("", {}, STATUS_FAILED);
        return;
    }
    // Success is only logged: the views learn of the start from onGameStarted, which also names
    // the first player on turn.
    Log::print("Started game .. SUCCESS");
}

void NetState::onGameStarted(const std::string&, const std::string& roomId, const std::string& nextTurn) {
    Log::print("Event OnGameStarted.");
    if (roomId != roomId_) return;
    started_ = true;
    turnUser_ = nextTurn;
    // An empty player list means the room info is still on its way; onGetLiveRoomInfoDone then
    // makes this announcement.
    if (roomView_ && !roomPlayers_.empty()) roomView_->startedRoomGame(turnUser_, roomPlayers_, STATUS_OK);
}

void NetState::onUserJoinedRoom(const RoomKit::RoomData& room, const std::string& user) {
    Log::print("Event OnUserJoinedRoom.");
    // The test for an empty id matters after leaveRoom, when an event without a room id would
    // otherwise match.
    if (user == user_ || room.roomId != roomId_ || roomId_.empty()) return;
    // The room info may already list this player, so a name is not added twice.
    if (std::find(roomPlayers_.begin(), roomPlayers_.end(), user) == roomPlayers_.end()) roomPlayers_.push_back(user);
    if (statusView_) statusView_->joinedPlayer(user);
    if (roomView_) roomView_->joinedRoomPlayer(user);
}

void NetState::onUserLeftRoom(const RoomKit::RoomData& room, const std::string& user) {
    Log::print("Event OnUserLeftRoom.");
    if (user == user_ || room.roomId != roomId_ || roomId_.empty()) return;
    // Once the game runs, a leaver stays in roomPlayers_, so the list keeps its size and order,
    // and is marked in leftPlayers_, which isPlayerDumb reads. Before the start the name is simply
    // removed.
    if (started_) leftPlayers_.insert(user);
    else roomPlayers_.erase(std::remove(roomPlayers_.begin(), roomPlayers_.end(), user), roomPlayers_.end());
    if (statusView_) statusView_->leftPlayer(user);
    if (roomView_) roomView_->leftRoomPlayer(user);
}

// The requests need the room id, so they go out before it is cleared. The local state is cleared
// even without a client or a room, and held steps go too, so that none reaches the next game.
void NetState::leaveRoom(bool deleteRoom) {
    if (!roomId_.empty() && client_) {
        client_->unsubscribeRoom(roomId_);
        client_->leaveRoom(roomId_);
        if (deleteRoom) client_->deleteRoom(roomId_);
    }
    roomId_.clear();
    roomOwner_.clear();
    roomPlayers_.clear();
    turnUser_.clear();
    stateId_.clear();
    leftPlayers_.clear();
    heldSteps_.clear();
    started_ = false;
}

void NetState::setStatusView(StatusView* view) {
    statusView_ = view;
    if (!view || heldSteps_.empty()) return;
    std::vector<HeldStep> held;
    // The steps are taken out first: delivering one can run code in the view that changes the view
    // or adds to heldSteps_.
    held.swap(heldSteps_);
    for (size_t i = 0; i < held.size(); ++i) {
        if (statusView_ != view) { // the view went away while taking them: the rest wait for the next
            // The rest go to the front, ahead of anything held meanwhile, which keeps the order of
            // arrival. With three steps and the view gone after the first, the second and third
            // return.
            heldSteps_.insert(heldSteps_.begin(), std::make_move_iterator(held.begin() + long(i)),
                              std::make_move_iterator(held.end()));
            break;
        }
        if (held[i].text.empty()) view->passedTurn(held[i].sender, held[i].reason);
        else notifyMove(std::move(held[i].text));
    }
}

void NetState::onUnlockPropertiesDone(int result) {
    if (result == RoomKit::SUCCESS) Log::print("Unlock properties .. SUCCESS");
    else Log::print("Unlock properties .. FAILED %d", result);
}
void NetState::onSendUpdateDone(int result) {
    if (result == RoomKit::SUCCESS) Log::print("Send update .. SUCCESS");
    else Log::print("Send update .. FAILED %d", result);
}
void NetState::onSendMoveDone(int result) {
    if (result == RoomKit::SUCCESS) Log::print("Send move .. SUCCESS");
    else Log::print("Send move .. FAILED %d", result);
}
void NetState::onStopGameDone(int result) {
    if (result == RoomKit::SUCCESS) Log::print("Stop game .. SUCCESS");
    else Log::print("Stop game .. FAILED %d", result);
}
void NetState::onGameStopped(const std::string&, const std::string&) { Log::print("Event OnGameStopped."); }

std::string NetState::getUID() {
    char buf[20];
    // Each half is masked to 32 bits and so prints as exactly eight hex digits, even where long
    // has 64 bits. That makes 16 characters and the terminator, which fit in the 20 bytes.
    std::snprintf(buf, sizeof buf, "%08lx%08lx", static_cast<unsigned long>(lrand48()) & 0xffffffffUL,
                  static_cast<unsigned long>(std::time(nullptr)) & 0xffffffffUL);
    return buf;
}

// --- room state through the host -------------------------------------------------------------------

void NetState::loadRoomState() {
    Host::HostBridge::getInstance()->request(Host::NET_CLASS, "loadGame", Host::SIG_S_VOID, {stateId_}, {},
                                             [this](const Host::HostResult& r) {
                                                 loadedGame(r.texts.empty() ? std::string() : r.texts[0],
                                                            r.noHost() ? STATUS_CONNECTION : RequestStatus(r.code));
                                             });
}

void NetState::saveRoomState(const Common::ByteBuffer* buffer) {
    // A null buffer is saved as an empty state. Base64 lets raw bytes, zeros included, travel as a
    // plain string; loading reverses it in app42Update.
    const std::string bytes = buffer ? std::string(reinterpret_cast<const char*>(buffer->getData()), buffer->getSize())
                                     : std::string();
    Host::HostBridge::getInstance()->request(Host::NET_CLASS, "saveGame", Host::SIG_SS_VOID,
                                             {stateId_, Net::base64Encode(bytes)}, {}, [this](const Host::HostResult& r) {
                                                 savedGame(r.noHost() ? STATUS_CONNECTION : RequestStatus(r.code));
                                             });
}

void NetState::deleteOldGames() {
    Host::HostBridge::getInstance()->call(Host::NET_CLASS, "deleteGames", Host::SIG_S_VOID, {user_});
}

// There is one slot, so a result that arrives before the poll replaces the one waiting.
void NetState::loadedGame(std::string state, RequestStatus status) {
    hostMutex_.lock();
    hostEvent_ = HostEvent{HostEvent::LOADED, std::move(state), status};
    hostMutex_.unlock();
}

void NetState::savedGame(RequestStatus status) {
    hostMutex_.lock();
    hostEvent_ = HostEvent{HostEvent::SAVED, {}, status};
    hostMutex_.unlock();
}

void NetState::app42Update(float) {
    // The event is moved out and the slot reset under the lock, while decoding and the view's call
    // happen after it. A host thread with a new result never waits for the game screen.
    hostMutex_.lock();
    HostEvent e = std::move(hostEvent_);
    hostEvent_ = HostEvent();
    hostMutex_.unlock();
    if (e.kind == HostEvent::NONE || !statusView_) return;
    if (e.kind == HostEvent::SAVED) {
        statusView_->savedRoomState(e.status);
        return;
    }
    // The buffer lives only for this call, so a view must copy what it wants to keep. An empty or
    // undecodable state gives an empty buffer with the status unchanged.
    Common::ByteBuffer buffer;
    std::string bytes;
    if (e.status == STATUS_OK && !e.state.empty()) {
        if (Net::base64Decode(e.state, bytes)) buffer = Common::ByteBuffer(bytes.data(), bytes.size());
        else Log::print("Online: a saved room state that is not Base64; handed over empty");
    }
    statusView_->loadedRoomState(&buffer, e.status);
}

// --- moves ---------------------------------------------------------------------------------------

void NetState::throwDice(unsigned int value) {
    calls_.push_back({"throwDice", {static_cast<int>(value)}});
    if (recording()) move_.dice = static_cast<int>(value);
}

void NetState::robPrize(Common::Color color) {
    calls_.push_back({"robPrize", {color}});
    if (recording()) move_.robColor = color;
}

void NetState::selectPrize(Common::Color color) {
    calls_.push_back({"selectPrize", {color}});
    if (recording()) move_.prizeColor = color;
}

void NetState::answerQuestion(int questionId, int questionPrio, Common::Color color, int answer, bool right,
                              bool late) {
    calls_.push_back({"answerQuestion", {questionId, questionPrio, color, answer, right ? 1 : 0, late ? 1 : 0}});
    if (!recording()) return;
    move_.questionId = questionId;
    move_.questionPrio = questionPrio;
    move_.color = color;
    move_.answer = answer;
    move_.late = late ? 1 : 0;
    // A right answer keeps the turn, so the step is sent as an update; a wrong one goes out as a
    // move, which passes the turn.
    sendAsUpdate_ = right;
}

// The order must match the fields table in decodeMove. Die 4, answer 2, question 17 of colour 3
// and priority 1, answered in time, gives "0 4 2 -1 -1 17 3 1 0".
std::string NetState::encodeMove(const EvAnswer& m) {
    std::string out = "0";
    for (int v : {m.dice, m.answer, m.robColor, m.prizeColor, m.questionId, m.color, m.questionPrio, m.late}) {
        out += ' ';
        out += std::to_string(v);
    }
    return out;
}

// The caller passes why empty, since the range checks at the end read their verdict from it. On
// false, out may be partly filled and must not be used.
bool NetState::decodeMove(const std::string& text, EvAnswer& out, std::string& why) {
    out = EvAnswer();
    std::vector<long> values;
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (!*p) break;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        // A number must end at white space or at the end of the text, so "4x" is refused rather
        // than read as 4.
        if (end == p || (*end && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r')) {
            why = "not a number";
            return false;
        }
        // Where long has 32 bits strtol clamps to its limits, and only errno shows the overflow;
        // where it has 64, the comparison catches it.
        if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
            why = "a value beyond 32 bits";
            return false;
        }
        values.push_back(v);
        p = end;
    }
    if (values.empty()) {
        why = "empty";
        return false;
    }
    if (values[0] != 0) {
        // notifyMove compares this exact text to ignore such messages quietly, so the two must
        // change together.
        why = "a message of another kind";
        return false;
    }
    // Nine numbers are the leading 0 and eight fields. The limit also keeps the index below inside
    // the table.
    if (values.size() > 9) {
        why = "more than eight values";
        return false;
    }
    int* fields[] = {&out.dice, &out.answer, &out.robColor, &out.prizeColor,
                     &out.questionId, &out.color, &out.questionPrio, &out.late};
    // Fields missing at the end keep -1: "0 4" is a die of 4 and nothing else.
    for (size_t i = 1; i < values.size(); ++i) *fields[i - 1] = int(values[i]);
    // The first failed test gives the reason. Single values are checked before the pairs, where a
    // question needs a colour and an answer needs a question.
    if (out.dice != -1 && (out.dice < 1 || out.dice > 6)) why = "a die outside 1-6";
    else if (out.robColor != -1 && !isColor(out.robColor)) why = "a robbed star of no colour";
    else if (out.prizeColor != -1 && !isColor(out.prizeColor)) why = "a lap star of no colour";
    else if (out.color != -1 && !isColor(out.color)) why = "a colour above 5";
    else if (out.questionId < -1) why = "a negative question id";
    else if (out.answer < -1) why = "a negative answer";
    else if (out.late < -1 || out.late > 1) why = "a lateness other than 0 or 1";
    else if (out.questionId >= 0 && out.color == -1) why = "a question without a colour";
    else if (out.answer >= 0 && out.questionId < 0) why = "an answer without a question";
    if (!why.empty()) return false;
    return true;
}

void NetState::resetMove() { move_ = EvAnswer(); }

void NetState::sendMove() {
    calls_.push_back({"sendMove", {}});
    // While a received step is replayed the rules engine makes the same calls, and sending then
    // would echo that step back to the room.
    if (!isLocalTurn() || replaying_) return;
    std::stringstream text;
    text << encodeMove(move_);
    sendStream(text);
    // The next step of the same turn must start from unset fields, or it would repeat this one's
    // values.
    resetMove();
}

void NetState::sendStream(const std::stringstream& stream) {
    const std::string text = stream.str();
    if (!client_) return;
    if (sendAsUpdate_) {
        Log::print("Sending update: %s.", text.c_str());
        client_->sendUpdate(text);
    } else {
        Log::print("Sending move: %s.", text.c_str());
        // The turn is given up at once, without waiting for the service. The placeholder keeps
        // isLocalTurn false, so nothing more is recorded or sent until onMoveCompleted names the
        // next player.
        turnUser_ = "!";
        client_->sendMove(text);
    }
}

void NetState::onMoveCompleted(const RoomKit::MoveEvent& move) {
    Log::print("Event OnMoveCompleted, next: %s (local %s).", move.nextTurn.c_str(), user_.c_str());
    if (move.roomId != roomId_) return;
    // The turn is updated before the early returns below, so the player's own completed move also
    // brings the next name.
    turnUser_ = move.nextTurn;
    // The service passed the turn of a player who left or timed out: there is no step to replay.
    if (!move.reason.empty() && move.moveData.empty()) {
        Log::print("Online: the turn of %s was passed (%s)", move.sender.c_str(), move.reason.c_str());
        // This comes before the sender test, so a player whose own turn was passed is told as
        // well.
        if (statusView_) statusView_->passedTurn(move.sender, move.reason);
        else if (started_) heldSteps_.push_back({std::string(), move.sender, move.reason});
        return;
    }
    // The local game has already played this step.
    if (move.sender == user_) return;
    notifyMove(move.moveData);
}

void NetState::onUpdatePeersReceived(const std::string& bytes, bool) {
    // An update leaves the turn with its sender, so a step from another player cannot belong to
    // the local turn.
    if (isLocalTurn()) return;
    notifyMove(bytes);
}

void NetState::notifyMove(std::string text) {
    Log::print("Received move: %s.", text.c_str());
    if (!statusView_) {
        // Only a started game holds steps. They are checked when setStatusView sends them through
        // here again, not now.
        if (started_) heldSteps_.push_back({std::move(text), {}, {}});
        return;
    }
    EvAnswer step;
    std::string why;
    if (!decodeMove(text, step, why)) {
        if (why == "a message of another kind") return;
        Log::print("Online: move \"%s\" refused: %s", text.c_str(), why.c_str());
        statusView_->rejectedMove(text, why);
        return;
    }
    // The ranges are checked first, so the move check gets only well-formed steps. A null check
    // accepts them all.
    if (moveCheck_ && !moveCheck_(step, why)) {
        Log::print("Online: move \"%s\" refused: %s", text.c_str(), why.c_str());
        statusView_->rejectedMove(text, why);
        return;
    }
    statusView_->answered(step);
}
