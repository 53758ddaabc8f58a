// The room service: rooms with text properties, turn-based games, room events and room states.
#include <boost/asio/post.hpp>

#include <algorithm>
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
constexpr int64_t kAnyMove = -1; // passTurn: at whatever move the room is

int64_t toInt(const std::optional<std::string>& s) { return s ? std::stoll(*s) : 0; }

// The reads a request needs go out together where it can (Db::execAll): on PostgreSQL every separate
// statement is a round trip that the service's one thread waits for.
constexpr const char* kRoomRead = "SELECT id, name, owner, turn_user, max_users, turn_time, users, started, "
                                  "turn_deadline, move_seq FROM rooms WHERE id = ?1";
constexpr const char* kMembersRead = "SELECT name, gone FROM room_members WHERE room_id = ?1 ORDER BY pos";
// An active member's room carrying this "stateId" (?1) for that member's name (?2).
constexpr const char* kStateRoomOf = "SELECT m.room_id FROM room_props p JOIN room_members m ON m.room_id = p.room_id "
                                     "WHERE p.k = 'stateId' AND p.v = ?1 AND m.name = ?2 AND m.gone = 0";
constexpr const char* kActiveMembersRead = "SELECT name FROM room_members WHERE room_id = ?1 AND gone = 0 ORDER BY "
                                          "pos";
constexpr const char* kPropsRead = "SELECT k, v, locked_by FROM room_props WHERE room_id = ?1";

// The reads a room's information is made of, added to a group so that they go along with other work.
void addInfoReads(const std::string& id, std::vector<Statement>& group) {
    group.push_back({kRoomRead, {id}});
    group.push_back({kMembersRead, {id}});
    group.push_back({kPropsRead, {id}});
}

// The room's information from the reads added at `first`; false when the room is not there.
bool infoFrom(const std::vector<Statement>& group, size_t first, Object& info) {
    if (group.size() < first + 3 || group[first].rows.empty()) return false;
    const Row& room = group[first].rows[0];
    Net::List users, gone;
    for (auto& row : group[first + 1].rows) (toInt(row[1]) ? gone : users).emplace_back(row[0].value_or(""));
    Object properties, locks;
    for (auto& p : group[first + 2].rows) {
        properties[p[0].value_or("")] = p[1].value_or("");
        if (!p[2].value_or("").empty()) locks[p[0].value_or("")] = p[2].value_or("");
    }
    info = Object{{"id", room[0].value_or("")},
                  {"name", room[1].value_or("")},
                  {"owner", room[2].value_or("")},
                  {"maxUsers", toInt(room[4])},
                  {"turnTime", toInt(room[5])},
                  {"users", users},
                  {"left", gone},
                  {"properties", properties},
                  {"locks", locks},
                  {"started", toInt(room[7]) != 0},
                  {"turn", room[3].value_or("")},
                  {"moveSeq", toInt(room[9])}};
    return true;
}
// A transaction of its own only when none is open. Inside one (a request's part of the batch) a failed
// statement already rolls all of it back, so for work whose only early returns come before its first
// write or after a failure, a savepoint would add two statements and nothing else.
bool openUnlessNested(Db& db, std::optional<Transaction>& tx) { return db.depth > 0 || tx.emplace(db).ok(); }
} // namespace

struct Service::RoomRow {
    std::string id, name, owner, turnUser;
    int64_t maxUsers = 0, turnTime = 0, users = 0, started = 0, deadline = 0, moveSeq = 0;

    // The room from the rows of kRoomRead; false when there is none.
    static bool from(const Rows& rows, RoomRow& room) {
        if (rows.empty()) return false;
        const Row& r = rows[0];
        room = RoomRow{r[0].value_or(""), r[1].value_or(""), r[2].value_or(""), r[3].value_or(""),
                       toInt(r[4]),       toInt(r[5]),       toInt(r[6]),       toInt(r[7]),
                       toInt(r[8]),       toInt(r[9])};
        return true;
    }
};

