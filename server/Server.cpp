/*
 * Puts the server together and runs it until it is told to stop. run() sets up TLS, the database,
 * the notice listener and the acceptor in that order, and returns 1 at the first failure, before
 * any thread is started. The calling thread then runs `loop`, which carries the acceptor, the
 * signals, the room notices and the Service, while a few extra threads run `net`, which carries
 * the connection sockets. On a signal it stops accepting, asks the open connections to close and
 * stops the loop; the network threads are joined before the Service is stopped.
 */
#include "server/Server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

#include "engine/platform/Log.h"
#include "server/Connection.h"
#include "server/Crypto.h"
#include "server/Db.h"
#include "server/PgListener.h"
#include "server/Service.h"
#include "server/Tls.h"

namespace Server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// What the handlers of run() share. Members are destroyed from the bottom up, so the sockets,
// acceptor and Service go before the two io_contexts they are built on.
struct State {
    // Declared first so that it goes last: connections still queued on the loop hold sockets of it.
    asio::io_context net;
    // Run by a single thread, which is why handlers on it use the fields below without a lock; the
    // 1 tells Asio so.
    asio::io_context loop{1};
    asio::ssl::context tls{asio::ssl::context::tls_server};
    std::unique_ptr<Service> service;
    std::unique_ptr<tcp::acceptor> acceptor;
    // Plain pointers that own nothing. A connection is entered by accept() and taken out by the
    // callback it was given there.
    std::set<Connection*> connections;
    std::unique_ptr<PgListener> listener;
    std::unique_ptr<asio::posix::stream_descriptor> listenerSocket;
    const Config* config = nullptr;
    bool stopping = false;
};

// Takes one connection and then arms itself again, so one accept is pending at a time. A failed
// accept is skipped and the next one is still awaited.
void accept(State& s) {
    // Each connection's socket gets a strand of the network threads; the acceptor itself is on the loop.
    s.acceptor->async_accept(asio::make_strand(s.net), [&s](boost::system::error_code ec, tcp::socket socket) {
        // Closing the acceptor completes the pending accept with an error; returning here keeps it
        // from being armed again on a closed socket.
        if (s.stopping) return;
        if (!ec) {
            // At the limit the socket is closed before any TLS handshake. With maxConnections 100
            // and 100 in the set, the next client is turned away, and accepting goes on for when a
            // place comes free.
            if (int(s.connections.size()) >= s.config->maxConnections) {
                boost::system::error_code ignored;
                socket.close(ignored);
            } else {
                socket.set_option(tcp::no_delay(true), ec);
                auto c = std::make_shared<Connection>(std::move(socket), s.tls, *s.service, s.loop,
                                                      s.config->messagesPerSecond,
                                                      [&s](Connection* gone) { s.connections.erase(gone); });
                // Entered before start(), so that the erase callback finds the entry however early
                // the connection ends.
                s.connections.insert(c.get());
                c->start();
            }
        }
        accept(s);
    });
}

// Waits until the listener's socket is readable, passes each payload to the Service in the order
// drained, then waits again. A cancelled wait, as on shutdown, ends the chain.
void waitForNotices(State& s) {
    s.listenerSocket->async_wait(asio::posix::stream_descriptor::wait_read, [&s](boost::system::error_code ec) {
        if (ec || s.stopping) return;
        std::vector<std::string> payloads;
        if (!s.listener->drain(payloads)) {
            // Without the channel this instance would miss other instances' moves: stop rather than mislead.
            Log::print("Lost the PostgreSQL notice connection; stopping");
            s.loop.stop();
            return;
        }
        for (const auto& p : payloads) s.service->onRoomEvent(p);
        waitForNotices(s);
    });
}

