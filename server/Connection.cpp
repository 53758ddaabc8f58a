/*
 * Carries one client over TLS and WebSocket: handshake, upgrade, then a loop that reads a message,
 * checks its rate, parses it and posts the request to the service's loop. Outgoing texts from any
 * thread are dispatched to the stream's executor, where the queue and the state flags are used,
 * and leave one write at a time. Every ending goes through finish(), which tells the service once.
 */
#include "server/Connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <chrono>

#include "engine/platform/Log.h"
#include "platform/net/Protocol.h"
#include "server/Service.h"

namespace Server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {
constexpr size_t kMaxQueuedWrites = 4096;  // a reader this far behind is cut off
constexpr int kMaxBadMessages = 20;
constexpr auto kHandshakeTime = std::chrono::seconds(15);

int64_t microsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// The bucket starts full: at 200 messages a second a new client may send 400 at once.
Connection::Connection(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls, Service& service,
                       boost::asio::io_context& loop, int messagesPerSecond, std::function<void(Connection*)> onGone)
    : ws_(std::move(socket), tls),
      service_(service),
      loop_(loop),
      onGone_(std::move(onGone)),
      tokens_(2.0 * messagesPerSecond),
      rate_(messagesPerSecond) {
    // The peer may already be gone; with the error code this gives "unknown" instead of throwing.
    boost::system::error_code ec;
    auto endpoint = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    address_ = ec ? "unknown" : endpoint.address().to_string();
}

Connection::~Connection() = default;

// Needs a shared_ptr owner, so it cannot run from the constructor. Each handler holds self, which
// keeps the connection alive while an operation is pending.
void Connection::start() {
    boost::asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
        beast::get_lowest_layer(self->ws_).expires_after(kHandshakeTime);
        self->ws_.next_layer().async_handshake(boost::asio::ssl::stream_base::server, [self](beast::error_code ec) {
            if (ec) return self->finish();
            // The upgrade gets its own 15 seconds, so both steps together may take up to 30.
            beast::get_lowest_layer(self->ws_).expires_after(kHandshakeTime);
            self->ws_.read_message_max(Net::kMaxMessageBytes);
            self->ws_.async_accept([self](beast::error_code e) { self->onAccepted(e); });
        });
    });
}

void Connection::onAccepted(beast::error_code ec) {
    if (ec) return finish();
    // The WebSocket layer's own timeouts take over here; the handshake deadline left running would
    // cut off a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.text(true);
    open_ = true;
    lastRefillUs_ = microsNow();
    read();
    // queue() starts no write before open_ is set, so texts queued during the handshake would
    // otherwise wait here unsent.
    if (!out_.empty()) write();
}

void Connection::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t n) { self->onRead(ec, n); });
}

// A token bucket: `rate_` messages a second on average, twice that in a burst.
bool Connection::withinRate() {
    const int64_t t = microsNow();
    // At 200 a second, 5000 microseconds earn 5000 * 200 / 1e6 = 1 token. Fractions are kept, and
    // the cap stops a long idle time from saving up more than the burst.
    tokens_ = std::min(2.0 * rate_, tokens_ + double(t - lastRefillUs_) * rate_ / 1e6);
    lastRefillUs_ = t;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

void Connection::onRead(beast::error_code ec, size_t) {
    if (ec == websocket::error::message_too_big) {
        // The stream has already failed the connection with close code 1009 (too big).
        Log::print("Connection from %s closed: message too large", address_.c_str());
        return finish();
    }
    if (ec) return finish();
    // Checked before decoding, so malformed and binary messages use up tokens too.
    if (!withinRate()) {
        Log::print("Connection from %s closed: message flood", address_.c_str());
        return closeWith(websocket::close_code::policy_error);
    }
    if (!ws_.got_text()) {
        buffer_.consume(buffer_.size());
        queue(Net::encodeMessage({{"id", 0}, {"code", Net::kBadRequest}, {"error", "text messages only"}}));
        // Binary and malformed messages share this count: 20 are answered, and the 21st closes the
        // connection.
        if (++badMessages_ > kMaxBadMessages) return closeWith(websocket::close_code::policy_error);
        return read();
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    // The next read appends to the buffer, so bytes left here would run into the following
    // message.
    buffer_.consume(buffer_.size());
    // Decoding and checking happen here, off the service's loop; only valid requests go on.
    Net::Request request;
    std::string refusal;
    if (Service::parse(text, request, refusal)) {
        boost::asio::post(loop_, [self = shared_from_this(), request = std::move(request)]() mutable {
            self->service_.onRequest(self, std::move(request));
        });
    } else {
        queue(std::move(refusal));
        if (++badMessages_ > kMaxBadMessages) {
            Log::print("Connection from %s closed: too many bad messages", address_.c_str());
            return closeWith(websocket::close_code::policy_error);
        }
    }
    // queue() may itself have begun closing when the reader was too far behind, so the flag is
    // tested again.
    if (!closing_) read();
}

void Connection::send(std::string text) {
    boost::asio::dispatch(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
        self->queue(std::move(text));
    });
}

void Connection::queue(std::string text) {
    // Once closing has begun, later texts are dropped silently.
    if (finished_ || closing_) return;
    if (out_.size() >= kMaxQueuedWrites) {
        Log::print("Connection from %s closed: not reading its messages", address_.c_str());
        return closeWith(websocket::close_code::policy_error);
    }
    out_.push_back(std::move(text));
    // The text being written stays at the front until it is done, so size 1 means no write is
    // running. A second concurrent write is not allowed on the stream.
    if (open_ && out_.size() == 1) write();
}

void Connection::write() {
    // The buffer only refers to the front text, which must therefore stay in place until the
    // handler pops it.
    ws_.async_write(boost::asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return self->finish();
        self->out_.pop_front();
        if (!self->out_.empty()) self->write();
    });
}

void Connection::close() {
    boost::asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
        self->closeWith(websocket::close_code::policy_error);
    });
}

void Connection::shutdown() {
    boost::asio::dispatch(ws_.get_executor(), [self = shared_from_this()] {
        self->closeWith(websocket::close_code::going_away);
    });
}

void Connection::closeWith(websocket::close_code code) {
    // The first close code wins; later calls do nothing.
    if (closing_ || finished_) return;
    closing_ = true;
    // Limits the closing handshake, so a peer that never answers cannot hold the connection.
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(2));
    // Before the upgrade there is no WebSocket to send a close frame on, so the socket is just
    // closed.
    if (!open_) return finish();
    ws_.async_close(code, [self = shared_from_this()](beast::error_code) { self->finish(); });
}

void Connection::finish() {
    // A failed read, a failed write and the close handler can all arrive here; the flag lets only
    // the first one through.
    if (finished_) return;
    finished_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
    // After every request this connection handed on, since the loop runs them in order.
    boost::asio::post(loop_, [self = shared_from_this()] {
        // self keeps the object alive through both calls, even if onGone_ drops the owner's last
        // reference.
        self->service_.onClosed(self);
        if (self->onGone_) self->onGone_(self.get());
    });
}

} // namespace Server
