// brivanta-tool bench server: simulated clients on loopback playing two-player rooms (updates, moves, room
// state saves) against brivanta-server, and the same number of connections against a bare Beast WebSocket
// echo server in the same run. Reports move fan-out latency, message rates, lost or reordered moves and the
// server's peak memory. Every loop is bounded in count, and the whole run by --timeout.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/tool/ToolCommand.h"
#include "platform/net/Protocol.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using Clock = std::chrono::steady_clock;
using Ws = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Uses the steady clock, so a change of the system time during a run cannot distort or turn
// negative a measured latency.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Totals of the room phase. The coroutines of one client thread share one Stats, and the plan adds
// them up after the client threads have been joined, which is why no field is atomic.
struct Stats {
    // Runs in step with sentAt: playRoom pushes to both together, so index i in one is the same
    // move as index i in the other. Sorting or filtering only one of them would break the split
    // and the trace printed at the end.
    std::vector<double> fanoutMs;
    // When each move was sent, to tell the moves made while other rooms were still being set up.
    std::vector<Clock::time_point> sentAt;
    // Starts at the clock's epoch, which stands for "no room started yet" and loses every std::max
    // against a real time.
    Clock::time_point lastRoomStarted;
    // Set only in the summed Stats, by the plan; the per-thread copies leave it at its default.
    Clock::time_point gameStarted;
    // Counts roomUpdate, stateSave and roomMove only. Creating, joining, subscribing, starting and
    // deleting a room are not in it, so the request rate and the echo run's message count rest on
    // play alone.
    long requests = 0;
    long lostOrReordered = 0;
    long failures = 0;
    int roomsDone = 0;
};

// One bench connection: strictly one request or read at a time, so no locking is needed.
struct BenchClient {
    BenchClient(asio::io_context& io, asio::ssl::context& tls) : ws(io, tls) {}
    Ws ws;
    beast::flat_buffer buffer;
    // Ids need to be unique only within this connection, as call() compares them with the replies
    // read from the same socket.
    int64_t nextId = 1;

    // Builds the connection from the bottom up: TCP, then TLS, then the WebSocket upgrade, each
    // running over the layer before it. A failure at any step throws out of the co_await, and the
    // spawning coroutine catches it.
    awaitable<void> open(uint16_t port) {
        co_await beast::get_lowest_layer(ws).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
                                                           use_awaitable);
        // Turns Nagle's algorithm off, so a small frame is not held back waiting for an
        // acknowledgement, which would show up as latency of the server.
        beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
        co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client, use_awaitable);
        co_await ws.async_handshake("127.0.0.1", "/", use_awaitable);
        ws.text(true);
    }
    // The text is held by reference while the write is suspended, so the caller must keep it alive
    // until the co_await ends. A temporary inside the awaited expression, as in call(), lives long
    // enough.
    awaitable<void> sendText(const std::string& text) { co_await ws.async_write(asio::buffer(text), use_awaitable); }
    awaitable<Net::Object> receive() {
        // async_read appends to the buffer, so without this the previous message would still stand
        // in front of the new one.
        buffer.clear();
        co_await ws.async_read(buffer, use_awaitable);
        Net::Object m;
        std::string error;
        Net::DecodeLimits limits;
        limits.maxDepth = 6;
        Net::decodeMessage(beast::buffers_to_string(buffer.data()), limits, m, error);
        co_return m;
    }
    // Sends a request and reads until its reply; pushes read on the way go to `pushes`.
    awaitable<Net::Object> call(std::string op, Net::Object args, std::vector<Net::Object>* pushes = nullptr) {
        const int64_t id = nextId++;
        args["id"] = id;
        args["op"] = op;
        co_await sendText(Net::encodeMessage(args));
        // Bounds the messages read for one reply. When the bound is reached the caller gets an
        // empty object, in which code() finds no code.
        for (int i = 0; i < 100000; ++i) {
            Net::Object m = co_await receive();
            // Pushes arrive on the same socket as replies and may come in between. Without a
            // `pushes` list they are dropped, which the set-up calls accept; play passes one,
            // because a dropped move push would later look like a lost move.
            if (m.count("push")) {
                if (pushes) pushes->push_back(std::move(m));
                continue;
            }
            if (Net::intOr(m, "id", -1) == id) co_return m;
        }
        co_return Net::Object{};
    }
};

