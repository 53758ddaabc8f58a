// Room users: connecting under a room name, the recovery allowance after a dropped connection, and (on a
// shared PostgreSQL) recovering on another instance than the one the connection dropped from.
//
// Across instances: the table room_presences says which instance holds each room user. A user that comes
// back elsewhere claims the row and announces the claim on the shared channel. Every instance hears the
// channel's notices in the same order, so the claim is a clean cut: the old instance keeps every push
// before it and hands them over through room_handover, the new one keeps every push after it, and the
// client gets both, in order, each once.
#include <boost/asio/post.hpp>

#include <sstream>

#include "engine/platform/Log.h"
#include "server/Crypto.h"
#include "server/Service.h"

namespace Server {

using Net::Object;
using Net::Request;
using PeerPtr = std::shared_ptr<Peer>;

namespace {
// How long an instance waits for the pushes a dropped user missed elsewhere before giving up.
constexpr auto kHandoverWait = std::chrono::seconds(5);

std::string joinLines(const std::set<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : "\n") + i;
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}
} // namespace

void Service::opRoomConnect(const PeerPtr& peer, const Request& r) {
    if (!requireUser(peer, r)) return;
    const std::string name = Net::stringOr(r.args, "name");
    Rows rows;
    std::string error;
    // A room name belongs to the first account that used it, so nobody can play under another's name.
    if (!db_->exec("INSERT INTO room_names (name, user_id) VALUES (?1, ?2) ON CONFLICT (name) DO NOTHING",
                   {name, peer->userId}, nullptr, error) ||
        !db_->exec("SELECT user_id FROM room_names WHERE name = ?1", {name}, &rows, error))
        return dbError(peer, r, error);
    if (rows.empty() || rows[0][0].value_or("") != peer->userId)
        return reply(peer, r.id, Net::kNameTaken, {}, "room name used by another account");
    if (peer->presence && peer->presence->name != name) {
        return reply(peer, r.id, Net::kConflict, {}, "already connected under another name");
    }
    const std::string recovery = Crypto::randomToken();
    const std::string recoveryHash = Crypto::tokenHash(recovery);
    if (db_->sharedChannel()) {
        // This instance holds the user from now on; one that held it before forgets it (without leaving
        // its rooms: the user is back).
        Rows held;
        if (!db_->exec("SELECT instance FROM room_presences WHERE name = ?1", {name}, &held, error) ||
            !db_->exec("INSERT INTO room_presences (name, user_id, instance, recovery_hash, dropped, subscriptions) "
                       "VALUES (?1, ?2, ?3, ?4, 0, '') ON CONFLICT (name) DO UPDATE SET user_id = excluded.user_id, "
                       "instance = excluded.instance, recovery_hash = excluded.recovery_hash, dropped = 0, "
                       "subscriptions = ''",
                       {name, peer->userId, instanceId_, recoveryHash}, nullptr, error))
            return dbError(peer, r, error);
        if (!held.empty() && held[0][0].value_or("") != instanceId_)
            notifyPresence("takeover", name, instanceId_, held[0][0].value_or(""));
    }
    auto& presence = presences_[name];
    if (!presence) {
        presence = std::make_shared<Presence>();
        presence->name = name;
        presence->userId = peer->userId;
    }
    if (auto old = presence->peer.lock(); old && old != peer) old->presence.reset();
    if (presence->dropTimer) presence->dropTimer->cancel();
    presence->dropTimer.reset();
    presence->peer = peer;
    presence->missed.clear();
    presence->recoveryHash = recoveryHash;
    peer->presence = presence;
    reply(peer, r.id, Net::kOk, {{"user", name}, {"recovery", recovery}, {"allowance", config_.recoverySeconds}});
}

