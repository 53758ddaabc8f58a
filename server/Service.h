#pragma once
// The operations of the Brivanta service: accounts, documents, rooms and room states. Runs on one thread,
// the service's loop, so a room's moves are handled one at a time and in order; sockets and TLS run on
// the network threads, and password hashing and mail on a small worker pool, both handing back to it.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "platform/net/Protocol.h"
#include "server/CommitFlusher.h"
#include "server/Config.h"
#include "server/Db.h"
#include "server/Mailer.h"
#include "server/Peer.h"
#include "server/RateLimiter.h"

namespace Server {

class Service {
public:
    // The service borrows the loop and owns the database connection.
    Service(boost::asio::io_context& loop, const Config& config, std::unique_ptr<Db> db);
    ~Service();

    // Starts the turn-timer scan. Call once on the loop.
    void start();
    // Stops timers and waits for the worker pool (blocking): call after the loop has stopped.
    void stop();

    // Decodes and checks one message (already checked for size by the transport). False when it is
    // refused as malformed (not JSON, wrong types, unknown operation), with the error reply to send in
    // `refusal`. Touches no state: any thread.
    static bool parse(const std::string& text, Net::Request& request, std::string& refusal);
    // One valid request from a peer; runs on the loop, in the order the peer sent them.
    void onRequest(const std::shared_ptr<Peer>& peer, Net::Request request);
    // The peer's connection is gone: its room user waits for the recovery allowance.
    void onClosed(const std::shared_ptr<Peer>& peer);
    // A room event from the shared channel (PostgreSQL) or from this instance: "roomId\n{push}".
    void onRoomEvent(const std::string& payload);

    static int64_t now();

private:
    using Handler = void (Service::*)(const std::shared_ptr<Peer>&, const Net::Request&);

    void reply(const std::shared_ptr<Peer>& peer, int64_t id, int code, Net::Object fields = {},
               const std::string& error = {});
    // Sends now, or after the open batch commits (so nothing is acknowledged before it is on disk).
    // `success`: the text is an OK reply, which must not stand if the request's writes are rolled back.
    void queueSend(const std::shared_ptr<Peer>& peer, int64_t id, std::string text, bool success = false);
    // Work from one turn of the loop shares one transaction and one disk flush; replies and room events
    // wait for the commit.
    void beginBatch();
    void endBatch();
    // Runs one piece of work inside the batch, in a savepoint of its own.
    void inBatch(const std::function<void()>& work);
    // Runs work on the pool and then done on the loop (unless the service stopped in between).
    template <typename R>
    void offload(std::function<R()> work, std::function<void(R)> done);
    bool requireUser(const std::shared_ptr<Peer>& peer, const Net::Request& r);
    bool requirePresence(const std::shared_ptr<Peer>& peer, const Net::Request& r);
    void dbError(const std::shared_ptr<Peer>& peer, const Net::Request& r, const std::string& error);

