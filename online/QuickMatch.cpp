/*
 * Drives a matchmaking attempt as a chain of NetState requests, each answered by a callback that
 * issues the next. A good connection leads to a search, the search to a join or a new room, and a
 * new room back to a search, so its creator also gets a seat by joining. Once running_ is false,
 * late answers cause no further request or player message. inRoom_ tells a first connection from
 * one recovered during a match.
 */
#include "online/QuickMatch.h"

#include <cstdlib>

#include "engine/platform/Log.h"

QuickMatch::~QuickMatch() {
    // Another view may have registered since; that one must stay.
    if (NetState::getInstance()->getRoomView() == this) NetState::getInstance()->setRoomView(nullptr);
}

void QuickMatch::start(const std::string& user) {
    running_ = true;
    inRoom_ = false;
    searches_ = 0;
    NetState* net = NetState::getInstance();
    net->setRoomView(this);
    if (callbacks_.progress) callbacks_.progress("Conectando...");
    net->connect(user);
}

void QuickMatch::cancel() {
    running_ = false;
    NetState::getInstance()->leaveRoom(false);
}

void QuickMatch::fail(const std::string& message) {
    if (!running_) return;
    // Cleared before leaving, so a callback raised on the way out is ignored and failed runs at
    // most once per start().
    running_ = false;
    NetState::getInstance()->leaveRoom(false);
    if (callbacks_.failed) callbacks_.failed(message);
}

void QuickMatch::connectionReady(NetState::RequestStatus status) {
    if (!running_) return;
    if (status != NetState::STATUS_OK) {
        Log::print("Connection not ready ! (err: %u)", status);
        // Before a room the attempt ends; inside one the session recovers the connection by itself.
        if (!inRoom_ && !NetState::getInstance()->isRecovering()) fail(NO_SERVER_TEXT);
        return;
    }
    Log::print("Connection ready!");
    if (inRoom_) return; // recovered inside the room
    if (callbacks_.progress) callbacks_.progress("Buscando partida...");
    NetState::getInstance()->findRooms();
}

void QuickMatch::foundRooms(const std::vector<NetState::Room>& rooms, NetState::RequestStatus status) {
    if (!running_) return;
    Log::print("Found rooms: %u (err: %u)", static_cast<unsigned>(rooms.size()), status);
    if (status != NetState::STATUS_OK) return fail(status == NetState::STATUS_CONNECTION ? NO_SERVER_TEXT : NO_ROOM_TEXT);
    // Counts each good list, including the first and the one after a room is created. With
    // MAX_SEARCHES at 5, the fifth list is still acted on and the sixth fails, which bounds the
    // cycle of searching, losing a seat and creating.
    if (++searches_ > MAX_SEARCHES) return fail(NO_ROOM_TEXT);
    // The first room with a seat free; a room found full is passed over.
    for (const auto& r : rooms) {
        if (r.users < ROOM_SIZE && !r.stateId.empty()) {
            NetState::getInstance()->joinRoom(r.stateId);
            return;
        }
    }
    NetState::getInstance()->createRoom("TestRoomName-" + std::to_string(lrand48() % 100000), ROOM_SIZE);
}

void QuickMatch::createdRoom(std::string name, unsigned int maxUsers, NetState::RequestStatus status) {
    if (!running_) return;
    Log::print("Created room: %s (players: %u) (err: %u)", name.c_str(), maxUsers, status);
    // Created or not, the next search decides; searches_ keeps repeated failures from looping
    // forever.
    NetState::getInstance()->findRooms();
}

void QuickMatch::joinedRoom(std::string name, unsigned int maxUsers, NetState::RequestStatus status) {
    if (!running_) return;
    Log::print("Joined room: %s (players: %u) (err: %u)", name.c_str(), maxUsers, status);
    if (status != NetState::STATUS_OK) {
        // Someone took the last seat first: look again.
        NetState::getInstance()->findRooms();
        return;
    }
    inRoom_ = true;
    if (callbacks_.progress) callbacks_.progress("Esperando a otro jugador...");
    startIfFull();
}

void QuickMatch::joinedRoomPlayer(std::string user) {
    if (!running_) return;
    Log::print("Joined player: %s (current players: %u).", user.c_str(),
               static_cast<unsigned>(NetState::getInstance()->getRoomPlayers().size()));
    startIfFull();
}

void QuickMatch::startIfFull() {
    NetState* net = NetState::getInstance();
    // The room may be full on entering or fill later, so both join callbacks end here. Only the
    // owner's client asks, and not once the game has started.
    if (net->getRoomPlayers().size() >= ROOM_SIZE && net->isUserRoomOwner() && !net->isGameStarted())
        net->startRoomGame();
}

void QuickMatch::leftRoomPlayer(std::string user) { Log::print("Left player: %s", user.c_str()); }

void QuickMatch::startedRoomGame(std::string turnUser, const std::vector<std::string>& players,
                                 NetState::RequestStatus status) {
    if (!running_) return;
    Log::print("Started game, turn: %s (players: %u) (err: %u)", turnUser.c_str(), static_cast<unsigned>(players.size()),
               status);
    if (status != NetState::STATUS_OK) return fail(NO_ROOM_TEXT);
    // Unlike fail(), this keeps the room, since the game goes on in it.
    running_ = false;
    if (callbacks_.started) callbacks_.started(turnUser, players);
}