void Service::opRoomRecover(const PeerPtr& peer, const Request& r) {
    if (!requireUser(peer, r)) return;
    const std::string name = Net::stringOr(r.args, "name");
    const std::string hash = Crypto::tokenHash(Net::stringOr(r.args, "recovery"));
    auto it = presences_.find(name);
    if (it != presences_.end() && it->second->userId == peer->userId && it->second->dropTimer &&
        Crypto::equalConstantTime(it->second->recoveryHash, hash)) {
        auto presence = it->second;
        std::string error;
        if (db_->sharedChannel() &&
            !db_->exec("UPDATE room_presences SET dropped = 0 WHERE name = ?1 AND instance = ?2", {name, instanceId_},
                       nullptr, error))
            return dbError(peer, r, error);
        presence->dropTimer->cancel();
        presence->dropTimer.reset();
        presence->peer = peer;
        peer->presence = presence;
        reply(peer, r.id, Net::kRecovered, {{"user", presence->name}, {"missed", int64_t(presence->missed.size())}});
        for (auto& text : presence->missed) queueSend(peer, 0, std::move(text));
        presence->missed.clear();
        return;
    }
    if (!db_->sharedChannel() || it != presences_.end() || pending_.count(name))
        return reply(peer, r.id, Net::kNotFound, {}, "nothing to recover: connect again");

    // Dropped from another instance within the allowance: claim it. The reply waits for the handover.
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT instance, subscriptions FROM room_presences WHERE name = ?1 AND user_id = ?2 AND "
                   "recovery_hash = ?3 AND dropped > 0 AND dropped >= ?4 AND instance <> ?5 FOR UPDATE",
                   {name, peer->userId, hash, now() - config_.recoverySeconds, instanceId_}, &rows, error))
        return dbError(peer, r, error);
    if (rows.empty()) return reply(peer, r.id, Net::kNotFound, {}, "nothing to recover: connect again");
    if (!db_->exec("UPDATE room_presences SET instance = ?1, dropped = 0 WHERE name = ?2", {instanceId_, name}, nullptr,
                   error))
        return dbError(peer, r, error);
    auto presence = std::make_shared<Presence>();
    presence->name = name;
    presence->userId = peer->userId;
    presence->recoveryHash = hash;
    auto& pending = pending_[name];
    pending.peer = peer;
    pending.requestId = r.id;
    pending.presence = presence;
    for (auto& room : splitLines(rows[0][1].value_or(""))) pending.rooms.insert(room);
    pending.timer = std::make_unique<boost::asio::steady_timer>(loop_, kHandoverWait);
    pending.timer->async_wait([this, name, alive = alive_](const boost::system::error_code& ec) {
        if (ec || !*alive) return;
        inBatch([&] { finishRecovery(name, nullptr); });
    });
    notifyPresence("claim", name, instanceId_, rows[0][0].value_or(""));
}

void Service::onClosed(const PeerPtr& peer) {
    auto presence = peer->presence;
    peer->presence.reset();
    if (!presence || presence->peer.lock() != peer) return;
    presence->peer.reset();
    inBatch([&] { startDrop(presence); });
}

void Service::startDrop(const std::shared_ptr<Presence>& presence) {
    std::string error;
    if (db_->sharedChannel() &&
        !db_->exec("UPDATE room_presences SET dropped = ?1, subscriptions = ?2 WHERE name = ?3 AND instance = ?4",
                   {now(), joinLines(presence->subscriptions), presence->name, instanceId_}, nullptr, error))
        Log::print("Storage error: room user %s cannot be recovered elsewhere: %s", presence->name.c_str(),
                   error.c_str());
    presence->dropTimer = std::make_unique<boost::asio::steady_timer>(loop_);
    presence->dropTimer->expires_after(std::chrono::seconds(config_.recoverySeconds));
    presence->dropTimer->async_wait([this, presence, alive = alive_](const boost::system::error_code& ec) {
        if (ec || !*alive || presence->peer.lock()) return;
        inBatch([&] {
            if (db_->sharedChannel()) {
                // Unless another instance took the user meanwhile (its notice is on the way).
                Rows gone;
                std::string err;
                if (!db_->exec("DELETE FROM room_presences WHERE name = ?1 AND instance = ?2 AND dropped > 0 "
                               "RETURNING name",
                               {presence->name, instanceId_}, &gone, err) ||
                    gone.empty())
                    return;
            }
            Log::print("Room user %s did not come back in time", presence->name.c_str());
            dropPresence(presence);
        });
    });
}

// The user leaves every room it is in, as if it had asked to.
void Service::dropPresence(const std::shared_ptr<Presence>& presence) {
    forgetPresence(presence);
    Rows rows;
    std::string error;
    if (db_->exec("SELECT room_id FROM room_members WHERE name = ?1 AND gone = 0", {presence->name}, &rows, error)) {
        for (auto& row : rows) leaveRoom(row[0].value_or(""), presence->name, error);
    }
}