bool Service::loadRoom(const std::string& id, RoomRow& room, std::string& error) {
    Rows rows;
    if (!db_->exec(kRoomRead, {id}, &rows, error)) return false;
    error.clear();
    return RoomRow::from(rows, room);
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
    std::vector<Statement> reads;
    addInfoReads(id, reads);
    if (!db_->execAll(reads, error)) return false;
    error.clear();
    return infoFrom(reads, 0, info);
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
    // The room, its properties and the reads of its information in one group.
    std::vector<Statement> group;
    group.push_back({"INSERT INTO rooms (id, name, owner, max_users, turn_time, users, started, turn_user, turn_deadline, "
                     "move_seq, next_pos) VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, '', 0, 0, 0)",
                     {id, Net::stringOr(r.args, "name"), peer->presence->name, Net::intOr(r.args, "maxUsers", 2),
                      Net::intOr(r.args, "turnTime", 0)}});
    for (const auto& [k, v] : *Net::getObject(r.args, "properties"))
        group.push_back({"INSERT INTO room_props (room_id, k, v, locked_by) VALUES (?1, ?2, ?3, '')", {id, k, *v.asString()}});
    const size_t infoAt = group.size();
    addInfoReads(id, group);
    Transaction tx(*db_);
    std::string error;
    Object info;
    if (!tx.ok() || !db_->execAll(group, error)) return dbError(peer, r, error.empty() ? tx.error() : error);
    if (!infoFrom(group, infoAt, info)) return dbError(peer, r, "the new room is not there");
    if (!tx.commit()) return dbError(peer, r, tx.error());
    reply(peer, r.id, Net::kOk, {{"room", info}});
}