// Loads the certificate and key, or makes a pair in dataDir when none is configured. Without
// tlsCert both paths are replaced, so a tlsKey given alone is not used.
bool setUpTls(State& s, const Config& config) {
    std::string certPath = config.tlsCert, keyPath = config.tlsKey;
    if (certPath.empty()) {
        certPath = (std::filesystem::path(config.dataDir) / "server-cert.pem").string();
        keyPath = (std::filesystem::path(config.dataDir) / "server-key.pem").string();
        std::string error;
        const bool existed = std::filesystem::exists(certPath);
        if (!ensureSelfSignedCertificate(certPath, keyPath, error)) {
            Log::print("%s", error.c_str());
            return false;
        }
        if (!existed) Log::print("Made a self-signed certificate for local use: %s", certPath.c_str());
    }
    boost::system::error_code ec;
    // With these versions switched off, TLS 1.2 is the oldest a client can use.
    s.tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                      asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    s.tls.use_certificate_chain_file(certPath, ec);
    // Skipped when the chain failed to load, so that ec still holds the first error for the
    // message.
    if (!ec) s.tls.use_private_key_file(keyPath, asio::ssl::context::pem, ec);
    if (ec) {
        Log::print("Cannot load the certificate %s or its key: %s", certPath.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int run(const Config& config) {
    if (!Crypto::init()) {
        Log::print("libsodium cannot start");
        return 1;
    }
    std::error_code fsError;
    std::filesystem::create_directories(config.dataDir, fsError);
    State s;
    s.config = &config;
    if (!setUpTls(s, config)) return 1;

    std::string error;
    std::unique_ptr<Db> db = config.db.empty()
                                 ? openSqlite((std::filesystem::path(config.dataDir) / "brivanta.sqlite").string(), error,
                                              /*deferFlush=*/true)
                                 : openPostgres(config.db, error);
    if (!db || !createSchema(*db, error)) {
        Log::print("Cannot open the database: %s", error.c_str());
        return 1;
    }
    if (!config.db.empty()) {
        s.listener = std::make_unique<PgListener>();
        if (!s.listener->open(config.db, error)) {
            Log::print("Cannot listen for room events: %s", error.c_str());
            return 1;
        }
        // The descriptor object closes what it holds, so it gets a duplicate and the listener
        // keeps its own.
        s.listenerSocket = std::make_unique<asio::posix::stream_descriptor>(s.loop, ::dup(s.listener->socket()));
    }
    s.service = std::make_unique<Service>(s.loop, config, std::move(db));

    boost::system::error_code ec;
    const auto address = asio::ip::make_address(config.listenHost, ec);
    if (ec) {
        Log::print("Cannot listen on %s: not an IP address", config.listenHost.c_str());
        return 1;
    }
    s.acceptor = std::make_unique<tcp::acceptor>(s.loop);
    const tcp::endpoint endpoint(address, config.listenPort);
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        Log::print("Cannot listen on %s:%u: %s", config.listenHost.c_str(), unsigned(config.listenPort),
                   ec.message().c_str());
        return 1;
    }
    // Asked of the socket rather than taken from config: with listenPort 0 the system picks a free
    // port, and this is the number a client needs.
    const unsigned port = s.acceptor->local_endpoint().port();
    if (!config.portFile.empty()) {
        // Written under another name and then renamed, so a reader waiting for the port file does
        // not find it half written. The temporary stream closes at the end of its statement,
        // before the rename.
        const std::string tmp = config.portFile + ".tmp";
        std::ofstream(tmp) << port << "\n";
        std::filesystem::rename(tmp, config.portFile, fsError);
    }
    std::printf("brivanta-server listening on wss://%s:%u (%s)\n", config.listenHost.c_str(), port,
                config.db.empty() ? "SQLite" : "PostgreSQL");
    std::fflush(stdout);

    asio::signal_set signals(s.loop, SIGINT, SIGTERM);
    signals.async_wait([&s](boost::system::error_code, int sig) {
        Log::print("Signal %d: closing connections", sig);
        s.stopping = true;
        boost::system::error_code ignored;
        s.acceptor->close(ignored);
        if (s.listenerSocket) s.listenerSocket->cancel(ignored);
        // A copy, because connections take themselves out of the set as they close.
        const auto open = s.connections;
        for (Connection* c : open) c->shutdown();
        // Connections that do not answer the close in time are dropped when the loop stops.
        auto deadline = std::make_shared<asio::steady_timer>(s.loop, std::chrono::seconds(3));
        deadline->async_wait([&s, deadline](boost::system::error_code) { s.loop.stop(); });
        auto poll = std::make_shared<std::function<void()>>();
        auto timer = std::make_shared<asio::steady_timer>(s.loop);
        // The function holds itself only weakly; the pending wait holds it, so nothing outlives the loop.
        *poll = [&s, weak = std::weak_ptr<std::function<void()>>(poll), timer]() {
            if (s.connections.empty()) return s.loop.stop();
            timer->expires_after(std::chrono::milliseconds(20));
            timer->async_wait([again = weak.lock()](boost::system::error_code) {
                if (again) (*again)();
            });
        };
        (*poll)();
    });

    accept(s);
    if (s.listenerSocket) waitForNotices(s);
    s.service->start();
    // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound of 1.
    // By default 2 cores give 2 threads and 16 cores give 4.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int netThreads = config.netThreads > 0 ? config.netThreads : int(std::min(4u, cores));
    // Without this guard net.run() would return at once while there is no connection, and the
    // threads would end.
    auto work = asio::make_work_guard(s.net);
    std::vector<std::thread> threads;
    for (int i = 0; i < netThreads; ++i) threads.emplace_back([&s] { s.net.run(); });
    s.loop.run();
    // The threads are joined before the Service stops, so no network handler is still running
    // while it winds down.
    work.reset();
    s.net.stop();
    for (auto& t : threads) t.join();
    s.service->stop();
    Log::print("brivanta-server stopped");
    return 0;
}

} // namespace Server