void Service::forgetPresence(const std::shared_ptr<Presence>& presence) {
    if (presence->dropTimer) presence->dropTimer->cancel();
    presence->dropTimer.reset();
    for (const auto& room : presence->subscriptions) {
        auto it = subscribers_.find(room);
        if (it == subscribers_.end()) continue;
        it->second.erase(presence.get());
        if (it->second.empty()) subscribers_.erase(it);
    }
    presence->subscriptions.clear();
    if (auto peer = presence->peer.lock(); peer && peer->presence == presence) peer->presence.reset();
    auto it = presences_.find(presence->name);
    if (it != presences_.end() && it->second == presence) presences_.erase(it);
}

void Service::notifyPresence(const char* kind, const std::string& name, const std::string& to, const std::string& from) {
    std::string error;
    if (!db_->notify(std::string("@") + kind + "\n" + name + "\n" + to + "\n" + from, error))
        Log::print("Storage error: presence notice not sent: %s", error.c_str());
}

void Service::onPresenceNotice(const std::string& payload) {
    const auto parts = splitLines(payload.substr(1));
    if (parts.size() < 3) return;
    const std::string& kind = parts[0];
    const std::string& name = parts[1];
    const std::string& to = parts[2];
    const std::string from = parts.size() > 3 ? parts[3] : std::string();
    if (kind == "claim" && to == instanceId_) {
        // From here on this instance keeps the user's pushes.
        auto it = pending_.find(name);
        if (it == pending_.end()) return;
        for (const auto& room : it->second.rooms) {
            it->second.presence->subscriptions.insert(room);
            subscribers_[room].insert(it->second.presence.get());
        }
    } else if (kind == "claim" && from == instanceId_) {
        // Everything before this notice stays with us: hand it over and forget the user here.
        auto it = presences_.find(name);
        std::string error;
        bool ok = db_->exec("DELETE FROM room_handover WHERE name = ?1", {name}, nullptr, error);
        if (it != presences_.end()) {
            auto presence = it->second;
            int64_t n = 0;
            for (const auto& push : presence->missed)
                ok = ok && db_->exec("INSERT INTO room_handover (name, n, push) VALUES (?1, ?2, ?3)", {name, ++n, push},
                                     nullptr, error);
            presence->missed.clear();
            forgetPresence(presence);
        }
        if (!ok) Log::print("Storage error: pushes missed by %s not handed over: %s", name.c_str(), error.c_str());
        notifyPresence("handover", name, to, instanceId_);
    } else if (kind == "handover" && to == instanceId_) {
        Rows rows;
        std::string error;
        if (!db_->exec("SELECT push FROM room_handover WHERE name = ?1 ORDER BY n", {name}, &rows, error) ||
            !db_->exec("DELETE FROM room_handover WHERE name = ?1", {name}, nullptr, error)) {
            Log::print("Storage error: pushes missed by %s not read: %s", name.c_str(), error.c_str());
            return finishRecovery(name, nullptr);
        }
        std::vector<std::string> pushes;
        for (auto& row : rows) pushes.push_back(row[0].value_or(""));
        finishRecovery(name, &pushes);
    } else if (kind == "takeover" && to != instanceId_) {
        auto it = presences_.find(name);
        if (it != presences_.end()) forgetPresence(it->second);
    }
}

// The handover arrived (handed) or did not in time (null): answer the waiting roomRecover.
void Service::finishRecovery(const std::string& name, const std::vector<std::string>* handed) {
    auto it = pending_.find(name);
    if (it == pending_.end()) return;
    Pending pending = std::move(it->second);
    pending_.erase(it);
    if (pending.timer) pending.timer->cancel();
    auto presence = pending.presence;
    if (auto old = presences_.find(name); old != presences_.end() && old->second != presence) forgetPresence(old->second);
    presences_[name] = presence;
    auto peer = pending.peer.lock();
    if (!handed) {
        // The instance that kept the pushes did not answer (it may have stopped): what it kept is lost,
        // so say so; the user stays in its rooms for the allowance and can connect again.
        if (peer) reply(peer, pending.requestId, Net::kNotFound, {}, "nothing to recover: connect again");
        presence->missed.clear();
        startDrop(presence);
        return;
    }
    std::deque<std::string> all(handed->begin(), handed->end());
    for (auto& text : presence->missed) all.push_back(std::move(text));
    presence->missed.clear();
    if (!peer) {
        // Gone again before the answer: keep what it missed for its next try.
        presence->missed = std::move(all);
        return startDrop(presence);
    }
    presence->peer = peer;
    peer->presence = presence;
    reply(peer, pending.requestId, Net::kRecovered, {{"user", name}, {"missed", int64_t(all.size())}});
    for (auto& text : all) queueSend(peer, 0, std::move(text));
}

} // namespace Server