    // Accounts
    void opPing(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRegister(const std::shared_ptr<Peer>&, const Net::Request&);
    void opLogin(const std::shared_ptr<Peer>&, const Net::Request&);
    void opAuth(const std::shared_ptr<Peer>&, const Net::Request&);
    void opLogout(const std::shared_ptr<Peer>&, const Net::Request&);
    void opSetName(const std::shared_ptr<Peer>&, const Net::Request&);
    void opResetRequest(const std::shared_ptr<Peer>&, const Net::Request&);
    void opResetPassword(const std::shared_ptr<Peer>&, const Net::Request&);
    // Documents
    void opDocGet(const std::shared_ptr<Peer>&, const Net::Request&);
    void opDocSave(const std::shared_ptr<Peer>&, const Net::Request&);
    // Rooms
    void opRoomConnect(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomRecover(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomCreate(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomFind(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomInfo(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomJoin(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomSubscribe(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomUnsubscribe(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomLeave(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomDelete(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomLock(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomStart(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomMove(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomUpdate(const std::shared_ptr<Peer>&, const Net::Request&);
    void opRoomHistory(const std::shared_ptr<Peer>&, const Net::Request&);
    void opStateLoad(const std::shared_ptr<Peer>&, const Net::Request&);
    void opStateSave(const std::shared_ptr<Peer>&, const Net::Request&);
    void opStateDeleteOld(const std::shared_ptr<Peer>&, const Net::Request&);

    // Room helpers (RoomOps.cpp)
    struct RoomRow;
    bool loadRoom(const std::string& id, RoomRow& room, std::string& error);
    bool roomInfo(const std::string& id, Net::Object& info, std::string& error);
    int memberState(const std::string& id, const std::string& name, std::string& error); // -1 none, 0 in, 1 gone
    // True when the presence's user is in the room (or, with orLeft, has left a started game in it); else
    // replies (forbidden or a storage error) and returns false.
    bool requireMember(const std::shared_ptr<Peer>& peer, const Net::Request& r, const std::string& roomId,
                       bool orLeft = false);
    // Sends the room's events to the peer's user from now on (a member's join and subscribe).
    void subscribe(const std::shared_ptr<Peer>& peer, const std::string& roomId);
    // Passes the turn from `from`, who must hold it (at move `seq`, unless that is negative), to the next
    // active member, recording the move. Returns kOk, kNotYourTurn (not, or no longer, the sender's turn,
    // or no such started room) or kServerError.
    int passTurn(const std::string& roomId, const std::string& from, int64_t seq, const std::string& move,
                 const char* reason, Net::Object& result, std::string& error);
    int leaveRoom(const std::string& roomId, const std::string& name, std::string& error);
    void emit(const std::string& roomId, const Net::Object& push);
    void deliver(const std::string& roomId, const std::string& text, bool deleted);
    void scanTurnTimeouts();
    void passExpiredTurns();
    void dropPresence(const std::shared_ptr<Presence>& presence);
    // Presence helpers (PresenceOps.cpp)
    // The connection of a room user is gone: keep it for the allowance, then drop it.
    void startDrop(const std::shared_ptr<Presence>& presence);
    // Removes the presence from this instance (subscriptions, timer, its peer) without leaving rooms.
    void forgetPresence(const std::shared_ptr<Presence>& presence);
    // "@kind\nname\nto\nfrom" on the shared channel: claim, handover, takeover of a room user.
    void notifyPresence(const char* kind, const std::string& name, const std::string& to, const std::string& from);
    void onPresenceNotice(const std::string& payload);
    void finishRecovery(const std::string& name, const std::vector<std::string>* handed);

    boost::asio::io_context& loop_;
    Config config_;
    std::unique_ptr<Db> db_;
    Mailer mailer_;
    boost::asio::thread_pool pool_;
    // Cleared by stop() on the loop's thread and read by the pool's threads as their hashes finish.
    std::shared_ptr<std::atomic<bool>> alive_;
    std::map<std::string, Handler> handlers_;
    std::string dummyHash_; // verified against for unknown accounts, so timing tells nothing
    RateLimiter accountFailures_;
    RateLimiter addressAttempts_;
    std::map<std::string, std::shared_ptr<Presence>> presences_;     // by room name, this instance only
    std::map<std::string, std::set<Presence*>> subscribers_;         // room id -> local subscribers
    // A roomRecover of a user dropped from another instance, waiting for that instance's handover.
    struct Pending {
        std::weak_ptr<Peer> peer;
        int64_t requestId = 0;
        std::shared_ptr<Presence> presence;
        std::set<std::string> rooms;
        std::unique_ptr<boost::asio::steady_timer> timer;
    };
    std::map<std::string, Pending> pending_; // by room name
    std::string instanceId_;                 // random, names this process in room_presences
    boost::asio::steady_timer turnTimer_;

    struct Outgoing {
        std::weak_ptr<Peer> peer;
        int64_t id; // 0 for a push
        std::string text;
        bool success = false; // an OK reply
    };
    // Sends, through the flusher when there is one (emptying `messages`).
    void release(std::vector<Outgoing>& messages);
    // The room's local subscribers' copies of a push (or, while their connection is gone, kept for them).
    void addDeliveries(const std::string& roomId, const std::string& text, bool deleted, std::vector<Outgoing>& out);
    std::unique_ptr<Transaction> batch_;
    int batchParts_ = 0;
    uint64_t batchGeneration_ = 0;
    std::chrono::steady_clock::time_point batchStarted_;
    std::vector<Outgoing> outgoing_;
    // Present when commits do not wait for the disk (SQLite): it sends once they are durable.
    std::unique_ptr<CommitFlusher> flusher_;
    std::vector<std::pair<std::string, std::string>> events_; // room id, push text (without a shared channel)
};

} // namespace Server
