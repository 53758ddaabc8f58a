// The room service: rooms with text properties, turn-based games, room events and room states.
#include <boost/asio/post.hpp>

#include <optional>

#include "engine/platform/Log.h"
#include "server/Crypto.h"
#include "server/Service.h"

namespace Server {

using Net::Object;
using Net::Request;
using PeerPtr = std::shared_ptr<Peer>;

namespace {
constexpr size_t kMaxMissedPushes = 1024;
constexpr size_t kMaxFoundRooms = 100;
constexpr int64_t kHistoryPage = 200;

int64_t toInt(const std::optional<std::string>& s) { return s ? std::stoll(*s) : 0; }

// A transaction of its own only when none is open. Inside one (a request's part of the batch) a failed
// statement already rolls all of it back, so for work whose only early returns come before its first
// write or after a failure, a savepoint would add two statements and nothing else.
bool openUnlessNested(Db& db, std::optional<Transaction>& tx) { return db.depth > 0 || tx.emplace(db).ok(); }
} // namespace

struct Service::RoomRow {
    std::string id, name, owner, turnUser;
    int64_t maxUsers = 0, turnTime = 0, users = 0, started = 0, deadline = 0, moveSeq = 0;
};

bool Service::loadRoom(const std::string& id, RoomRow& room, std::string& error) {
    Rows rows;
    if (!db_->exec("SELECT id, name, owner, turn_user, max_users, turn_time, users, started, turn_deadline, move_seq "
                   "FROM rooms WHERE id = ?1",
                   {id}, &rows, error))
        return false;
    if (rows.empty()) {
        error.clear();
        return false;
    }
    const Row& r = rows[0];
    room = RoomRow{r[0].value_or(""), r[1].value_or(""), r[2].value_or(""), r[3].value_or(""),
                   toInt(r[4]),       toInt(r[5]),       toInt(r[6]),       toInt(r[7]),
                   toInt(r[8]),       toInt(r[9])};
    return true;
}

bool Service::activeMembers(const std::string& id, std::vector<std::string>& names, std::string& error) {
    Rows rows;
    names.clear();
    if (!db_->exec("SELECT name FROM room_members WHERE room_id = ?1 AND gone = 0 ORDER BY pos", {id}, &rows, error))
        return false;
    for (auto& row : rows) names.push_back(row[0].value_or(""));
    return true;
}

int Service::memberState(const std::string& id, const std::string& name, std::string& error) {
    Rows rows;
    if (!db_->exec("SELECT gone FROM room_members WHERE room_id = ?1 AND name = ?2", {id, name}, &rows, error))
        return -2;
    return rows.empty() ? -1 : int(toInt(rows[0][0]));
}

bool Service::requireMember(const PeerPtr& peer, const Request& r, const std::string& roomId, bool orLeft) {
    std::string error;
    const int state = memberState(roomId, peer->presence->name, error);
    if (state == -2) {
        dbError(peer, r, error);
        return false;
    }
    if (state == 0 || (orLeft && state == 1)) return true;
    reply(peer, r.id, Net::kForbidden, {}, orLeft ? "not a member" : "join the room first");
    return false;
}

bool Service::roomInfo(const std::string& id, Object& info, std::string& error) {
    RoomRow room;
    if (!loadRoom(id, room, error)) return false;
    Rows rows;
    if (!db_->exec("SELECT name, gone FROM room_members WHERE room_id = ?1 ORDER BY pos", {id}, &rows, error))
        return false;
    Net::List users, gone;
    for (auto& row : rows) (toInt(row[1]) ? gone : users).emplace_back(row[0].value_or(""));
    Rows props;
    if (!db_->exec("SELECT k, v, locked_by FROM room_props WHERE room_id = ?1", {id}, &props, error)) return false;
    Object properties, locks;
    for (auto& p : props) {
        properties[p[0].value_or("")] = p[1].value_or("");
        if (!p[2].value_or("").empty()) locks[p[0].value_or("")] = p[2].value_or("");
    }
    info = Object{{"id", room.id},
                  {"name", room.name},
                  {"owner", room.owner},
                  {"maxUsers", room.maxUsers},
                  {"turnTime", room.turnTime},
                  {"users", users},
                  {"left", gone},
                  {"properties", properties},
                  {"locks", locks},
                  {"started", room.started != 0},
                  {"turn", room.turnUser},
                  {"moveSeq", room.moveSeq}};
    return true;
}

// Room events go through the shared channel when there is one (every instance, this one included, hears
// them), else straight to this instance's subscribers. Either way they leave only after the commit.
void Service::emit(const std::string& roomId, const Object& push) {
    const std::string text = Net::encodeMessage(push);
    std::string error;
    if (db_->sharedChannel()) {
        // Inside the batch, PostgreSQL sends the notice at commit, and not at all on a rollback.
        if (db_->notify(roomId + "\n" + text, error)) return;
        // Inside the batch the failed notice spoils the request's part, which rolls back: nothing to tell.
        Log::print("Room event not shared (%s)%s", error.c_str(), batch_ ? "" : "; delivered here only");
    }
    if (batch_) {
        events_.emplace_back(roomId, text);
        return;
    }
    deliver(roomId, text, Net::stringOr(push, "push") == "roomDeleted");
}

void Service::onRoomEvent(const std::string& payload) {
    if (!payload.empty() && payload[0] == '@') return inBatch([&] { onPresenceNotice(payload); });
    const auto nl = payload.find('\n');
    if (nl == std::string::npos) return;
    const std::string roomId = payload.substr(0, nl);
    const std::string text = payload.substr(nl + 1);
    deliver(roomId, text, text.find("\"push\":\"roomDeleted\"") != std::string::npos);
}

void Service::deliver(const std::string& roomId, const std::string& text, bool deleted) {
    std::vector<Outgoing> pushes;
    addDeliveries(roomId, text, deleted, pushes);
    release(pushes);
}

void Service::addDeliveries(const std::string& roomId, const std::string& text, bool deleted, std::vector<Outgoing>& out) {
    auto it = subscribers_.find(roomId);
    if (it == subscribers_.end()) return;
    for (Presence* p : it->second) {
        if (!p->peer.expired()) {
            out.push_back(Outgoing{p->peer, 0, text});
        } else if (p->missed.size() < kMaxMissedPushes) {
            p->missed.push_back(text);
        }
        if (deleted) p->subscriptions.erase(roomId);
    }
    if (deleted) subscribers_.erase(it);
}

// ---- rooms ----

void Service::opRoomCreate(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Crypto::randomToken().substr(0, 24);
    Transaction tx(*db_);
    std::string error;
    bool ok = tx.ok() && db_->exec("INSERT INTO rooms (id, name, owner, max_users, turn_time, users, started, turn_user, "
                                   "turn_deadline, move_seq, next_pos) VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, '', 0, 0, 0)",
                                   {id, Net::stringOr(r.args, "name"), peer->presence->name,
                                    Net::intOr(r.args, "maxUsers", 2), Net::intOr(r.args, "turnTime", 0)},
                                   nullptr, error);
    for (const auto& [k, v] : *Net::getObject(r.args, "properties")) {
        ok = ok && db_->exec("INSERT INTO room_props (room_id, k, v, locked_by) VALUES (?1, ?2, ?3, '')",
                             {id, k, *v.asString()}, nullptr, error);
    }
    if (!ok || !tx.commit()) return dbError(peer, r, error.empty() ? tx.error() : error);
    Object info;
    if (!roomInfo(id, info, error)) return dbError(peer, r, error);
    reply(peer, r.id, Net::kOk, {{"room", info}});
}

namespace {
// Rooms whose properties hold every wanted pair, in one query: a room matches when it has as many of the
// pairs as were asked for (keys are unique per room). Only the placeholders are built here; every key and
// value is bound.
bool matchingRooms(Db& db, const Object& wanted, std::vector<std::string>& ids, std::string& error) {
    Rows rows;
    ids.clear();
    const std::string limit = " LIMIT " + std::to_string(kMaxFoundRooms);
    bool ok;
    if (wanted.empty()) {
        ok = db.exec("SELECT id FROM rooms ORDER BY id" + limit, {}, &rows, error);
    } else {
        std::string sql = "SELECT room_id FROM room_props WHERE ";
        std::vector<Param> params;
        for (const auto& [k, v] : wanted) {
            if (!params.empty()) sql += " OR ";
            sql += "(k = ?" + std::to_string(params.size() + 1) + " AND v = ?" + std::to_string(params.size() + 2) + ")";
            params.emplace_back(k);
            params.emplace_back(*v.asString());
        }
        sql += " GROUP BY room_id HAVING count(*) = " + std::to_string(wanted.size()) + " ORDER BY room_id" + limit;
        ok = db.exec(sql, params, &rows, error);
    }
    if (!ok) return false;
    for (auto& row : rows) ids.push_back(row[0].value_or(""));
    return true;
}
} // namespace

void Service::opRoomFind(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    std::vector<std::string> ids;
    std::string error;
    if (!matchingRooms(*db_, *Net::getObject(r.args, "properties"), ids, error)) return dbError(peer, r, error);
    reply(peer, r.id, Net::kOk, {{"rooms", Net::Value(ids)}});
}

void Service::opRoomInfo(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    Object info;
    std::string error;
    if (!roomInfo(Net::stringOr(r.args, "room"), info, error))
        return error.empty() ? reply(peer, r.id, Net::kNotFound, {}, "no such room") : dbError(peer, r, error);
    reply(peer, r.id, Net::kOk, {{"room", info}});
}

void Service::opRoomJoin(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string name = peer->presence->name;
    std::vector<std::string> ids;
    std::string error;
    if (!matchingRooms(*db_, *Net::getObject(r.args, "properties"), ids, error)) return dbError(peer, r, error);
    for (const auto& id : ids) {
        Transaction tx(*db_);
        if (!tx.ok()) return dbError(peer, r, tx.error());
        const int state = memberState(id, name, error);
        if (state == -2) return dbError(peer, r, error);
        if (state == 0) { // already in: joining again changes nothing
            tx.commit();
            subscribe(peer, id);
            Object info;
            if (!roomInfo(id, info, error)) return dbError(peer, r, error);
            return reply(peer, r.id, Net::kOk, {{"room", info}});
        }
        // Taking a seat is one conditional update, so a room never holds more than its size.
        Rows seat;
        if (!db_->exec("UPDATE rooms SET users = users + 1, next_pos = next_pos + 1 WHERE id = ?1 AND users < max_users "
                       "RETURNING next_pos",
                       {id}, &seat, error))
            return dbError(peer, r, error);
        if (seat.empty()) continue; // full
        const bool ok = state == 1 ? db_->exec("UPDATE room_members SET gone = 0 WHERE room_id = ?1 AND name = ?2",
                                               {id, name}, nullptr, error)
                                   : db_->exec("INSERT INTO room_members (room_id, name, pos, gone) VALUES (?1, ?2, ?3, 0)",
                                               {id, name, toInt(seat[0][0])}, nullptr, error);
        if (!ok || !tx.commit()) return dbError(peer, r, error.empty() ? tx.error() : error);
        Object info;
        if (!roomInfo(id, info, error)) return dbError(peer, r, error);
        // The joiner hears the room from its join on: an owner that starts the game as soon as it hears
        // the join must not start it before the joiner can hear that, or the first move.
        subscribe(peer, id);
        reply(peer, r.id, Net::kOk, {{"room", info}});
        emit(id, {{"push", "userJoined"}, {"room", id}, {"user", name}});
        return;
    }
    reply(peer, r.id, Net::kNotFound, {}, "no open room with those properties");
}

void Service::subscribe(const PeerPtr& peer, const std::string& roomId) {
    peer->presence->subscriptions.insert(roomId);
    subscribers_[roomId].insert(peer->presence.get());
}

void Service::opRoomSubscribe(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    if (!requireMember(peer, r, id)) return;
    subscribe(peer, id);
    reply(peer, r.id, Net::kOk);
}

void Service::opRoomUnsubscribe(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    peer->presence->subscriptions.erase(id);
    auto it = subscribers_.find(id);
    if (it != subscribers_.end()) {
        it->second.erase(peer->presence.get());
        if (it->second.empty()) subscribers_.erase(it);
    }
    reply(peer, r.id, Net::kOk);
}

// A player leaving a started game stays listed (as left) so the game knows who played; before the start
// the seat is freed. A leaving player who held the turn passes it on.
int Service::leaveRoom(const std::string& roomId, const std::string& name, std::string& error) {
    RoomRow room;
    if (!loadRoom(roomId, room, error)) return error.empty() ? Net::kNotFound : Net::kServerError;
    Transaction tx(*db_);
    if (!tx.ok()) return Net::kServerError;
    Rows changed;
    const bool ok = room.started ? db_->exec("UPDATE room_members SET gone = 1 WHERE room_id = ?1 AND name = ?2 AND "
                                             "gone = 0 RETURNING name",
                                             {roomId, name}, &changed, error)
                                 : db_->exec("DELETE FROM room_members WHERE room_id = ?1 AND name = ?2 AND gone = 0 "
                                             "RETURNING name",
                                             {roomId, name}, &changed, error);
    if (!ok) return Net::kServerError;
    if (changed.empty()) return Net::kForbidden;
    if (!db_->exec("UPDATE rooms SET users = users - 1 WHERE id = ?1", {roomId}, nullptr, error) || !tx.commit())
        return Net::kServerError;
    emit(roomId, {{"push", "userLeft"}, {"room", roomId}, {"user", name}});
    if (room.started && room.turnUser == name) {
        Object result;
        passTurn(roomId, name, room.moveSeq, room.turnTime, "", "left", result, error);
    }
    return Net::kOk;
}

void Service::opRoomLeave(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    peer->presence->subscriptions.erase(id);
    if (auto it = subscribers_.find(id); it != subscribers_.end()) it->second.erase(peer->presence.get());
    std::string error;
    const int code = leaveRoom(id, peer->presence->name, error);
    if (code == Net::kServerError) return dbError(peer, r, error);
    reply(peer, r.id, code, {}, code == Net::kOk ? "" : "not in that room");
}

void Service::opRoomDelete(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    RoomRow room;
    std::string error;
    if (!loadRoom(id, room, error))
        return error.empty() ? reply(peer, r.id, Net::kNotFound, {}, "no such room") : dbError(peer, r, error);
    if (room.owner != peer->presence->name) return reply(peer, r.id, Net::kForbidden, {}, "only the owner deletes");
    Transaction tx(*db_);
    bool ok = tx.ok();
    for (const char* sql : {"DELETE FROM room_props WHERE room_id = ?1", "DELETE FROM room_members WHERE room_id = ?1",
                            "DELETE FROM room_moves WHERE room_id = ?1", "DELETE FROM rooms WHERE id = ?1"})
        ok = ok && db_->exec(sql, {id}, nullptr, error);
    if (!ok || !tx.commit()) return dbError(peer, r, error.empty() ? tx.error() : error);
    reply(peer, r.id, Net::kOk);
    emit(id, {{"push", "roomDeleted"}, {"room", id}});
}

void Service::opRoomLock(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    const std::string name = peer->presence->name;
    std::string error;
    Transaction tx(*db_);
    if (!tx.ok()) return dbError(peer, r, tx.error());
    if (!requireMember(peer, r, id)) return;
    const Object& props = *Net::getObject(r.args, "properties");
    for (const auto& [k, v] : props) {
        Rows rows;
        if (!db_->exec("SELECT locked_by FROM room_props WHERE room_id = ?1 AND k = ?2", {id, k}, &rows, error))
            return dbError(peer, r, error);
        if (!rows.empty() && !rows[0][0].value_or("").empty() && rows[0][0].value_or("") != name)
            return reply(peer, r.id, Net::kConflict, {}, "property locked by another user");
        if (!db_->exec("INSERT INTO room_props (room_id, k, v, locked_by) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (room_id, "
                       "k) DO UPDATE SET v = excluded.v, locked_by = excluded.locked_by",
                       {id, k, *v.asString(), name}, nullptr, error))
            return dbError(peer, r, error);
    }
    Rows count;
    if (!db_->exec("SELECT count(*) FROM room_props WHERE room_id = ?1", {id}, &count, error))
        return dbError(peer, r, error);
    if (toInt(count[0][0]) > int64_t(Net::kMaxProperties))
        return reply(peer, r.id, Net::kTooLarge, {}, "too many properties");
    if (!tx.commit()) return dbError(peer, r, tx.error());
    reply(peer, r.id, Net::kOk);
    emit(id, {{"push", "propertiesChanged"}, {"room", id}, {"properties", props}, {"sender", name}});
}

void Service::opRoomStart(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    RoomRow room;
    std::string error;
    if (!loadRoom(id, room, error))
        return error.empty() ? reply(peer, r.id, Net::kNotFound, {}, "no such room") : dbError(peer, r, error);
    if (room.owner != peer->presence->name) return reply(peer, r.id, Net::kForbidden, {}, "only the owner starts");
    std::vector<std::string> members;
    if (!activeMembers(id, members, error)) return dbError(peer, r, error);
    if (members.empty()) return reply(peer, r.id, Net::kConflict, {}, "nobody in the room");
    Rows rows;
    const int64_t deadline = room.turnTime > 0 ? now() + room.turnTime : 0;
    if (!db_->exec("UPDATE rooms SET started = 1, turn_user = ?1, turn_deadline = ?2 WHERE id = ?3 AND started = 0 "
                   "RETURNING id",
                   {members[0], deadline, id}, &rows, error))
        return dbError(peer, r, error);
    if (rows.empty()) return reply(peer, r.id, Net::kConflict, {}, "already started");
    reply(peer, r.id, Net::kOk, {{"turn", members[0]}});
    emit(id, {{"push", "gameStarted"}, {"room", id}, {"sender", room.owner}, {"turn", members[0]},
              {"users", Net::Value(members)}});
}

int Service::passTurn(const std::string& roomId, const std::string& from, int64_t seq, int64_t turnTime,
                      const std::string& move, const char* reason, Object& result, std::string& error) {
    std::vector<std::string> members;
    Rows order;
    if (!db_->exec("SELECT name, gone FROM room_members WHERE room_id = ?1 ORDER BY pos", {roomId}, &order, error))
        return Net::kServerError;
    // The next active member after the sender, round the table; the sender again when alone.
    std::string next = from;
    size_t at = order.size();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i][0].value_or("") == from) at = i;
    for (size_t step = 1; step <= order.size(); ++step) {
        const auto& row = order[(at + step) % order.size()];
        if (at < order.size() && toInt(row[1]) == 0) {
            next = row[0].value_or("");
            break;
        }
    }
    // (The update below writes nothing when it matches nothing.)
    std::optional<Transaction> tx;
    if (!openUnlessNested(*db_, tx)) return Net::kServerError;
    const int64_t deadline = turnTime > 0 ? now() + turnTime : 0;
    // The turn passes only from who holds it at this move; a backend that counts changed rows is asked
    // that way, which spares SQLite the table it builds for RETURNING.
    static const std::string pass = "UPDATE rooms SET turn_user = ?1, turn_deadline = ?2, move_seq = move_seq + 1 "
                                    "WHERE id = ?3 AND started = 1 AND turn_user = ?4 AND move_seq = ?5";
    static const std::string passReturning = pass + " RETURNING move_seq";
    const bool counts = db_->changes() >= 0;
    Rows updated;
    if (!db_->exec(counts ? pass : passReturning, {next, deadline, roomId, from, seq}, counts ? nullptr : &updated,
                   error))
        return Net::kServerError;
    if (counts ? db_->changes() != 1 : updated.empty()) return Net::kNotYourTurn;
    const int64_t newSeq = seq + 1;
    if (!db_->exec("INSERT INTO room_moves (room_id, seq, sender, move, next) VALUES (?1, ?2, ?3, ?4, ?5)",
                   {roomId, newSeq, from, move, next}, nullptr, error) ||
        (tx && !tx->commit()))
        return Net::kServerError;
    result = {{"seq", newSeq}, {"next", next}};
    Object push{{"push", "moveCompleted"}, {"room", roomId}, {"sender", from}, {"move", move},
                {"next", next},         {"seq", newSeq}};
    if (reason) push["reason"] = reason;
    emit(roomId, push);
    return Net::kOk;
}