// A reply with no code, such as the empty object call() returns when its loop runs out, reads as
// -1.
int code(const Net::Object& reply) { return int(Net::intOr(reply, "code", -1)); }

// Plays one room: a creates, both join and subscribe, a starts; then `moves` moves in turn, each player on
// turn sending an update before every other move and saving the room state every fifth.
awaitable<void> playRoom(BenchClient& a, BenchClient& b, int index, int moves, int paceMs, Stats& stats) {
    // The process id and the room index keep rooms of one run, and of runs sharing a database,
    // from using each other's saved state.
    const std::string stateId = "bench-" + std::to_string(getpid()) + "-" + std::to_string(index);
    const Net::StrMap props{{"stateId", stateId}, {"started", "0"}};
    // (Requests are made in a statement of their own: GCC 12 cannot keep braced lists alive across co_await.)
    auto createRequest = a.call("roomCreate", {{"name", "bench"}, {"maxUsers", 2}, {"properties", props}, {"turnTime", 0}});
    auto created = co_await std::move(createRequest);
    const Net::Object* room = Net::getObject(created, "room");
    // Every early return here leaves roomsDone unchanged, so an abandoned room shows both as a
    // failure and as a gap between finished and planned rooms.
    if (code(created) != Net::kOk || !room) {
        ++stats.failures;
        co_return;
    }
    const std::string id = Net::stringOr(*room, "id");
    const std::array<BenchClient*, 2> both = {&a, &b};
    for (BenchClient* c : both) {
        // The join names no room id, only the properties; the stateId in them is what sets this
        // room apart from the others being set up at the same moment.
        auto join = c->call("roomJoin", {{"properties", props}});
        const int joined = code(co_await std::move(join));
        auto subscribe = c->call("roomSubscribe", {{"room", id}});
        // The order of the test matters: if the join failed, the subscribe awaitable is never
        // awaited and so its request is never sent.
        if (joined != Net::kOk || code(co_await std::move(subscribe)) != Net::kOk) {
            ++stats.failures;
            co_return;
        }
    }
    auto start = a.call("roomStart", {{"room", id}});
    if (code(co_await std::move(start)) != Net::kOk) {
        ++stats.failures;
        co_return;
    }
    // Many rooms share this Stats, so the maximum keeps the time of the latest start among them.
    stats.lastRoomStarted = std::max(stats.lastRoomStarted, Clock::now());
    // Index 0 belongs to a and 1 to b. Pushes that a player reads while waiting for its own
    // replies are parked here until it is that player's turn to be the opponent.
    std::array<std::vector<Net::Object>, 2> pushesOf;
    // The last sequence number each player has seen, with the same indexes. Zero means none yet,
    // so the first move pushed to a player must carry 1.
    std::array<int64_t, 2> lastSeqSeen = {0, 0};
    for (int i = 0; i < moves; ++i) {
        BenchClient& mover = i % 2 == 0 ? a : b;
        BenchClient& other = i % 2 == 0 ? b : a;
        auto& moverPushes = pushesOf[i % 2];
        auto& otherPushes = pushesOf[1 - i % 2];
        // Odd moves are b's, so only b sends updates. With the default 20 moves a room makes 10
        // updates, 4 saves (at i = 4, 9, 14 and 19) and 20 moves, 34 requests in all.
        if (i % 2 == 1) {
            auto update = mover.call("roomUpdate", {{"room", id}, {"data", Net::base64Encode("0 6")}}, &moverPushes);
            if (code(co_await std::move(update)) != Net::kOk)
                ++stats.failures;
            ++stats.requests;
        }
        // Five is odd, so the saves alternate between the players: i = 4 is a's turn, i = 9 is
        // b's.
        if (i % 5 == 4) {
            auto save = mover.call("stateSave", {{"stateId", stateId}, {"state", Net::base64Encode(std::string(600, 's'))}},
                                   &moverPushes);
            if (code(co_await std::move(save)) != Net::kOk)
                ++stats.failures;
            ++stats.requests;
        }
        if (paceMs > 0) {
            // Players think between moves: spread the rooms' moves over the pace instead of sending them all
            // back to back.
            asio::steady_timer think(co_await asio::this_coro::executor,
                                     std::chrono::milliseconds(paceMs / 2 + (index * 7919 + i * 104729) % paceMs));
            // The wait comes before t0 is taken, so thinking time never enters the fan-out, though
            // it does lengthen the game and so lowers the request rate. With a pace of 1000, room
            // 1 waits 500 + 7919 % 1000 = 1419 ms before its first move.
            co_await think.async_wait(use_awaitable);
        }
        // The move number makes the text unique within the room, and the opponent's loop below
        // recognises the push by it.
        const std::string move = "0 " + std::to_string(i);
        // Taken before the request is written. The opponent starts reading only after the mover
        // has its reply, so the fan-out measured is never shorter than the mover's own round trip.
        const auto t0 = Clock::now();
        auto moveRequest = mover.call("roomMove", {{"room", id}, {"move", move}}, &moverPushes);
        auto r = co_await std::move(moveRequest);
        ++stats.requests;
        // A refused move ends the room, since no push would come for it and the opponent would
        // wait in vain.
        if (code(r) != Net::kOk) {
            ++stats.failures;
            co_return;
        }
        // The opponent reads until this move's push arrives; the moves it sees must come one by one in order.
        bool seen = false;
        // Up to 1000 messages are looked at for one move. If nothing arrives at all, the read
        // simply stays suspended and --timeout ends the run.
        for (int guard = 0; guard < 1000 && !seen; ++guard) {
            Net::Object m;
            // Parked pushes are older than anything still on the socket, so they must be used up
            // first; reading the socket before them would make moves in the right order look
            // reordered.
            if (!otherPushes.empty()) {
                m = std::move(otherPushes.front());
                otherPushes.erase(otherPushes.begin());
            } else {
                m = co_await other.receive();
            }
            if (Net::stringOr(m, "push") != "moveCompleted") continue;
            const int64_t seq = Net::intOr(m, "seq", -1);
            // The index of the opponent, who is the one reading: b (1) on even moves, a (0) on odd
            // ones.
            const int side = i % 2 == 0 ? 1 : 0;
            // Every completed-move push the player reads is checked, not just the awaited one. The
            // number seen then becomes the new base, so one gap counts once: after 4, the series
            // 6, 7 adds 1. A swap adds more: after 4, the series 6, 5, 7 adds 3.
            if (seq != lastSeqSeen[side] + 1) ++stats.lostOrReordered;
            lastSeqSeen[side] = seq;
            if (Net::stringOr(m, "move") == move) {
                seen = true;
                stats.fanoutMs.push_back(msSince(t0));
                stats.sentAt.push_back(t0);
            }
        }
        // Reached without a match only when the guard ran out.
        if (!seen) ++stats.lostOrReordered;
    }
    auto remove = a.call("roomDelete", {{"room", id}});
    // The reply is not looked at: all moves are done by now, and the room counts as finished
    // whatever the answer. Only a broken connection, which throws, keeps it from being counted.
    co_await std::move(remove);
    ++stats.roomsDone;
}

