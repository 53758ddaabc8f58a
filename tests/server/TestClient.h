#pragma once
// Test side of the protocol: a blocking wrapper around Net::Client (replies and pushes are pumped with
// poll(), as the game's main loop would) and a raw WebSocket that sends any text.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Client.h"

namespace TestServer {

inline Net::ClientOptions localOptions(uint16_t port, const std::string& pinFile) {
    Net::ClientOptions o;
    o.host = "127.0.0.1";
    o.port = port;
    o.pinFile = pinFile;
    o.retrySeconds = 1;
    return o;
}

class SyncClient {
public:
    SyncClient(uint16_t port, const std::string& pinFile, int recoverySeconds = 60) {
        auto o = localOptions(port, pinFile);
        o.recoverySeconds = recoverySeconds;
        client = std::make_unique<Net::Client>(o);
        client->setPushHandler([this](const Net::Push& p) { pushes.push_back(p); });
        client->setLinkHandler([this](Net::Link l, int code) { links.emplace_back(l, code); });
    }

    int connect() {
        std::optional<int> result;
        client->connect([&](int code) { result = code; });
        pumpUntil([&] { return result.has_value(); });
        return result.value_or(Net::kConnectionFailed);
    }

    Net::Reply call(const std::string& op, Net::Object args = {}) {
        std::optional<Net::Reply> reply;
        client->request(op, std::move(args), [&](const Net::Reply& r) { reply = r; });
        pumpUntil([&] { return reply.has_value(); });
        return reply.value_or(Net::Reply{});
    }

    // Pumps call-backs until the condition holds or 10 s pass; returns the condition.
    template <typename F>
    bool pumpUntil(F&& done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (client->poll() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Waits for a push of that kind after the first `from` pushes; its index or -1.
    int waitPush(const std::string& kind, size_t from = 0) {
        int found = -1;
        pumpUntil([&] {
            for (size_t i = from; i < pushes.size(); ++i)
                if (pushes[i].kind == kind) {
                    found = int(i);
                    return true;
                }
            return false;
        });
        return found;
    }

    std::unique_ptr<Net::Client> client;
    std::vector<Net::Push> pushes;
    std::vector<std::pair<Net::Link, int>> links;
};

// A WebSocket without the client library, to send what the library never would. Its Beast stream lives
// in TestClient.cpp, so that the test files including this header do not each compile Beast.
class RawSocket {
public:
    RawSocket();
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool open(uint16_t port);
    // False once the server has closed the connection.
    bool send(const std::string& text);
    // The next message, or nothing when the connection closed.
    std::optional<std::string> receive();

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

} // namespace TestServer