void Service::opRoomMove(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    RoomRow room;
    std::string error;
    if (!loadRoom(id, room, error))
        return error.empty() ? reply(peer, r.id, Net::kNotFound, {}, "no such room") : dbError(peer, r, error);
    if (!room.started) return reply(peer, r.id, Net::kConflict, {}, "the game has not started");
    if (room.turnUser != peer->presence->name) return reply(peer, r.id, Net::kNotYourTurn, {}, "not your turn");
    Object result;
    const int code = passTurn(id, room.turnUser, room.moveSeq, room.turnTime, Net::stringOr(r.args, "move"), nullptr,
                              result, error);
    if (code == Net::kServerError) return dbError(peer, r, error);
    reply(peer, r.id, code, result, code == Net::kOk ? "" : "not your turn");
}

void Service::opRoomUpdate(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    if (!requireMember(peer, r, id)) return;
    reply(peer, r.id, Net::kOk);
    emit(id, {{"push", "update"}, {"room", id}, {"sender", peer->presence->name}, {"data", Net::stringOr(r.args, "data")}});
}

void Service::opRoomHistory(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string id = Net::stringOr(r.args, "room");
    if (!requireMember(peer, r, id, /*orLeft=*/true)) return;
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT seq, sender, move, next FROM room_moves WHERE room_id = ?1 AND seq > ?2 ORDER BY seq LIMIT " +
                       std::to_string(kHistoryPage),
                   {id, Net::intOr(r.args, "after", 0)}, &rows, error))
        return dbError(peer, r, error);
    Net::List moves;
    for (auto& row : rows)
        moves.emplace_back(Object{{"seq", toInt(row[0])},
                                  {"sender", row[1].value_or("")},
                                  {"move", row[2].value_or("")},
                                  {"next", row[3].value_or("")}});
    reply(peer, r.id, Net::kOk, {{"moves", moves}});
}