// ---- the echo server: a bare Beast WebSocket over TLS that sends every message back ----

awaitable<void> echoSession(tcp::socket socket, asio::ssl::context& tls) {
    // The session owns its socket, so the connection closes when the coroutine ends.
    Ws ws(std::move(socket), tls);
    try {
        co_await ws.next_layer().async_handshake(asio::ssl::stream_base::server, use_awaitable);
        co_await ws.async_accept(use_awaitable);
        ws.text(true);
        beast::flat_buffer buffer;
        for (;;) {
            buffer.clear();
            co_await ws.async_read(buffer, use_awaitable);
            // The next read starts only after the write has finished, because the written data is
            // the buffer's own memory.
            co_await ws.async_write(buffer.data(), use_awaitable);
        }
    } catch (const std::exception&) {
    }
}

awaitable<void> echoAccept(tcp::acceptor& acceptor, asio::ssl::context& tls) {
    for (;;) {
        tcp::socket s = co_await acceptor.async_accept(use_awaitable);
        s.set_option(tcp::no_delay(true));
        // Each session is a single chain of operations with one pending at a time, so it needs no
        // strand even when several threads run the echo context.
        asio::co_spawn(acceptor.get_executor(), echoSession(std::move(s), tls), asio::detached);
    }
}

awaitable<void> echoClient(BenchClient& c, int messages, long& count) {
    // Messages the size of a move request.
    const std::string text = R"({"id":1,"move":"0 4 2 -1 -1 37 3 -1 0","op":"roomMove","room":"0123456789abcdef01234567"})";
    for (int i = 0; i < messages; ++i) {
        co_await c.sendText(text);
        // receive() also decodes the echoed text, so the client does parsing work here as it does
        // in the game and the two rates stay comparable.
        co_await c.receive();
        ++count;
    }
}

