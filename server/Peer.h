#pragma once
// One client connection as the operations see it. Its account state and presence belong to the service's
// loop; send and close may be called from any thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include <boost/asio/steady_timer.hpp>

namespace Server {

class Peer;

// A user connected to the room service under a room name. It outlives a dropped connection for the
// recovery allowance, keeping its subscriptions and the pushes it missed.
struct Presence {
    std::string name;
    std::string userId;
    std::string recoveryHash;
    std::weak_ptr<Peer> peer;
    std::set<std::string> subscriptions;
    std::deque<std::string> missed;
    std::unique_ptr<boost::asio::steady_timer> dropTimer;
};

class Peer {
public:
    virtual ~Peer() = default;
    // Queues a text message to the client; messages sent from one thread leave in that order.
    virtual void send(std::string text) = 0;
    // Closes the connection (the flood or shutdown case); pending writes may be dropped.
    virtual void close() = 0;
    virtual const std::string& address() const = 0;

    // Account state of the connection, set by login/auth and cleared by logout.
    std::string userId;
    std::string userName;
    std::string sessionHash;
    int64_t sessionCheckedAt = 0;
    std::shared_ptr<Presence> presence;
};

} // namespace Server
