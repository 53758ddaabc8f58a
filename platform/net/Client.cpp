/*
 * Keeps one TLS WebSocket connection to the server and matches replies to requests by number. A
 * single network thread runs the io_context and owns the connection state; the public methods post
 * work to it, and results come back through a locked queue that poll() empties on the caller's
 * thread. Connecting passes through name lookup, TCP, TLS and the WebSocket handshake to opened().
 * When a wanted connection drops, tick() retries until a time limit, and opened() then restores
 * the session and the room.
 */
#include "platform/net/Client.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/platform/Log.h"

namespace Net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Ws = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

namespace {

// Compares the exact text. The answer chooses how the server is checked: a pinned certificate for
// these names, the certificate authorities for others.
bool isLocalHost(const std::string& host) { return host == "localhost" || host == "127.0.0.1" || host == "::1"; }

// SHA-256 of the certificate as 64 lowercase hex digits, a byte 0xA7 giving "a7". Empty means
// there was no certificate or no digest. The get1 call hands over a reference, so X509_free comes
// before the check of ok.
std::string certificateFingerprint(SSL* ssl) {
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (!cert) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const bool ok = X509_digest(cert, EVP_sha256(), digest, &n) == 1;
    X509_free(cert);
    if (!ok) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace

// The file holds pairs of "host:port" and fingerprint split by white space, and the first match
// wins. A missing file reads as having no pin.
std::string pinnedFingerprint(const std::string& pinFile, const std::string& hostPort) {
    std::ifstream in(pinFile);
    std::string key, fingerprint;
    while (in >> key >> fingerprint)
        if (key == hostPort) return fingerprint;
    return {};
}

// Apart from the queue and the two handlers, which queueMutex guards, the changing state is used
// on the network thread and needs no lock. New code called from outside must post to io instead of
// touching it directly.
struct Client::Impl {
    struct Pending {
        std::string op;
        Object args;
        ReplyFn done;
        bool internal = false; // runs on the network thread (recovery steps)
        Clock::time_point sent;
    };

    // The thread starts in the body, when the members it uses have been built. The work guard
    // keeps io.run() from returning while there is nothing to do.
    explicit Impl(ClientOptions o) : options(std::move(o)), work(asio::make_work_guard(io)) {
        if (!isLocalHost(options.host)) {
            tls.set_default_verify_paths();
            if (!options.caFile.empty()) tls.load_verify_file(options.caFile);
        }
        thread = std::thread([this] { io.run(); });
        asio::post(io, [this] { tick(); });
    }

    void shutdown() {
        asio::post(io, [this] {
            // A tick whose wait had already finished is queued behind this and would arm the timer
            // again, keeping io.run() (and the join below) going for ever: it checks this flag.
            closing = true;
            wanted = false;
            recovering = false;
            closeSocket();
            tickTimer.cancel();
            work.reset();
        });
        // After the join nothing else uses this object. Calling shutdown() on the network thread
        // would make it wait for itself.
        if (thread.joinable()) thread.join();
    }

    // ---- main-loop queue ----
    void toMain(std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(std::move(fn));
    }
    void link(Link l, int code) {
        toMain([this, l, code] {
            LinkFn fn;
            {
                // The handler is looked up when the result runs, so the latest one set is used. It
                // is copied and called outside the lock, because toMain and the setters take the
                // same mutex and would deadlock.
                std::lock_guard<std::mutex> lock(queueMutex);
                fn = linkFn;
            }
            if (fn) fn(l, code);
        });
    }

    // ---- connection (network thread) ----
    void connectNow() {
        connecting = true;
        // Each step of an attempt remembers this number. If attempt 5 is given up, closeSocket
        // makes the number 6, and a late callback carrying 5 returns without touching the newer
        // connection.
        const uint64_t gen = ++generation;
        // A TLS stream cannot be used again after a connection has ended, so each attempt gets a
        // new one.
        ws = std::make_unique<Ws>(io, tls);
        // One fixed point in time, ten seconds ahead, for connecting and the handshakes together;
        // it is not renewed for each step.
        beast::get_lowest_layer(*ws).expires_after(std::chrono::seconds(10));
        resolver.async_resolve(options.host, std::to_string(options.port),
                               [this, gen](beast::error_code ec, tcp::resolver::results_type results) {
                                   if (gen != generation) return;
                                   if (ec) return connectFailed("cannot resolve " + options.host);
                                   beast::get_lowest_layer(*ws).async_connect(
                                       results, [this, gen](beast::error_code e, const tcp::endpoint&) {
                                           if (gen != generation) return;
                                           if (e) return connectFailed(e.message());
                                           tlsHandshake(gen);
                                       });
                               });
    }

    void tlsHandshake(uint64_t gen) {
        SSL* ssl = ws->next_layer().native_handle();
        // Names the host in the TLS greeting, so a server with several certificates can choose; it
        // must be set before the handshake.
        SSL_set_tlsext_host_name(ssl, options.host.c_str());
        const bool local = isLocalHost(options.host);
        if (local) {
            // Checked against the pin once the handshake is done.
            ws->next_layer().set_verify_mode(asio::ssl::verify_none);
        } else {
            ws->next_layer().set_verify_mode(asio::ssl::verify_peer);
            // verify_peer checks the chain of signatures; this callback adds the check that the
            // certificate was issued for this host. Either one alone would accept a wrong server.
            ws->next_layer().set_verify_callback(asio::ssl::host_name_verification(options.host));
        }
        ws->next_layer().async_handshake(asio::ssl::stream_base::client, [this, gen, local](beast::error_code ec) {
            if (gen != generation) return;
            if (ec) return connectFailed("TLS: " + ec.message());
            // Comes before the WebSocket handshake, so no request or session token goes to a
            // server whose certificate does not match.
            if (local && !checkPin()) return connectFailed("the server's certificate is not the one pinned");
            ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
            // The same limit as in received(); a larger message ends in a read error and so drops
            // the connection.
            ws->read_message_max(4 * kMaxMessageBytes);
            ws->async_handshake(options.host, "/", [this, gen](beast::error_code e) {
                if (gen != generation) return;
                if (e) return connectFailed("WebSocket: " + e.message());
                // Without this the ten-second limit set in connectNow would cut off a healthy
                // connection.
                beast::get_lowest_layer(*ws).expires_never();
                ws->text(true);
                opened();
            });
        });
    }

    // Accepts and records the first certificate seen for a host and port, and afterwards only that
    // one. A renewed certificate is therefore refused until its old line leaves the file. With no
    // pin file, or one that cannot be opened for appending, the connection is refused.
    bool checkPin() {
        const std::string fingerprint = certificateFingerprint(ws->next_layer().native_handle());
        if (fingerprint.empty() || options.pinFile.empty()) return false;
        const std::string key = options.host + ":" + std::to_string(options.port);
        const std::string pinned = pinnedFingerprint(options.pinFile, key);
        if (!pinned.empty()) return pinned == fingerprint;
        std::ofstream out(options.pinFile, std::ios::app);
        out << key << " " << fingerprint << "\n";
        Log::print("Pinned the certificate of %s on first use", key.c_str());
        return bool(out);
    }

    // During recovery a failed attempt stays silent and wanted stays set, so that tick() can try
    // again. A first connect gives up here and tells its waiters.
    void connectFailed(const std::string& reason) {
        Log::print("Connection to %s:%u failed: %s", options.host.c_str(), unsigned(options.port), reason.c_str());
        connecting = false;
        closeSocket();
        if (recovering) return; // the tick tries again
        wanted = false;
        resolveWaiters(kConnectionFailed);
    }

    void resolveWaiters(int code) {
        auto waiters = std::move(connectWaiters);
        connectWaiters.clear();
        for (auto& w : waiters) toMain([w, code] { w(code); });
    }

    // Ends both a first connect and a reconnect. A first connect only has waiters to inform; after
    // a drop, the session is sent again and then the room is claimed back, and the link handler
    // hears Recovered or Lost.
    void opened() {
        connecting = false;
        open = true;
        connectedFlag = true;
        read(generation);
        for (auto& text : outbox) write(std::move(text));
        outbox.clear();
        if (!recovering) return resolveWaiters(kOk);
        recovering = false;
        if (session.empty()) return link(Link::Recovered, kOk);
        sendInternal("auth", {{"session", session}}, [this](const Reply& r) {
            // A refused session is forgotten along with its room, so a later drop does not offer
            // them again.
            if (r.code != kOk) {
                session.clear();
                roomName.clear();
                return link(Link::Lost, r.code);
            }
            if (roomName.empty()) return link(Link::Recovered, kOk);
            sendInternal("roomRecover", {{"name", roomName}, {"recovery", recovery}}, [this](const Reply& rr) {
                // Success has its own code here, kRecovered; even kOk counts as a lost room.
                if (rr.code != kRecovered) roomName.clear();
                link(rr.code == kRecovered ? Link::Recovered : Link::Lost, rr.code);
            });
        });
    }

    void read(uint64_t gen) {
        ws->async_read(buffer, [this, gen](beast::error_code ec, size_t) {
            if (gen != generation) return;
            if (ec) return dropped();
            const std::string text = beast::buffers_to_string(buffer.data());
            // The buffer adds to what it holds, so without this the next message would be stuck to
            // the end of this one.
            buffer.consume(buffer.size());
            received(text);
            read(gen);
        });
    }

    // closeSocket raises the generation, so when a read and a write both fail, the second callback
    // returns and the drop is handled once. Requests already sent are failed, not repeated.
    void dropped() {
        open = false;
        closeSocket();
        failPending();
        if (!wanted) return;
        Log::print("Connection to %s:%u dropped; reconnecting", options.host.c_str(), unsigned(options.port));
        recovering = true;
        dropAt = Clock::now();
        // The first retry is due at once, so the next tick, at most about 200 ms away, starts it.
        nextRetry = dropAt;
        link(Link::Dropped, kConnectionFailed);
    }

    void failPending() {
        // Emptied before the loop because internal callbacks run inside it, and whatever they
        // might add must not be walked here.
        auto pendingNow = std::move(pending);
        pending.clear();
        for (auto& [id, p] : pendingNow) deliver(p, Reply{kConnectionFailed, {}, "connection lost"});
    }

    // Raising the generation silences the callbacks of the old connection. ws itself stays until
    // connectNow replaces it, and clearing writing lets the next connection start its own chain of
    // writes.
    void closeSocket() {
        ++generation;
        open = false;
        connectedFlag = false;
        if (ws) {
            beast::error_code ignored;
            beast::get_lowest_layer(*ws).socket().close(ignored);
        }
        writing = false;
        writes.clear();
    }

    void received(const std::string& text) {
        DecodeLimits limits;
        limits.maxBytes = 4 * kMaxMessageBytes;
        limits.maxDepth = 6;
        limits.maxMembers = 4096;
        Object message;
        std::string error;
        if (!decodeMessage(text, limits, message, error)) {
            Log::print("Ignored a message from the server: %s", error.c_str());
            return;
        }
        // Messages with "push" belong to no request, so they are sorted out before the id is
        // looked at.
        if (auto kind = getString(message, "push")) {
            Push p{*kind, message};
            p.fields.erase("push");
            toMain([this, p] {
                PushFn fn;
                {
                    std::lock_guard<std::mutex> lock(queueMutex);
                    fn = pushFn;
                }
                if (fn) fn(p);
            });
            return;
        }
        const int64_t id = intOr(message, "id", 0);
        auto it = pending.find(id);
        if (it == pending.end()) {
            // Request numbers start at 1, so 0 means the server could not tie its answer to a
            // request. An unknown number other than 0, such as a reply after the timeout, is
            // dropped without a word.
            if (id == 0) Log::print("The server refused a message: %s", stringOr(message, "error").c_str());
            return;
        }
        Pending p = std::move(it->second);
        pending.erase(it);
        Reply r;
        // A reply without a code counts as a server error, never as success.
        r.code = int(intOr(message, "code", kServerError));
        r.error = stringOr(message, "error");
        message.erase("id");
        message.erase("code");
        message.erase("error");
        r.fields = std::move(message);
        learn(p, r);
        deliver(p, r);
    }

    // Remembers what reconnection needs: the session token and the room user.
    void learn(const Pending& p, const Reply& r) {
        if (r.code != kOk) return;
        if (p.op == "login") session = stringOr(r.fields, "session");
        // The token comes from what was sent, not from the reply to "auth".
        if (p.op == "auth") session = stringOr(p.args, "session");
        if (p.op == "logout") session.clear(), roomName.clear();
        if (p.op == "roomConnect") {
            roomName = stringOr(r.fields, "user");
            recovery = stringOr(r.fields, "recovery");
        }
    }

    // Internal callbacks run now, on the network thread, since recovery goes on from there; others
    // wait for poll(). A request without a callback is simply finished.
    void deliver(Pending& p, const Reply& r) {
        if (!p.done) return;
        if (p.internal) return p.done(r);
        toMain([done = std::move(p.done), r] { done(r); });
    }

    void send(const std::string& op, Object args, ReplyFn done, bool internal) {
        const int64_t id = nextId++;
        Object message = args;
        message["id"] = id;
        message["op"] = op;
        // Entered before anything is written, so a reply finds its request. The timeout counts
        // from here, including time spent in the outbox.
        pending[id] = Pending{op, std::move(args), std::move(done), internal, Clock::now()};
        std::string text = encodeMessage(message);
        if (open) {
            write(std::move(text));
        } else if (connecting || recovering) {
            outbox.push_back(std::move(text)); // sent once the connection is (back) up
        } else {
            // With no connection and none on the way, the request fails at once instead of waiting
            // for the timeout.
            Pending p = std::move(pending[id]);
            pending.erase(id);
            deliver(p, Reply{kConnectionFailed, {}, "not connected"});
        }
    }
    void sendInternal(const std::string& op, Object args, ReplyFn done) { send(op, std::move(args), std::move(done), true); }

    // A WebSocket stream allows one asynchronous write at a time, so later messages queue behind
    // the one in progress.
    void write(std::string text) {
        writes.push_back(std::move(text));
        if (writing) return;
        writeNext(generation);
    }
    void writeNext(uint64_t gen) {
        writing = true;
        ws->async_write(asio::buffer(writes.front()), [this, gen](beast::error_code ec, size_t) {
            if (gen != generation) return;
            if (ec) return dropped();
            // Removed only now because the write reads straight from the front string; adding to
            // the back of a deque leaves that string in place.
            writes.pop_front();
            if (writes.empty()) {
                writing = false;
                return;
            }
            writeNext(gen);
        });
    }

    // Runs about every 200 ms and drives both retries and timeouts, so either can come up to that
    // much late.
    void tick() {
        const auto t = Clock::now();
        if (recovering && !open && !connecting) {
            if (t - dropAt > std::chrono::seconds(options.recoverySeconds)) {
                recovering = false;
                wanted = false;
                outbox.clear();
                // Also covers requests still waiting in the outbox, which would otherwise wait for
                // their timeout.
                failPending();
                link(Link::Lost, kConnectionFailed);
            } else if (t >= nextRetry) {
                // Counted from the start of the attempt; the connecting check above keeps a slow
                // attempt from being overlapped by another.
                nextRetry = t + std::chrono::seconds(options.retrySeconds);
                connectNow();
            }
        }
        // Requests the server never answered (it always does, so this is a broken connection).
        for (auto it = pending.begin(); it != pending.end();) {
            if (t - it->second.sent > std::chrono::seconds(options.requestTimeoutSeconds)) {
                Pending p = std::move(it->second);
                it = pending.erase(it);
                deliver(p, Reply{kConnectionFailed, {}, "no reply in time"});
            } else {
                ++it;
            }
        }
        tickTimer.expires_after(std::chrono::milliseconds(200));
        tickTimer.async_wait([this](beast::error_code ec) {
            if (!ec && !closing) tick();
        });
    }

    ClientOptions options;
    asio::io_context io; // declared before everything that uses it, so destroyed after them
    asio::executor_work_guard<asio::io_context::executor_type> work;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    tcp::resolver resolver{io};
    asio::steady_timer tickTimer{io};
    // Null until the first connectNow.
    std::unique_ptr<Ws> ws;
    beast::flat_buffer buffer;
    std::deque<std::string> writes;
    std::vector<std::string> outbox;
    bool writing = false;
    std::thread thread;

    // network-thread state
    uint64_t generation = 0;
    bool open = false, connecting = false, wanted = false, recovering = false;
    bool closing = false; // set once by shutdown(); no tick runs after it
    int64_t nextId = 1;
    std::map<int64_t, Pending> pending;
    std::vector<std::function<void(int)>> connectWaiters;
    std::string session, roomName, recovery;
    Clock::time_point dropAt, nextRetry;
    // Atomic because isConnected reads it from the caller's thread, while the plain flags above
    // stay on the network thread.
    std::atomic<bool> connectedFlag{false};

    // shared with the main loop
    std::mutex queueMutex;
    std::deque<std::function<void()>> queue;
    PushFn pushFn;
    LinkFn linkFn;
};

Client::Client(ClientOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}

// Work posted by the public methods holds a bare pointer to Impl; the join in shutdown() makes
// sure it has ended before impl_ is released.
Client::~Client() { impl_->shutdown(); }

// Callers who arrive during an attempt join its waiters. During recovery the answer is kOk
// straight away, though the link is still down: requests then wait in the outbox.
void Client::connect(std::function<void(int code)> done) {
    asio::post(impl_->io, [impl = impl_.get(), done = std::move(done)]() mutable {
        if (impl->open || impl->recovering) {
            impl->toMain([done] { done(kOk); });
            return;
        }
        impl->connectWaiters.push_back(std::move(done));
        impl->wanted = true;
        if (!impl->connecting) impl->connectNow();
    });
}

void Client::request(const std::string& op, Object args, ReplyFn done) {
    asio::post(impl_->io, [impl = impl_.get(), op, args = std::move(args), done = std::move(done)]() mutable {
        impl->send(op, std::move(args), std::move(done), false);
    });
}

void Client::setPushHandler(PushFn handler) {
    std::lock_guard<std::mutex> lock(impl_->queueMutex);
    impl_->pushFn = std::move(handler);
}

void Client::setLinkHandler(LinkFn handler) {
    std::lock_guard<std::mutex> lock(impl_->queueMutex);
    impl_->linkFn = std::move(handler);
}

// Forgets the session and room and clears wanted, so nothing reconnects until connect is called
// again.
void Client::disconnect() {
    asio::post(impl_->io, [impl = impl_.get()] {
        impl->wanted = false;
        impl->recovering = false;
        impl->session.clear();
        impl->roomName.clear();
        impl->outbox.clear();
        if (impl->ws && impl->open) {
            // A clean close; anything still in flight fails.
            impl->open = false;
            // The pending read will fail when the connection closes; with a new generation that is
            // not taken for a drop. The check below likewise spares a connection opened in the
            // meantime.
            const uint64_t gen = ++impl->generation;
            impl->ws->async_close(websocket::close_code::normal, [impl, gen](beast::error_code) {
                if (gen == impl->generation) impl->closeSocket();
            });
        } else {
            impl->closeSocket();
        }
        // An attempt still under way ends here (its steps see the new generation and stop): its waiters
        // hear so, and a later connect starts afresh.
        if (impl->connecting) {
            impl->connecting = false;
            impl->resolveWaiters(kConnectionFailed);
        }
        impl->failPending();
    });
}

// Takes the queue in one swap and runs it without the lock, so callbacks may make requests.
// Results queued meanwhile wait for the next call; the return value counts only this batch.
size_t Client::poll() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(impl_->queueMutex);
        batch.swap(impl_->queue);
    }
    for (auto& fn : batch) fn();
    return batch.size();
}

bool Client::isConnected() const { return impl_->connectedFlag.load(); }

} // namespace Net