void Service::scanTurnTimeouts() {
    inBatch([this] { passExpiredTurns(); });
    accountFailures_.prune(now());
    addressAttempts_.prune(now());
    turnTimer_.expires_after(std::chrono::seconds(1));
    turnTimer_.async_wait([this, alive = alive_](const boost::system::error_code& ec) {
        if (!ec && *alive) scanTurnTimeouts();
    });
}

void Service::passExpiredTurns() {
    Rows rows;
    std::string error;
    if (db_->exec("SELECT id, turn_user, move_seq, turn_time FROM rooms WHERE started = 1 AND turn_deadline > 0 AND "
                  "turn_deadline <= ?1 LIMIT 100",
                  {now()}, &rows, error)) {
        for (auto& row : rows) {
            Object result;
            // Another instance may pass the same turn first; the conditional update lets only one win.
            passTurn(row[0].value_or(""), row[1].value_or(""), toInt(row[2]), toInt(row[3]), "", "timeout", result,
                     error);
        }
    }
}

// ---- room states ----

void Service::opStateSave(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string stateId = Net::stringOr(r.args, "stateId");
    const std::string name = peer->presence->name;
    Rows rooms;
    std::string error;
    // Only an active member of the room whose "stateId" this is may save its state.
    if (!db_->exec("SELECT m.room_id FROM room_props p JOIN room_members m ON m.room_id = p.room_id WHERE p.k = "
                   "'stateId' AND p.v = ?1 AND m.name = ?2 AND m.gone = 0",
                   {stateId, name}, &rooms, error))
        return dbError(peer, r, error);
    if (rooms.empty()) return reply(peer, r.id, Net::kForbidden, {}, "not a member of that game");
    std::optional<Transaction> tx;
    bool ok = openUnlessNested(*db_, tx) &&
              db_->exec("INSERT INTO room_states (state_id, body, updated) VALUES (?1, ?2, ?3) ON CONFLICT "
                        "(state_id) DO UPDATE SET body = excluded.body, updated = excluded.updated",
                        {stateId, Net::stringOr(r.args, "state"), now()}, nullptr, error);
    std::vector<std::string> members;
    ok = ok && activeMembers(rooms[0][0].value_or(""), members, error);
    for (const auto& m : members)
        ok = ok && db_->exec("INSERT INTO room_state_members (state_id, name) VALUES (?1, ?2) ON CONFLICT (state_id, "
                             "name) DO NOTHING",
                             {stateId, m}, nullptr, error);
    if (!ok || (tx && !tx->commit())) return dbError(peer, r, error.empty() && tx ? tx->error() : error);
    reply(peer, r.id, Net::kOk);
}

