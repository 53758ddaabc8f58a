#pragma once
// The room kit on the Brivanta service's client: each operation is one request of the service's room
// protocol, each reply and push becomes a listener call-back, run when update() polls the connection.
// The connection is shared with the account services, which log it in; the kit only becomes a room user.
#include <functional>
#include <map>
#include <memory>

#include "platform/net/Client.h"
#include "platform/roomkit/RoomKit.h"

namespace RoomKit {

// Makes sure the shared connection is open and logged in, then calls done(Net code).
using Authenticator = std::function<void(std::function<void(int code)> done)>;

class NetRoomClient : public Client {
public:
    // Shares the connection; takes over its push and link handlers for as long as it lives.
    NetRoomClient(std::shared_ptr<Net::Client> net, Authenticator authenticate);
    ~NetRoomClient() override;

    void initialize(const std::string& apiKey, const std::string& secretKey, const std::string& server) override;
    void setRecoveryAllowance(int seconds) override { allowance_ = seconds; }
    void connect(const std::string& user) override;
    void recoverConnection() override;
    void disconnect() override;
    void getRoomWithProperties(const Properties& properties) override;
    void getLiveRoomInfo(const std::string& roomId) override;
    void joinRoomWithProperties(const Properties& properties) override;
    void subscribeRoom(const std::string& roomId) override;
    void unsubscribeRoom(const std::string& roomId) override;
    void leaveRoom(const std::string& roomId) override;
    void deleteRoom(const std::string& roomId) override;
    void createTurnRoom(const std::string& name, const std::string& owner, int maxUsers, const Properties& properties,
                        int turnTimeSeconds) override;
    void lockProperties(const Properties& properties) override;
    void startGame() override;
    void sendMove(const std::string& move) override;
    void sendUpdate(const std::string& bytes) override;
    void update() override;

    // The kit's code for a code of the service.
    static int resultCode(int netCode);

private:
    struct Alive {
        bool alive = true;
    };
    void request(const std::string& op, Net::Object args, std::function<void(const Net::Reply&)> done);
    RoomData roomData(const std::string& roomId) const;
    RoomData remember(const Net::Object& info);
    void onPush(const Net::Push& push);
    void onLink(Net::Link link, int code);

    std::shared_ptr<Net::Client> net_;
    Authenticator authenticate_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
    std::map<std::string, RoomData> rooms_; // what the kit has seen of each room
    std::string joined_;                    // the room joined last
    std::string user_;
    int allowance_ = 60;
};

} // namespace RoomKit
