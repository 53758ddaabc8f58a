#pragma once
// The desktop's account, document, e-mail and online-storage services: host methods registered with the
// host bridge that speak to the Brivanta server over one shared connection (platform/net). Each request
// opens the connection when needed, logs in again with the stored session when the connection is new,
// and answers through the host's result natives; nothing waits for ever (the client times requests out).
// The connection's results run when poll() is called once per frame on the main loop.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "platform/net/Client.h"

class Node;

namespace DesktopHost {

// The server the game talks to: the setting "ServerAddress" (default a local server), or --server.
inline constexpr const char* SERVER_SETTING = "ServerAddress";
inline constexpr const char* DEFAULT_SERVER = "wss://localhost:7443";
// Code of a request that never reached the server (the natives refuse negative codes).
inline constexpr int NO_CONNECTION_CODE = 100;

// Splits "wss://HOST:PORT" (the port may be left out: 7443); false for anything else.
bool parseServerAddress(const std::string& text, std::string& host, uint16_t& port);

class CloudService {
public:
    // The service for the address; the certificate pins are kept in the writable folder.
    static std::shared_ptr<CloudService> create(const std::string& serverAddress);
    ~CloudService();

    // Registers the storage, user, e-mail and online-storage classes; unregisterAll drops them.
    void registerAll();
    void unregisterAll();
    // Runs the connection's queued results (main loop, once per frame).
    void poll();
    // The shared connection (the room kit uses the same one).
    std::shared_ptr<Net::Client> client() const { return net_; }
    // Opens the connection and restores the stored session on a new one; done(Net code) on the main loop.
    void ensureSession(std::function<void(int code)> done);

private:
    explicit CloudService(Net::ClientOptions options);
    // Sends a request that needs a logged-in connection.
    void authed(const std::string& op, Net::Object args, Net::Client::ReplyFn done);
    void plain(const std::string& op, Net::Object args, Net::Client::ReplyFn done);
    void track(int delta);

    std::shared_ptr<Net::Client> net_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool sessionRestored_ = false;
    int pending_ = 0;
    RefPtr<Node> pump_; // keeps the frame loop awake while requests are out
};

// The service installed by the program (null when none).
std::shared_ptr<CloudService> cloudService();
void setCloudService(std::shared_ptr<CloudService> service);

} // namespace DesktopHost
