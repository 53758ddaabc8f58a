#pragma once
// The quick match of the online menu: connect, join the first open room or create one and join it,
// and start the game when the room is full (its owner starts it). Every failure ends the attempt with
// a message for the player instead of waiting: nothing spins.
#include <functional>
#include <string>
#include <vector>

#include "online/NetState.h"

class QuickMatch : public NetState::RoomView {
public:
    static constexpr unsigned int ROOM_SIZE = 2;
    static constexpr int MAX_SEARCHES = 5; // searches after a join that lost its room to someone else
    static constexpr const char* NO_SERVER_TEXT = "No se pudo conectar con el servidor.";
    static constexpr const char* NO_ROOM_TEXT = "No se pudo encontrar una partida. Inténtalo de nuevo.";

    struct Callbacks {
        std::function<void(const std::string& turnUser, const std::vector<std::string>& players)> started;
        std::function<void(const std::string& message)> failed;
        std::function<void(const std::string& status)> progress; // short texts while it runs
    };

    explicit QuickMatch(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}
    // Unregisters as the session's room view.
    ~QuickMatch() override;

    // Registers as the room view and connects as user. Main loop.
    void start(const std::string& user);
    // Leaves the room and stops reacting (the player went back).
    void cancel();
    bool isRunning() const { return running_; }

    void connectionReady(NetState::RequestStatus status) override;
    void joinedRoomPlayer(std::string user) override;
    void leftRoomPlayer(std::string user) override;
    void startedRoomGame(std::string turnUser, const std::vector<std::string>& players,
                         NetState::RequestStatus status) override;
    void foundRooms(const std::vector<NetState::Room>& rooms, NetState::RequestStatus status) override;
    void createdRoom(std::string name, unsigned int maxUsers, NetState::RequestStatus status) override;
    void joinedRoom(std::string name, unsigned int maxUsers, NetState::RequestStatus status) override;

private:
    void fail(const std::string& message);
    void startIfFull();

    Callbacks callbacks_;
    bool running_ = false;
    bool inRoom_ = false;
    int searches_ = 0;
};