void Service::opStateLoad(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string stateId = Net::stringOr(r.args, "stateId");
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT s.body FROM room_states s JOIN room_state_members m ON m.state_id = s.state_id WHERE "
                   "s.state_id = ?1 AND m.name = ?2",
                   {stateId, peer->presence->name}, &rows, error))
        return dbError(peer, r, error);
    if (rows.empty()) {
        Rows any;
        if (!db_->exec("SELECT 1 FROM room_states WHERE state_id = ?1", {stateId}, &any, error))
            return dbError(peer, r, error);
        return any.empty() ? reply(peer, r.id, Net::kNotFound, {}, "no saved state")
                           : reply(peer, r.id, Net::kForbidden, {}, "not a member of that game");
    }
    reply(peer, r.id, Net::kOk, {{"state", rows[0][0].value_or("")}});
}

void Service::opStateDeleteOld(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string user = Net::stringOr(r.args, "user");
    if (user != peer->presence->name) return reply(peer, r.id, Net::kForbidden, {}, "only your own games");
    // A game is old once no room carries its "stateId" any more.
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT m.state_id FROM room_state_members m WHERE m.name = ?1 AND NOT EXISTS (SELECT 1 FROM "
                   "room_props p WHERE p.k = 'stateId' AND p.v = m.state_id)",
                   {user}, &rows, error))
        return dbError(peer, r, error);
    Transaction tx(*db_);
    bool ok = tx.ok();
    for (auto& row : rows) {
        const std::string id = row[0].value_or("");
        ok = ok && db_->exec("DELETE FROM room_states WHERE state_id = ?1", {id}, nullptr, error) &&
             db_->exec("DELETE FROM room_state_members WHERE state_id = ?1", {id}, nullptr, error);
    }
    if (!ok || !tx.commit()) return dbError(peer, r, error.empty() ? tx.error() : error);
    reply(peer, r.id, Net::kOk, {{"deleted", int64_t(rows.size())}});
}

} // namespace Server