namespace {
// Rooms whose properties hold every wanted pair, in one query that starts from one pair's rooms and checks
// the others room by room (keys are unique per room). It starts from the pair with the longest value,
// which in practice is the rarest (an id rather than a flag such as "started" = "0"): a plan made once for
// the statement cannot know, and a scan of every waiting room for each join costs the most of a room's
// set-up. Only the placeholders are built here; every key and value is bound.
bool matchingRooms(Db& db, const Object& wanted, std::vector<std::string>& ids, std::string& error) {
    Rows rows;
    ids.clear();
    const std::string limit = " LIMIT " + std::to_string(kMaxFoundRooms);
    bool ok;
    if (wanted.empty()) {
        ok = db.exec("SELECT id FROM rooms ORDER BY id" + limit, {}, &rows, error);
    } else {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [k, v] : wanted) pairs.emplace_back(k, *v.asString());
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
        std::string sql = "SELECT p.room_id FROM room_props p WHERE p.k = ?1 AND p.v = ?2";
        std::vector<Param> params{pairs[0].first, pairs[0].second};
        for (size_t i = 1; i < pairs.size(); ++i) {
            sql += " AND (SELECT o.v FROM room_props o WHERE o.room_id = p.room_id AND o.k = ?" +
                   std::to_string(params.size() + 1) + ") = ?" + std::to_string(params.size() + 2);
            params.emplace_back(pairs[i].first);
            params.emplace_back(pairs[i].second);
        }
        sql += " ORDER BY p.room_id" + limit;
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
        // One group: is the user in already; a seat, taken in one conditional update so that a room never
        // holds more than its size (and not by a user who is in); the member row (a player who had left
        // keeps their place); the room's information. A full room's savepoint takes the member row back.
        std::vector<Statement> group;
        group.push_back({"SELECT gone FROM room_members WHERE room_id = ?1 AND name = ?2", {id, name}});
        group.push_back({"UPDATE rooms SET users = users + 1, next_pos = next_pos + 1 WHERE id = ?1 AND users < max_users "
                         "AND NOT EXISTS (SELECT 1 FROM room_members WHERE room_id = ?1 AND name = ?2 AND gone = 0) "
                         "RETURNING next_pos",
                         {id, name}});
        group.push_back({"INSERT INTO room_members (room_id, name, pos, gone) SELECT CAST(?1 AS TEXT), CAST(?2 AS TEXT), "
                         "next_pos, 0 FROM rooms WHERE id = ?1 ON CONFLICT (room_id, name) DO UPDATE SET gone = 0",
                         {id, name}});
        const size_t infoAt = group.size();
        addInfoReads(id, group);
        if (!db_->execAll(group, error)) return dbError(peer, r, error);
        // Already in: joining again changes nothing.
        const bool already = !group[0].rows.empty() && toInt(group[0].rows[0][0]) == 0;
        if (!already && group[1].rows.empty()) continue; // full
        Object info;
        if (!infoFrom(group, infoAt, info)) return dbError(peer, r, "the room is not there");
        if (!tx.commit()) return dbError(peer, r, tx.error());
        // The joiner hears the room from its join on: an owner that starts the game as soon as it hears
        // the join must not start it before the joiner can hear that, or the first move.
        subscribe(peer, id);
        reply(peer, r.id, Net::kOk, {{"room", info}});
        if (!already) emit(id, {{"push", "userJoined"}, {"room", id}, {"user", name}});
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
        passTurn(roomId, name, room.moveSeq, "", "left", result, error);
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
    std::vector<Statement> group;
    for (const char* sql : {"DELETE FROM room_props WHERE room_id = ?1", "DELETE FROM room_members WHERE room_id = ?1",
                            "DELETE FROM room_moves WHERE room_id = ?1", "DELETE FROM rooms WHERE id = ?1"})
        group.push_back({sql, {id}});
    if (!tx.ok() || !db_->execAll(group, error) || !tx.commit())
        return dbError(peer, r, error.empty() ? tx.error() : error);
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
    const std::string name = peer->presence->name;
    // One group: the room as it was, the start itself (one conditional update: by the owner, once, with
    // someone in the room, the first active member on turn), and who plays.
    std::vector<Statement> group;
    group.push_back({kRoomRead, {id}});
    group.push_back({"UPDATE rooms SET started = 1, turn_user = (SELECT name FROM room_members WHERE room_id = ?1 AND "
                     "gone = 0 ORDER BY pos LIMIT 1), turn_deadline = CASE WHEN turn_time > 0 THEN ?2 + turn_time ELSE 0 "
                     "END WHERE id = ?1 AND started = 0 AND owner = ?3 AND EXISTS (SELECT 1 FROM room_members WHERE "
                     "room_id = ?1 AND gone = 0) RETURNING turn_user",
                     {id, now(), name}});
    group.push_back({kActiveMembersRead, {id}});
    std::string error;
    if (!db_->execAll(group, error)) return dbError(peer, r, error);
    RoomRow room;
    if (!RoomRow::from(group[0].rows, room)) return reply(peer, r.id, Net::kNotFound, {}, "no such room");
    if (room.owner != name) return reply(peer, r.id, Net::kForbidden, {}, "only the owner starts");
    std::vector<std::string> members;
    for (auto& row : group[2].rows) members.push_back(row[0].value_or(""));
    if (group[1].rows.empty())
        return reply(peer, r.id, Net::kConflict, {}, members.empty() ? "nobody in the room" : "already started");
    const std::string turn = group[1].rows[0][0].value_or("");
    reply(peer, r.id, Net::kOk, {{"turn", turn}});
    emit(id, {{"push", "gameStarted"}, {"room", id}, {"sender", room.owner}, {"turn", turn},
              {"users", Net::Value(members)}});
}

int Service::passTurn(const std::string& roomId, const std::string& from, int64_t seq, const std::string& move,
                      const char* reason, Object& result, std::string& error) {
    std::optional<Transaction> tx;
    if (!openUnlessNested(*db_, tx)) return Net::kServerError;
    // The turn passes in one conditional update, so of two racing passes (a move and a time-out on another
    // instance) only one wins. It goes to the next active member after the sender in seat order, round the
    // table, and to the sender again when alone (or when the sender is not seated at all). The move's record
    // goes in the same group and is written only when the update won: the room's last move then has none.
    std::vector<Statement> group;
    group.push_back(
        {"UPDATE rooms SET move_seq = move_seq + 1, turn_deadline = CASE WHEN turn_time > 0 THEN ?3 + turn_time ELSE 0 "
         "END, turn_user = COALESCE((SELECT m.name FROM room_members m WHERE m.room_id = ?1 AND m.gone = 0 AND m.pos > "
         "(SELECT s.pos FROM room_members s WHERE s.room_id = ?1 AND s.name = ?2) ORDER BY m.pos LIMIT 1), (SELECT "
         "m.name FROM room_members m WHERE m.room_id = ?1 AND m.gone = 0 AND EXISTS (SELECT 1 FROM room_members s WHERE "
         "s.room_id = ?1 AND s.name = ?2) ORDER BY m.pos LIMIT 1), ?2) WHERE id = ?1 AND started = 1 AND turn_user = ?2 "
         "AND (CAST(?4 AS BIGINT) < 0 OR move_seq = ?4) RETURNING move_seq, turn_user",
         {roomId, from, now(), seq}});
    group.push_back({"INSERT INTO room_moves (room_id, seq, sender, move, next) SELECT id, move_seq, CAST(?2 AS TEXT), "
                     "CAST(?3 AS TEXT), turn_user FROM rooms WHERE id = ?1 AND move_seq > 0 AND NOT EXISTS (SELECT 1 "
                     "FROM room_moves WHERE room_id = ?1 AND seq = rooms.move_seq)",
                     {roomId, from, move}});
    if (!db_->execAll(group, error)) return Net::kServerError;
    if (group[0].rows.empty()) return Net::kNotYourTurn;
    const int64_t newSeq = toInt(group[0].rows[0][0]);
    const std::string next = group[0].rows[0][1].value_or("");
    if (tx && !tx->commit()) return Net::kServerError;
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
    // The move is tried first (one round trip when it is the sender's turn); a refusal then says why.
    Object result;
    std::string error;
    const int code = passTurn(id, peer->presence->name, kAnyMove, Net::stringOr(r.args, "move"), nullptr, result, error);
    if (code == Net::kServerError) return dbError(peer, r, error);
    if (code == Net::kOk) return reply(peer, r.id, Net::kOk, result);
    RoomRow room;
    if (!loadRoom(id, room, error))
        return error.empty() ? reply(peer, r.id, Net::kNotFound, {}, "no such room") : dbError(peer, r, error);
    if (!room.started) return reply(peer, r.id, Net::kConflict, {}, "the game has not started");
    reply(peer, r.id, Net::kNotYourTurn, {}, "not your turn");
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
    if (db_->exec("SELECT id, turn_user, move_seq FROM rooms WHERE started = 1 AND turn_deadline > 0 AND "
                  "turn_deadline <= ?1 LIMIT 100",
                  {now()}, &rows, error)) {
        for (auto& row : rows) {
            Object result;
            // Another instance may pass the same turn first; the conditional update lets only one win.
            passTurn(row[0].value_or(""), row[1].value_or(""), toInt(row[2]), "", "timeout", result, error);
        }
    }
}

// ---- room states ----

void Service::opStateSave(const PeerPtr& peer, const Request& r) {
    if (!requirePresence(peer, r)) return;
    const std::string stateId = Net::stringOr(r.args, "stateId");
    // Only an active member of the room whose "stateId" this is may save its state. The check is part of
    // both writes (one group): the state, then its readers, the room's active members.
    std::optional<Transaction> tx;
    std::vector<Statement> group;
    group.push_back({std::string("INSERT INTO room_states (state_id, body, updated) SELECT CAST(?1 AS TEXT), CAST(?3 AS "
                                 "TEXT), CAST(?4 AS BIGINT) WHERE EXISTS (") +
                         kStateRoomOf +
                         ") ON CONFLICT (state_id) DO UPDATE SET body = excluded.body, updated = excluded.updated "
                         "RETURNING state_id",
                     {stateId, peer->presence->name, Net::stringOr(r.args, "state"), now()}});
    group.push_back({std::string("INSERT INTO room_state_members (state_id, name) SELECT CAST(?1 AS TEXT), o.name FROM "
                                 "room_members o WHERE o.room_id = (") +
                         kStateRoomOf + " LIMIT 1) AND o.gone = 0 ON CONFLICT (state_id, name) DO NOTHING",
                     {stateId, peer->presence->name}});
    std::string error;
    if (!openUnlessNested(*db_, tx) || !db_->execAll(group, error))
        return dbError(peer, r, error.empty() && tx ? tx->error() : error);
    if (group[0].rows.empty()) return reply(peer, r.id, Net::kForbidden, {}, "not a member of that game");
    if (tx && !tx->commit()) return dbError(peer, r, tx->error());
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
