#pragma once
// One client's WebSocket over TLS. Its socket work runs on a strand of the network threads: it reads one
// message at a time, decodes and checks it there, and hands valid requests to the service's loop in the
// order they came; replies and pushes are written in the order the service sent them. Floods (too many
// messages or too many bad ones) and slow readers are cut off.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "server/Peer.h"

namespace Server {

class Service;

class Connection : public Peer, public std::enable_shared_from_this<Connection> {
public:
    // `socket` belongs to a strand of the network threads; `loop` is the service's loop, where requests,
    // the close notice and onGone run. The connection keeps itself alive through its pending operations;
    // onGone runs once when it ends.
    Connection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls, Service& service,
               boost::asio::io_context& loop, int messagesPerSecond, std::function<void(Connection*)> onGone);
    ~Connection() override;

    // Any thread.
    void start();
    void send(std::string text) override;
    void close() override;
    const std::string& address() const override { return address_; }
    // A clean WebSocket close (server shutdown). Any thread.
    void shutdown();

private:
    // Everything below runs on the connection's strand.
    void onAccepted(boost::beast::error_code ec);
    void read();
    void onRead(boost::beast::error_code ec, size_t bytes);
    void queue(std::string text);
    void write();
    void closeWith(boost::beast::websocket::close_code code);
    void finish();
    bool withinRate();

    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>> ws_;
    boost::beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    Service& service_;
    boost::asio::io_context& loop_;
    std::string address_;
    std::function<void(Connection*)> onGone_;
    bool open_ = false;
    bool finished_ = false;
    bool closing_ = false;
    double tokens_;
    double rate_;
    int64_t lastRefillUs_ = 0;
    int badMessages_ = 0;
};

} // namespace Server
