/*
 * Talks WebSocket over TLS to a local port with blocking calls; open() must succeed before send()
 * or receive(), which report errors by return value.
 */
#include "TestClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>

namespace TestServer {

// Member order matters: ws is built on io and tls, and tcp refers into ws.
struct RawSocket::Stream {
    boost::asio::io_context io;
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_client};
    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::asio::ip::tcp::socket>> ws{io, tls};
    boost::asio::ip::tcp::socket& tcp = boost::beast::get_lowest_layer(ws);
};

RawSocket::RawSocket() : stream_(std::make_unique<Stream>()) {}

// Defaulted here because unique_ptr needs the complete Stream to delete it.
RawSocket::~RawSocket() = default;

bool RawSocket::open(uint16_t port) {
    try {
        stream_->tcp.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        // Reads give up after 10 s rather than hang a test.
        timeval tv{10, 0};
        setsockopt(stream_->tcp.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        stream_->ws.next_layer().handshake(boost::asio::ssl::stream_base::client);
        stream_->ws.handshake("127.0.0.1", "/");
        // 1 << 20 is 1048576 bytes; a longer message fails the read, so receive() returns nothing.
        stream_->ws.read_message_max(1 << 20);
        stream_->ws.text(true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RawSocket::send(const std::string& text) {
    boost::beast::error_code ec;
    stream_->ws.write(boost::asio::buffer(text), ec);
    return !ec;
}

std::optional<std::string> RawSocket::receive() {
    boost::beast::flat_buffer buffer;
    boost::beast::error_code ec;
    stream_->ws.read(buffer, ec);
    // Any read error gives nothing, not just a close; an empty message gives an empty string.
    if (ec) return std::nullopt;
    return boost::beast::buffers_to_string(buffer.data());
}

} // namespace TestServer
