#pragma once
// Test side of the protocol: a blocking wrapper around Net::Client (replies and pushes are pumped with
// poll(), as the game's main loop would) and a raw WebSocket that sends any text.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>

#include <chrono>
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

// A WebSocket without the client library, to send what the library never would.
class RawSocket {
public:
    bool open(uint16_t port) {
        try {
            tcp_.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
            // Reads give up after 10 s rather than hang a test.
            timeval tv{10, 0};
            setsockopt(tcp_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ws_.next_layer().handshake(boost::asio::ssl::stream_base::client);
            ws_.handshake("127.0.0.1", "/");
            ws_.read_message_max(1 << 20);
            ws_.text(true);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // False once the server has closed the connection.
    bool send(const std::string& text) {
        boost::beast::error_code ec;
        ws_.write(boost::asio::buffer(text), ec);
        return !ec;
    }
    // The next message, or nothing when the connection closed.
    std::optional<std::string> receive() {
        boost::beast::flat_buffer buffer;
        boost::beast::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return std::nullopt;
        return boost::beast::buffers_to_string(buffer.data());
    }

private:
    boost::asio::io_context io_;
    boost::asio::ssl::context tls_{boost::asio::ssl::context::tls_client};
    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::asio::ip::tcp::socket>> ws_{io_, tls_};
    boost::asio::ip::tcp::socket& tcp_ = boost::beast::get_lowest_layer(ws_);
};

} // namespace TestServer