// ---- running the servers ----

long peakMemoryKb(pid_t pid) {
    // VmHWM is the kernel's peak resident size in kB. The entry exists only while the process
    // does, so this has to be read before the server is stopped; -1 means it was not found.
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

pid_t startServer(const std::string& dataDir, const std::vector<std::string>& extra, uint16_t& port) {
    std::filesystem::create_directories(dataDir);
    const std::string portFile = dataDir + "/port";
    // A port file left from an earlier start would be read by the loop below as the new server's
    // port.
    std::filesystem::remove(portFile);
    const std::string exe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "brivanta-server").string();
    // Port 0 lets the system pick a free port, which the server hands back through the port file;
    // this is how two instances can run side by side.
    std::vector<std::string> args = {exe, "--data", dataDir, "--listen", "127.0.0.1:0", "--port-file", portFile,
                                     "--messages-per-second", "100000", "--login-address-limit", "100000"};
    args.insert(args.end(), extra.begin(), extra.end());
    // This has to happen while the process has one thread: the child allocates memory and opens a
    // file before exec, and a lock held by another thread at the fork would stay locked in it.
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* log = std::fopen((dataDir + "/server.log").c_str(), "a");
        if (log) {
            dup2(fileno(log), 1);
            dup2(fileno(log), 2);
        }
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, which must stay unchanged until execv has
        // taken them.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and does not flush output
        // buffers copied from the parent, which would print their text twice.
        _exit(127);
    }
    // Polls for up to 1000 times 20 ms, 20 s. A missing or still empty file fails the read and a
    // zero is refused, so the loop just tries again.
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(portFile);
        unsigned p = 0;
        if (in >> p && p) {
            port = uint16_t(p);
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

void stopServer(pid_t pid) {
    // SIGTERM gives the server up to 500 times 20 ms, 10 s, to end by itself; after that SIGKILL,
    // which it cannot ignore. Either way the process is reaped and leaves no zombie.
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Takes a copy because it sorts: reordering the caller's fan-out times would part them from their
// send times.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The index is p times the size, rounded down and held to the last element. With 200 values,
    // 0.5 picks index 100, and 1.0 gives 200, held to 199, the maximum.
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

bool intFlag(const ToolArgs& args, const char* flag, int lo, int hi, int& out) {
    std::string v;
    // A flag that is not given is no error: `out` keeps the default its caller put there.
    if (!toolFlag(args, flag, v)) return true;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // `*end` refuses trailing text such as "12x". A number too big for long comes back from strtol
    // as its largest value and so fails the range test.
    if (v.empty() || *end || n < lo || n > hi) {
        std::fprintf(stderr, "bench server: %s wants a number from %d to %d\n", flag, lo, hi);
        return false;
    }
    out = int(n);
    return true;
}

} // namespace

int runBenchServer(const ToolArgs& args) {
    int clients = 2000, moves = 20, instances = 1, timeout = 600, accounts = 10, pace = 0, clientThreads = 4,
        echoThreads = 1;
    std::string db;
    toolFlag(args, "--db", db);
    // The tests stop at the first bad flag, so its own message is printed once, followed by the
    // usage. --help takes the same way out, with exit code 2.
    if (!intFlag(args, "--clients", 2, 20000, clients) || !intFlag(args, "--moves", 2, 10000, moves) ||
        !intFlag(args, "--instances", 1, 2, instances) || !intFlag(args, "--timeout", 10, 3600, timeout) ||
        !intFlag(args, "--pace", 0, 60000, pace) || !intFlag(args, "--client-threads", 1, 16, clientThreads) ||
        !intFlag(args, "--echo-threads", 1, 16, echoThreads) ||
        toolHas(args, "--help")) {
        std::fprintf(stderr, "usage: brivanta-tool bench server [--clients N] [--moves N] [--pace MS] [--timeout S] [--trace]\n"
                             "                                [--client-threads N] [--echo-threads N]\n"
                             "                                [--instances 2 --db postgresql://...]\n");
        return 2;
    }
    if (instances == 2 && db.empty()) {
        std::fprintf(stderr, "bench server: two instances share one PostgreSQL: give --db\n");
        return 2;
    }
    // Rooms need pairs, so an odd number loses one: 2001 clients become 2000. The lower limit of 2
    // leaves at least one room, which the countdowns below need, as a count starting at zero would
    // never wake the plan.
    clients -= clients % 2;
    const int rooms = clients / 2;
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // A process may raise its soft limit up to the hard one without privileges. It is done before
    // the servers are started because they inherit it.
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    // Two files per client, since in the echo run both ends of every connection are in this
    // process: 2000 clients need 4200.
    if (lim.rlim_cur < rlim_t(2 * clients + 200)) {
        std::fprintf(stderr, "bench server: %d clients need %d open files; the limit is %lu\n", clients, 2 * clients + 200,
                     static_cast<unsigned long>(lim.rlim_cur));
        return 1;
    }

    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/brivanta-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern) ? pattern : "";
    if (dir.empty()) return 1;
    std::vector<pid_t> pids;
    std::vector<uint16_t> ports;
    for (int i = 0; i < instances; ++i) {
        uint16_t port = 0;
        std::vector<std::string> extra = {"--max-connections", std::to_string(clients + 100)};
        if (!db.empty()) extra.insert(extra.end(), {"--db", db});
        const pid_t pid = startServer(dir + "/server" + std::to_string(i), extra, port);
        // The directory is left in place on this path so that the server's log named in the
        // message can be read; servers already started are stopped.
        if (pid < 0) {
            std::fprintf(stderr, "bench server: brivanta-server did not start (see %s)\n", dir.c_str());
            for (pid_t p : pids) stopServer(p);
            return 1;
        }
        pids.push_back(pid);
        ports.push_back(port);
    }

    // `io` runs the plan on this thread; the clients run on their own threads (the two players of a room
    // share one), so that one client thread is not what the run measures.
    asio::io_context io;
    std::vector<std::unique_ptr<asio::io_context>> clientIos;
    // The 1 tells Asio that a single thread will run each context, which is what startClients
    // does.
    for (int i = 0; i < clientThreads; ++i) clientIos.push_back(std::make_unique<asio::io_context>(1));
    // Halving the index first puts both players of a room on one thread. With 4 threads,
    // connections 10 and 11 give 5 % 4 = 1.
    auto ioOf = [&](int connection) -> asio::io_context& { return *clientIos[size_t(connection / 2 % clientThreads)]; };
    std::vector<std::thread> clientThreadsRunning;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> clientWork;
    // Used once for the game and once for the echo run. A stopped context returns from run() at
    // once until it is restarted, and the work guards keep run() from returning while no task has
    // been spawned yet.
    auto startClients = [&] {
        clientWork.clear();
        for (auto& c : clientIos) {
            c->restart();
            clientWork.push_back(asio::make_work_guard(*c));
        }
        for (auto& c : clientIos) clientThreadsRunning.emplace_back([ctx = c.get()] { ctx->run(); });
    };
    // After the join no client thread is left, so the plan may read the per-thread counters
    // without locks. Emptying the thread list lets startClients fill it again.
    auto stopClients = [&] {
        clientWork.clear();
        for (auto& c : clientIos) c->stop();
        for (auto& t : clientThreadsRunning) t.join();
        clientThreadsRunning.clear();
    };
    asio::ssl::context clientTls(asio::ssl::context::tls_client);
    clientTls.set_verify_mode(asio::ssl::verify_none); // loopback bench against its own fresh servers
    // Counts from here and stays armed across both runs, so --timeout covers the game and the echo
    // run together.
    asio::steady_timer deadline(io, std::chrono::seconds(timeout));
    bool timedOut = false;
    deadline.async_wait([&](boost::system::error_code ec) {
        // An error code means the timer was cancelled, not that the time ran out.
        if (!ec) {
            timedOut = true;
            io.stop();
        }
    });

    // One Stats per client thread, added up at the end.
    std::vector<Stats> statsOf(static_cast<size_t>(clientThreads));
    // Gives the same thread number as ioOf(2 * room): room 5 of 4 threads uses slot 1 and runs on
    // thread 1. The two formulas must change together, or two threads would write to one Stats.
    auto statsFor = [&](int room) -> Stats& { return statsOf[size_t(room % clientThreads)]; };
    Stats stats;
    std::vector<std::unique_ptr<BenchClient>> conns;
    double gameSeconds = 0, echoSeconds = 0, setupSeconds = 0;
    // One slot per client thread, chosen by the same formula as ioOf.
    std::vector<long> echoCountOf(static_cast<size_t>(clientThreads), 0);
    long echoCount = 0;
    // Atomic because connections on all client threads report to this one counter.
    std::atomic<int> setupFailures{0};
    // A client thread reports that one of its tasks ended; the plan's timer is only touched on `io`.
    auto finished = [&](int& left, asio::steady_timer& done) {
        asio::post(io, [&left, &done] {
            if (--left == 0) done.cancel();
        });
    };
    const std::string tag = std::to_string(getpid());

    auto game = [&]() -> awaitable<void> {
        const auto t0 = Clock::now();
        // A few accounts (hashing is slow on purpose); every connection resumes one of their sessions.
        std::vector<std::string> sessions;
        for (int i = 0; i < accounts; ++i) {
            // These log-in connections run on `io` itself, before any client task is spawned, and
            // close at the end of each round.
            BenchClient c(io, clientTls);
            // All sessions are made on the first instance but are later presented to both, which
            // works because two instances share one database.
            co_await c.open(ports[0]);
            const std::string email = "bench" + std::to_string(i) + "-" + tag + "@example.test";
            auto reg = c.call("register", {{"name", "bench" + std::to_string(i) + "-" + tag}, {"email", email},
                                           {"password", "bench-password"}});
            co_await std::move(reg);
            auto loginRequest = c.call("login", {{"email", email}, {"password", "bench-password"}});
            auto login = co_await std::move(loginRequest);
            sessions.push_back(Net::stringOr(login, "session"));
        }
        // Connect in waves of 100 so the accept queue is not the thing measured.
        for (int i = 0; i < clients; ++i) conns.push_back(std::make_unique<BenchClient>(ioOf(i), clientTls));
        for (int wave = 0; wave < clients; wave += 100) {
            int pending = std::min(100, clients - wave);
            // Never expires by itself; only the cancel in `finished` ends the wait.
            asio::steady_timer done(io, Clock::time_point::max());
            for (int i = wave; i < wave + std::min(100, clients - wave); ++i) {
                // co_spawn keeps the lambda until its coroutine ends, so the copied i stays valid.
                // The references to `pending` and `done` hold because this round waits for all its
                // tasks.
                asio::co_spawn(ioOf(i), [&, i]() -> awaitable<void> {
                    BenchClient& c = *conns[size_t(i)];
                    try {
                        // The two players of a room sit on different instances when there are two.
                        co_await c.open(ports[size_t(i % 2) % ports.size()]);
                        auto auth = c.call("auth", {{"session", sessions[size_t(i) % sessions.size()]}});
                        const int authed = code(co_await std::move(auth));
                        auto connect = c.call("roomConnect", {{"name", "b" + tag + "-" + std::to_string(i)}});
                        // If auth failed, roomConnect is never awaited and so never sent. The
                        // failure is only counted: the room is still tried later and records its
                        // own failures.
                        if (authed != 0 || code(co_await std::move(connect)) != 0)
                            ++setupFailures;
                    } catch (const std::exception&) {
                        ++setupFailures;
                    }
                    // Must run after a failure too, which is why it stands behind the catch; one
                    // missing call would leave the plan waiting until the timeout.
                    finished(pending, done);
                }, asio::detached);
            }
            boost::system::error_code ec;
            // Being cancelled is the normal end of this wait, and redirect_error keeps it from
            // being thrown as an exception.
            co_await done.async_wait(asio::redirect_error(use_awaitable, ec));
        }
        // Includes creating the accounts and logging in, not just the connections.
        setupSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const auto g0 = Clock::now();
        stats.gameStarted = g0;
        int running = rooms;
        asio::steady_timer allDone(io, Clock::time_point::max());
        for (int r = 0; r < rooms; ++r) {
            // Both connections of room r belong to the thread of 2 * r, so the one coroutine can
            // use the two without any hand-over between threads.
            asio::co_spawn(ioOf(2 * r), [&, r]() -> awaitable<void> {
                try {
                    co_await playRoom(*conns[size_t(2 * r)], *conns[size_t(2 * r + 1)], r, moves, pace, statsFor(r));
                } catch (const std::exception&) {
                    // A broken connection counts as one failure for the room, whose remaining
                    // moves are not made.
                    ++statsFor(r).failures;
                }
                finished(running, allDone);
            }, asio::detached);
        }
        boost::system::error_code ec;
        co_await allDone.async_wait(asio::redirect_error(use_awaitable, ec));
        gameSeconds = std::chrono::duration<double>(Clock::now() - g0).count();
        // The deadline timer is still pending and would otherwise keep io.run() going until the
        // timeout.
        io.stop();
    };
    asio::co_spawn(io, game, [&](std::exception_ptr e) {
        // An exception here comes from the plan itself, for instance while making the accounts;
        // the rooms catch their own. Stopping `io` spares the wait for the deadline.
        if (!e) return;
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "bench server: %s\n", ex.what());
        }
        io.stop();
    });
    startClients();
    io.run();
    stopClients();
    // Closes the sockets without a WebSocket goodbye, before the servers are told to stop, so they
    // have no open clients to wait for.
    for (auto& c : conns) {
        beast::error_code ignored;
        beast::get_lowest_layer(c->ws).socket().close(ignored);
    }
    for (const Stats& s : statsOf) {
        stats.fanoutMs.insert(stats.fanoutMs.end(), s.fanoutMs.begin(), s.fanoutMs.end());
        stats.sentAt.insert(stats.sentAt.end(), s.sentAt.begin(), s.sentAt.end());
        stats.lastRoomStarted = std::max(stats.lastRoomStarted, s.lastRoomStarted);
        stats.requests += s.requests;
        stats.lostOrReordered += s.lostOrReordered;
        stats.failures += s.failures;
        stats.roomsDone += s.roomsDone;
    }
    std::vector<long> memoryKb;
    for (pid_t p : pids) memoryKb.push_back(peakMemoryKb(p));
    for (pid_t p : pids) stopServer(p);
    // Empties the list because the echo run fills it again from index 0.
    conns.clear();

    // The echo server, same connections and the same request-reply pattern.
    if (!timedOut) {
        // As many threads as asked (one by default, as a bare server would start).
        asio::io_context echoIo(echoThreads);
        asio::ssl::context serverTls(asio::ssl::context::tls_server);
        // Uses the certificate the first game server left in its data directory, so both runs do
        // their TLS with the same key. The directory must therefore outlast this block.
        serverTls.use_certificate_chain_file(dir + "/server0/server-cert.pem");
        serverTls.use_private_key_file(dir + "/server0/server-key.pem", asio::ssl::context::pem);
        tcp::acceptor acceptor(echoIo, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        // The socket already listens at this point, so clients can connect even before the accept
        // loop has run.
        const uint16_t echoPort = acceptor.local_endpoint().port();
        asio::co_spawn(echoIo, echoAccept(acceptor, serverTls), asio::detached);
        std::vector<std::thread> echoThreadsRunning;
        for (int i = 0; i < echoThreads; ++i) echoThreadsRunning.emplace_back([&] { echoIo.run(); });

        // The game ended with io.stop(); without this the next run() would return at once.
        io.restart();
        auto echo = [&]() -> awaitable<void> {
            for (int i = 0; i < clients; ++i) conns.push_back(std::make_unique<BenchClient>(ioOf(i), clientTls));
            {
                int opening = clients;
                asio::steady_timer opened(io, Clock::time_point::max());
                // All connections open together here, not in waves, as this part is not timed: e0
                // is taken after the last of them.
                for (int i = 0; i < clients; ++i)
                    asio::co_spawn(ioOf(i), [&, i]() -> awaitable<void> {
                        try {
                            co_await conns[size_t(i)]->open(echoPort);
                        } catch (const std::exception&) {
                        }
                        finished(opening, opened);
                    }, asio::detached);
                boost::system::error_code ec;
                co_await opened.async_wait(asio::redirect_error(use_awaitable, ec));
            }
            const auto e0 = Clock::now();
            // As many messages per connection as the game sent per player.
            const int perClient = int(std::max<long>(1, stats.requests / std::max(1, clients)));
            int running = clients;
            asio::steady_timer allDone(io, Clock::time_point::max());
            for (int i = 0; i < clients; ++i) {
                asio::co_spawn(ioOf(i), [&, i]() -> awaitable<void> {
                    try {
                        co_await echoClient(*conns[size_t(i)], perClient, echoCountOf[size_t(i / 2 % clientThreads)]);
                    } catch (const std::exception&) {
                    }
                    finished(running, allDone);
                }, asio::detached);
            }
            boost::system::error_code ec;
            co_await allDone.async_wait(asio::redirect_error(use_awaitable, ec));
            echoSeconds = std::chrono::duration<double>(Clock::now() - e0).count();
            io.stop();
        };
        asio::co_spawn(io, echo, asio::detached);
        startClients();
        io.run();
        stopClients();
        conns.clear();
        for (long n : echoCountOf) echoCount += n;
        // The accept loop never ends by itself, so the context has to be stopped before its
        // threads can be joined.
        echoIo.stop();
        for (auto& t : echoThreadsRunning) t.join();
    }
    // Failing to delete the directory is ignored, so the results are printed all the same.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    // The time stays 0 when the run was stopped before the game ended; the rate is then given as 0
    // instead of dividing by zero.
    const double serverRate = gameSeconds > 0 ? double(stats.requests) / gameSeconds : 0;
    const double echoRate = echoSeconds > 0 ? double(echoCount) / echoSeconds : 0;
    std::printf("bench server: %d clients, %d two-player rooms, %d moves each (%s), %d instance(s) on %s\n", clients,
                rooms, moves, pace ? ("one every " + std::to_string(pace / 2) + "-" + std::to_string(pace * 3 / 2) + " ms").c_str()
                                   : "back to back",
                instances, db.empty() ? "SQLite" : "PostgreSQL");
    std::printf("  client threads: %d; echo server threads: %d\n", clientThreads, echoThreads);
    std::printf("  set-up (connect, TLS, auth, roomConnect): %.1f s, %d failures\n", setupSeconds, setupFailures.load());
    std::printf("  rooms finished: %d of %d; request failures: %ld; lost or reordered moves: %ld\n", stats.roomsDone,
                rooms, stats.failures, stats.lostOrReordered);
    std::printf("  move fan-out (send to opponent's push): p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu moves\n",
                percentile(stats.fanoutMs, 0.5), percentile(stats.fanoutMs, 0.99), percentile(stats.fanoutMs, 1.0),
                stats.fanoutMs.size());
    std::printf("  server: %ld requests in %.2f s = %.0f/s; echo: %ld messages in %.2f s = %.0f/s; ratio %.1f %%\n",
                stats.requests, gameSeconds, serverRate, echoCount, echoSeconds, echoRate,
                echoRate > 0 ? 100.0 * serverRate / echoRate : 0.0);
    // The figure above holds every move, those made while the last rooms were still being created, joined
    // and started among them; the split shows what that burst costs.
    std::vector<double> duringSetUp, afterSetUp;
    for (size_t i = 0; i < stats.fanoutMs.size(); ++i)
        (stats.sentAt[i] < stats.lastRoomStarted ? duringSetUp : afterSetUp).push_back(stats.fanoutMs[i]);
    std::printf("  of which sent before the last room started: %zu, p99 %.2f ms, max %.2f ms; after: p99 %.2f ms, "
                "max %.2f ms\n",
                duringSetUp.size(), percentile(duringSetUp, 0.99), percentile(duringSetUp, 1.0),
                percentile(afterSetUp, 0.99), percentile(afterSetUp, 1.0));
    if (toolHas(args, "--trace")) {
        // Sorts indexes and not the times themselves, so each fan-out can still be printed with
        // its send time.
        std::vector<size_t> order(stats.fanoutMs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return stats.fanoutMs[a] > stats.fanoutMs[b]; });
        std::printf("  last room started %.0f ms into the game; slowest moves (sent at, fan-out):",
                    std::chrono::duration<double, std::milli>(stats.lastRoomStarted - stats.gameStarted).count());
        for (size_t i = 0; i < std::min<size_t>(10, order.size()); ++i)
            std::printf(" %.0f:%.0f", std::chrono::duration<double, std::milli>(stats.sentAt[order[i]] - stats.gameStarted).count(),
                        stats.fanoutMs[order[i]]);
        std::printf(" ms\n");
    }
    for (size_t i = 0; i < memoryKb.size(); ++i)
        std::printf("  server %zu peak memory: %.1f MB\n", i, double(memoryKb[i]) / 1024.0);
    if (timedOut) std::printf("  stopped by --timeout %d s\n", timeout);
    // The exit code is 1 if the time ran out, a request failed or a move was lost or out of order,
    // so a script can use the run as a check.
    return timedOut || stats.failures || stats.lostOrReordered ? 1 : 0;
}
