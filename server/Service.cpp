/*
 * Answers client requests on the loop thread: parse() checks a message, onRequest() finds its
 * handler by operation name, and the handler uses the database and queues a reply. Requests that
 * arrive close together share one transaction, the batch, and their replies and room events are
 * held until it commits, so a client is not told of success before that. Each request is a nested
 * transaction of the batch, so one can fail without undoing its neighbours. Password hashing and
 * mail run on a thread pool through offload(), and their results come back to the loop as new
 * parts of a batch.
 */
#include "server/Service.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>

#include "engine/platform/Log.h"
#include "server/Crypto.h"

namespace Server {

using Net::Object;
using Net::Request;
using PeerPtr = std::shared_ptr<Peer>;

namespace {
// The longest an ended session goes on being accepted on a connection that has already logged in.
// A session checked at second 1000 passes at 1029 without a query and is read again at 1030.
constexpr int64_t kSessionRecheckSeconds = 30;
// One commit (one disk flush) covers at most this much work.
constexpr int kMaxBatchParts = 512;
// Measured after each part, so one slow part can overrun it; whichever of the two limits is
// reached first ends the batch.
constexpr auto kMaxBatchTime = std::chrono::milliseconds(8);

// Brings e-mail addresses to one spelling before they are stored, looked up or counted; account
// names are not passed through it. The cast is needed because tolower() is undefined for negative
// char values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Every password is 6 to 128 characters (UTF-8 code points, so a Spanish password is not cut short by its
// accents). No path takes an empty one: a name that is known is not a proof of who asks.
constexpr size_t kMinPasswordChars = 6;
constexpr size_t kMaxPasswordChars = 128;
// Counts the bytes that do not continue a UTF-8 character, those not of the form 10xxxxxx. "ñandú"
// is 7 bytes but 5 characters, so it is refused.
bool passwordFits(const std::string& password) {
    const size_t chars = size_t(std::count_if(password.begin(), password.end(),
                                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    return chars >= kMinPasswordChars && chars <= kMaxPasswordChars;
}
} // namespace

// Wall-clock seconds since the epoch rather than a steady clock, because expiry times are stored
// in the database and compared after restarts and by other instances.
int64_t Service::now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// alive_ is a flag on the heap that queued handlers copy, so they can still read it once the
// Service is gone. At least one pool thread is made, even when hashThreads is 0 or negative.
Service::Service(boost::asio::io_context& loop, const Config& config, std::unique_ptr<Db> db)
    : loop_(loop),
      config_(config),
      db_(std::move(db)),
      mailer_(config.mail),
      pool_(size_t(std::max(1, config.hashThreads))),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      accountFailures_(config.loginFailuresPerAccount, 15 * 60),
      addressAttempts_(config.loginAttemptsPerAddress, 5 * 60),
      turnTimer_(loop) {
    // An operation that Net::validateRequest accepts needs an entry here: onRequest() looks it up
    // with at(), which throws for an unknown name.
    handlers_ = {
        {"ping", &Service::opPing},
        {"register", &Service::opRegister},
        {"login", &Service::opLogin},
        {"auth", &Service::opAuth},
        {"logout", &Service::opLogout},
        {"setName", &Service::opSetName},
        {"resetRequest", &Service::opResetRequest},
        {"resetPassword", &Service::opResetPassword},
        {"docGet", &Service::opDocGet},
        {"docSave", &Service::opDocSave},
        {"roomConnect", &Service::opRoomConnect},
        {"roomRecover", &Service::opRoomRecover},
        {"roomCreate", &Service::opRoomCreate},
        {"roomFind", &Service::opRoomFind},
        {"roomInfo", &Service::opRoomInfo},
        {"roomJoin", &Service::opRoomJoin},
        {"roomSubscribe", &Service::opRoomSubscribe},
        {"roomUnsubscribe", &Service::opRoomUnsubscribe},
        {"roomLeave", &Service::opRoomLeave},
        {"roomDelete", &Service::opRoomDelete},
        {"roomLock", &Service::opRoomLock},
        {"roomStart", &Service::opRoomStart},
        {"roomMove", &Service::opRoomMove},
        {"roomUpdate", &Service::opRoomUpdate},
        {"roomHistory", &Service::opRoomHistory},
        {"stateLoad", &Service::opStateLoad},
        {"stateSave", &Service::opStateSave},
        {"stateDeleteOld", &Service::opStateDeleteOld},
    };
    // When the database hands out a flush function, release() sends messages by way of a flusher
    // built on it; otherwise flusher_ stays null and they go straight to the peers.
    if (auto flush = db_->durableFlush()) flusher_ = std::make_unique<CommitFlusher>(std::move(flush));
    // The hash of a random password, made once at start. opLogin() verifies against it when no
    // account matches, so that an unknown name costs the same hashing work as a wrong password.
    dummyHash_ = Crypto::hashPassword(Crypto::randomToken());
    instanceId_ = Crypto::randomToken().substr(0, 16);
}

Service::~Service() { stop(); }

void Service::start() { scanTurnTimeouts(); }

// Also called by the destructor, so it may run twice. The flag falls first, so handlers still
// queued on the loop do nothing; then the pool is joined, which waits for jobs already handed to
// it, because they may use members such as mailer_.
void Service::stop() {
    *alive_ = false;
    turnTimer_.cancel();
    pool_.join();
    flusher_.reset(); // sends what it still holds
}

// Runs work on a pool thread and done on the loop, inside a batch. The caller's own part has ended
// by then and other requests may have changed the database, so done must not rely on what was read
// before. work must keep away from the database and the peer, which belong to the loop. The flag
// is tested twice because the Service may stop during the work or while the result waits on the
// loop.
template <typename R>
void Service::offload(std::function<R()> work, std::function<void(R)> done) {
    boost::asio::post(pool_, [this, alive = alive_, work = std::move(work), done = std::move(done)]() mutable {
        R result = work();
        if (!*alive) return;
        boost::asio::post(loop_, [this, alive, done = std::move(done), result = std::move(result)]() mutable {
            if (*alive) inBatch([&] { done(std::move(result)); });
        });
    });
}

// Builds the answer to one request; an empty error leaves the field out. Whether the code is kOk
// is kept beside the text, so that inBatch() can later find the successes it has to take back.
void Service::reply(const PeerPtr& peer, int64_t id, int code, Object fields, const std::string& error) {
    fields["id"] = id;
    fields["code"] = code;
    if (!error.empty()) fields["error"] = error;
    queueSend(peer, id, Net::encodeMessage(fields), code == Net::kOk);
}

// Holds the message while a batch is open and releases it at once otherwise. An id of 0 marks a
// push, which answers no request; endBatch() relies on this when a commit fails.
void Service::queueSend(const PeerPtr& peer, int64_t id, std::string text, bool success) {
    if (batch_) {
        outgoing_.push_back(Outgoing{peer, id, std::move(text), success});
    } else {
        std::vector<Outgoing> one;
        one.push_back(Outgoing{peer, id, std::move(text), success});
        release(one);
    }
}

void Service::release(std::vector<Outgoing>& messages) {
    if (flusher_) {
        // Through the flusher even when nothing was written: it keeps every peer's messages in order.
        std::vector<CommitFlusher::Message> handed;
        handed.reserve(messages.size());
        for (auto& o : messages) handed.push_back(CommitFlusher::Message{std::move(o.peer), o.id, std::move(o.text)});
        flusher_->hand(std::move(handed));
        return;
    }
    // Peers are held weakly here, so a message for a connection that has gone is dropped.
    for (auto& o : messages)
        if (auto peer = o.peer.lock()) peer->send(std::move(o.text));
}

// Opens a batch unless one is open. If the transaction cannot begin, batch_ stays null, and
// inBatch() then runs its work without a batch.
void Service::beginBatch() {
    if (batch_) return;
    batch_ = std::make_unique<Transaction>(*db_);
    if (!batch_->ok()) {
        Log::print("Storage error: cannot begin a transaction: %s", batch_->error().c_str());
        batch_.reset();
        return;
    }
    batchParts_ = 0;
    batchStarted_ = std::chrono::steady_clock::now();
    // Runs after the work already queued on the loop, which thereby joins this batch (unless the batch
    // filled up and ended before).
    boost::asio::post(loop_, [this, alive = alive_, generation = ++batchGeneration_] {
        // The generation tells whether the batch that posted this is still the open one. If batch
        // 5 filled up and batch 6 has begun, the handler of 5 does nothing and 6 ends by its own
        // handler.
        if (*alive && generation == batchGeneration_) endBatch();
    });
}

// Commits, then lets the held messages go. Both lists are moved out and batch_ is cleared before
// release(), so whatever is queued from then on belongs to no finished batch.
void Service::endBatch() {
    if (!batch_) return;
    const bool ok = batch_->commit();
    if (!ok) Log::print("Storage error: commit failed: %s", batch_->error().c_str());
    batch_.reset();
    auto outgoing = std::move(outgoing_);
    auto events = std::move(events_);
    outgoing_.clear();
    events_.clear();
    if (!ok) {
        // Nothing of the batch stands: its replies become storage errors, its pushes go nowhere.
        std::erase_if(outgoing, [](const Outgoing& o) { return o.id == 0; });
        // Every reply is rewritten, refusals included, since what they were based on was not kept
        // either; the id stays so that the client can match it to its request.
        for (auto& o : outgoing)
            o.text = Net::encodeMessage({{"id", o.id}, {"code", Net::kServerError}, {"error", "storage error"}});
    } else {
        // Room events become deliveries only once the commit stands. The deletion is found by
        // searching the encoded text, which relies on the encoder putting no space after the
        // colon.
        for (auto& [room, text] : events)
            addDeliveries(room, text, text.find("\"push\":\"roomDeleted\"") != std::string::npos, outgoing);
    }
    release(outgoing);
}

// Runs one piece of work as a nested transaction of the open batch. The list sizes taken
// beforehand mark what this part adds: with 7 replies queued and 2 more from the work, only
// entries 7 and 8 are looked at if it fails. The batch is ended only at depth 1, when no inner
// transaction is open, so a nested call cannot commit under an outer one.
void Service::inBatch(const std::function<void()>& work) {
    beginBatch();
    if (!batch_) return work();
    {
        const size_t repliesBefore = outgoing_.size(), eventsBefore = events_.size();
        Transaction part(*db_);
        work();
        // A failed statement rolls back this part only; its reply (an error) still goes out. An OK it
        // queued anyway (say a room notice the shared channel refused after the writes) would report
        // rolled-back work as done: it becomes a storage error, and the part's events are dropped.
        if (part.ok() && !part.commit()) {
            for (size_t i = repliesBefore; i < outgoing_.size(); ++i) {
                Outgoing& o = outgoing_[i];
                if (!o.success) continue;
                Log::print("Storage error: request %lld was rolled back after its work", static_cast<long long>(o.id));
                o.text = Net::encodeMessage({{"id", o.id}, {"code", Net::kServerError}, {"error", "storage error"}});
                o.success = false;
            }
            if (events_.size() > eventsBefore) events_.resize(eventsBefore);
        }
    }
    // A full batch commits at once: replies flow out while the next batch is worked on, instead of every
    // client waiting for one huge batch and then the server waiting for every client.
    if (db_->depth == 1 &&
        (++batchParts_ >= kMaxBatchParts || std::chrono::steady_clock::now() - batchStarted_ >= kMaxBatchTime))
        endBatch();
}

// Logs the database's own message, while the client gets only a general one.
void Service::dbError(const PeerPtr& peer, const Request& r, const std::string& error) {
    Log::print("Storage error in %s: %s", r.op.c_str(), error.c_str());
    reply(peer, r.id, Net::kServerError, {}, "storage error");
}

// Turns text into a checked Request, or fills refusal with an encoded reply that is ready to send.
// When the text cannot be decoded there is no Request to take the id from, so it is picked out of
// the raw text. No member of the Service is used.
bool Service::parse(const std::string& text, Request& r, std::string& refusal) {
    Object message;
    std::string error;
    if (!Net::decodeMessage(text, Net::requestLimits(), message, error)) {
        refusal = Net::encodeMessage({{"id", Net::peekId(text)}, {"code", Net::kBadRequest}, {"error", error}});
        return false;
    }
    const int code = Net::validateRequest(message, r, error);
    if (code != Net::kOk) {
        refusal = Net::encodeMessage({{"id", r.id}, {"code", code}, {"error", error}});
        return false;
    }
    return true;
}

void Service::onRequest(const PeerPtr& peer, Request r) {
    inBatch([&] { (this->*handlers_.at(r.op))(peer, r); });
}

// A logged-in connection re-reads its session now and then, so an expired or ended session (a password
// reset elsewhere) stops working on long-lived connections too.
bool Service::requireUser(const PeerPtr& peer, const Request& r) {
    if (peer->userId.empty()) {
        reply(peer, r.id, Net::kUnauthorized, {}, "log in first");
        return false;
    }
    // On false the reply has already been queued, here and in requirePresence(), so a caller just
    // returns.
    const int64_t t = now();
    if (t - peer->sessionCheckedAt < kSessionRecheckSeconds) return true;
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT user_id FROM sessions WHERE hash = ?1 AND expires > ?2", {peer->sessionHash, t}, &rows,
                   error)) {
        // The login and sessionCheckedAt stay as they were, so this request fails but the next one
        // tries the check again.
        dbError(peer, r, error);
        return false;
    }
    if (rows.empty() || rows[0][0].value_or("") != peer->userId) {
        peer->userId.clear();
        peer->sessionHash.clear();
        reply(peer, r.id, Net::kUnauthorized, {}, "session ended");
        return false;
    }
    peer->sessionCheckedAt = t;
    return true;
}

bool Service::requirePresence(const PeerPtr& peer, const Request& r) {
    if (!requireUser(peer, r)) return false;
    if (!peer->presence) {
        reply(peer, r.id, Net::kUnauthorized, {}, "roomConnect first");
        return false;
    }
    return true;
}

void Service::opPing(const PeerPtr& peer, const Request& r) { reply(peer, r.id, Net::kOk, {{"time", now()}}); }

// ---- accounts ----

void Service::opRegister(const PeerPtr& peer, const Request& r) {
    const std::string name = Net::stringOr(r.args, "name");
    const std::string email = lower(Net::stringOr(r.args, "email"));
    if (email.find('@') == std::string::npos) {
        reply(peer, r.id, Net::kBadRequest, {}, "email must hold an at sign");
        return;
    }
    // Not kRefused or kNameTaken: those say the account exists, and a caller would go on to log in to it.
    if (!passwordFits(Net::stringOr(r.args, "password")))
        return reply(peer, r.id, Net::kBadRequest, {}, "password must be 6 to 128 characters");
    // The column name is pasted into the SQL because a parameter cannot stand for one, so callers
    // must pass a fixed name; the value is bound.
    auto exists = [this](const std::string& column, const std::string& value, bool& found, std::string& error) {
        Rows rows;
        const bool ok = db_->exec("SELECT 1 FROM users WHERE " + column + " = ?1", {value}, &rows, error);
        found = !rows.empty();
        return ok;
    };
    bool found = false;
    std::string error;
    // The e-mail is looked up before the name, so when both are taken the answer is kRefused, not
    // kNameTaken. The look-ups after a failed insert keep the same order.
    if (!exists("email", email, found, error)) return dbError(peer, r, error);
    if (found) return reply(peer, r.id, Net::kRefused, {}, "e-mail already registered");
    if (!exists("name", name, found, error)) return dbError(peer, r, error);
    if (found) return reply(peer, r.id, Net::kNameTaken, {}, "account name taken");
    std::string password = Net::stringOr(r.args, "password");
    // Other requests run while the hash is made, so the look-ups above are only an early answer.
    // The UNIQUE columns of users decide when the row is inserted.
    offload<std::string>([password]() { return Crypto::hashPassword(password); },
                         [this, peer, r, name, email, exists](std::string hash) {
                             if (hash.empty()) return reply(peer, r.id, Net::kServerError, {}, "out of memory");
                             const std::string id = Crypto::randomToken().substr(0, 32);
                             std::string err;
                             Transaction insert(*db_);
                             const bool inserted =
                                 insert.ok() &&
                                 db_->exec("INSERT INTO users (id, name, email, pwhash, display, created) VALUES "
                                           "(?1, ?2, ?3, ?4, ?5, ?6)",
                                           {id, name, email, hash, std::string(), now()}, nullptr, err) &&
                                 insert.commit();
                             if (!inserted) {
                                 // Someone else took the address or the name meanwhile (another instance).
                                 bool taken = false;
                                 std::string ignored;
                                 if (exists("email", email, taken, ignored) && taken)
                                     return reply(peer, r.id, Net::kRefused, {}, "e-mail already registered");
                                 if (exists("name", name, taken, ignored) && taken)
                                     return reply(peer, r.id, Net::kNameTaken, {}, "account name taken");
                                 return dbError(peer, r, err);
                             }
                             Log::print("Account created: %s", id.c_str());
                             reply(peer, r.id, Net::kOk, {{"userId", id}, {"name", name}});
                         });
}

void Service::opLogin(const PeerPtr& peer, const Request& r) {
    const bool byEmail = r.args.count("email") > 0;
    // Equal when both are given or neither is; exactly one has to be.
    if (byEmail == (r.args.count("name") > 0)) {
        return reply(peer, r.id, Net::kBadRequest, {}, "give either email or name");
    }
    const std::string key = byEmail ? lower(Net::stringOr(r.args, "email")) : Net::stringOr(r.args, "name");
    const int64_t t = now();
    // Two separate counts: the address is charged for each attempt that gets this far, while the
    // account is charged only when the log-in is refused for its password or an unknown name.
    if (!addressAttempts_.allowed(peer->address(), t) || !accountFailures_.allowed(key, t)) {
        Log::print("Log-in refused: too many attempts");
        return reply(peer, r.id, Net::kRateLimited, {}, "too many attempts, try again later");
    }
    addressAttempts_.record(peer->address(), t);
    const std::string password = Net::stringOr(r.args, "password");
    // A password outside the rule matches no account, not even one an older service stored without any:
    // the same answer as a wrong password, counted as one, without a look-up.
    if (!passwordFits(password)) {
        accountFailures_.record(key, t);
        return reply(peer, r.id, Net::kRefused, {}, "wrong e-mail or password");
    }
    Rows rows;
    std::string error;
    if (!db_->exec(std::string("SELECT id, pwhash, name, display FROM users WHERE ") + (byEmail ? "email" : "name") +
                       " = ?1",
                   {key}, &rows, error))
        return dbError(peer, r, error);
    const bool known = !rows.empty();
    const std::string hash = known ? rows[0][1].value_or("") : dummyHash_;
    Row user = known ? rows[0] : Row{};
    offload<bool>([hash, password]() { return Crypto::verifyPassword(hash, password); },
                  [this, peer, r, key, known, user](bool good) {
                      // known is tested as well as the hash, because the check may have run
                      // against dummyHash_; past this line user holds a real row.
                      if (!known || !good) {
                          accountFailures_.record(key, now());
                          return reply(peer, r.id, Net::kRefused, {}, "wrong e-mail or password");
                      }
                      accountFailures_.reset(key);
                      const std::string token = Crypto::randomToken();
                      const std::string userId = user[0].value_or("");
                      std::string err;
                      // The table gets only the hash of the token; the token itself leaves once,
                      // in the reply. The peer is changed after the insert succeeds, so a storage
                      // error leaves the connection as it was.
                      if (!db_->exec("INSERT INTO sessions (hash, user_id, expires) VALUES (?1, ?2, ?3)",
                                     {Crypto::tokenHash(token), userId, now() + config_.sessionSeconds}, nullptr, err))
                          return dbError(peer, r, err);
                      peer->userId = userId;
                      peer->userName = user[2].value_or("");
                      peer->sessionHash = Crypto::tokenHash(token);
                      peer->sessionCheckedAt = now();
                      reply(peer, r.id, Net::kOk,
                            {{"userId", userId},
                             {"name", peer->userName},
                             {"display", user[3].value_or("")},
                             {"session", token},
                             {"expires", now() + config_.sessionSeconds}});
                  });
}

void Service::opAuth(const PeerPtr& peer, const Request& r) {
    const std::string hash = Crypto::tokenHash(Net::stringOr(r.args, "session"));
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT s.hash, s.user_id, s.expires, u.name, u.display FROM sessions s JOIN users u ON u.id = "
                   "s.user_id WHERE s.hash = ?1",
                   {hash}, &rows, error))
        return dbError(peer, r, error);
    // The join also yields no row when the session's user no longer exists, which gives the same
    // answer as an unknown token.
    if (rows.empty() || !Crypto::equalConstantTime(rows[0][0].value_or(""), hash)) {
        return reply(peer, r.id, Net::kUnauthorized, {}, "unknown session");
    }
    // A session whose expires equals the current second has ended, which agrees with the expires >
    // now test in requireUser(). The result of the delete is not looked at: a row left behind
    // would be refused again here.
    if (std::stoll(rows[0][2].value_or("0")) <= now()) {
        db_->exec("DELETE FROM sessions WHERE hash = ?1", {hash}, nullptr, error);
        return reply(peer, r.id, Net::kUnauthorized, {}, "session expired");
    }
    peer->userId = rows[0][1].value_or("");
    peer->userName = rows[0][3].value_or("");
    peer->sessionHash = hash;
    peer->sessionCheckedAt = now();
    reply(peer, r.id, Net::kOk,
          {{"userId", peer->userId}, {"name", peer->userName}, {"display", rows[0][4].value_or("")}});
}

void Service::opLogout(const PeerPtr& peer, const Request& r) {
    // Looks at the session hash instead of calling requireUser(), so a session that has run out
    // can still be logged out. It is empty when the connection never logged in or its session was
    // already found ended.
    if (peer->sessionHash.empty()) return reply(peer, r.id, Net::kRefused, {}, "unknown session");
    std::string error;
    // Other connections using the same session notice at their next recheck, up to
    // kSessionRecheckSeconds later.
    if (!db_->exec("DELETE FROM sessions WHERE hash = ?1", {peer->sessionHash}, nullptr, error))
        return dbError(peer, r, error);
    peer->userId.clear();
    peer->userName.clear();
    peer->sessionHash.clear();
    reply(peer, r.id, Net::kOk);
}

void Service::opSetName(const PeerPtr& peer, const Request& r) {
    if (!requireUser(peer, r)) return;
    std::string error;
    // Changes only the display name; the unique account name used for log-in stays.
    if (!db_->exec("UPDATE users SET display = ?1 WHERE id = ?2", {Net::stringOr(r.args, "name"), peer->userId},
                   nullptr, error))
        return dbError(peer, r, error);
    reply(peer, r.id, Net::kOk);
}

void Service::opResetRequest(const PeerPtr& peer, const Request& r) {
    const std::string email = lower(Net::stringOr(r.args, "email"));
    const int64_t t = now();
    // The "reset:" prefix keeps this count apart from failed log-ins under the same e-mail. Unlike
    // those, each reset request that passes this test is counted, whatever comes of it.
    if (!addressAttempts_.allowed(peer->address(), t) || !accountFailures_.allowed("reset:" + email, t)) {
        return reply(peer, r.id, Net::kRateLimited, {}, "too many attempts, try again later");
    }
    addressAttempts_.record(peer->address(), t);
    accountFailures_.record("reset:" + email, t);
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT id FROM users WHERE email = ?1", {email}, &rows, error)) return dbError(peer, r, error);
    if (rows.empty()) return reply(peer, r.id, Net::kNotFound, {}, "no account with that e-mail");
    const std::string token = Crypto::randomToken();
    // As with sessions, only the hash is stored; the token is written in the mail, and
    // opResetPassword() hashes what the player types to find this row.
    if (!db_->exec("INSERT INTO resets (hash, user_id, expires, used) VALUES (?1, ?2, ?3, 0)",
                   {Crypto::tokenHash(token), rows[0][0].value_or(""), t + config_.resetSeconds}, nullptr, error))
        return dbError(peer, r, error);
    // The minutes are a whole-number division: 3600 seconds read as 60, and 90 seconds as 1.
    const std::string body = "Para elegir una contraseña nueva en Brivanta, usa este código en el juego:\r\n\r\n" +
                             token + "\r\n\r\nEl código vale " + std::to_string(config_.resetSeconds / 60) +
                             " minutos y una sola vez. Si no lo pediste, ignora este mensaje.";
    // mailer_ is used on a pool thread here; stop() joins the pool, so it is still there when the
    // job runs. The reply waits for the outcome of the sending.
    offload<bool>([this, email, body]() { return mailer_.send(email, "Brivanta: recuperar contraseña", body); },
                  [this, peer, r](bool sent) {
                      reply(peer, r.id, sent ? Net::kOk : Net::kServerError, {}, sent ? "" : "mail not sent");
                  });
}

void Service::opResetPassword(const PeerPtr& peer, const Request& r) {
    const std::string hash = Crypto::tokenHash(Net::stringOr(r.args, "token"));
    Rows rows;
    std::string error;
    // A first look that does not use the token up, so a bad token costs no hashing and a password
    // of the wrong length can be corrected with the same one.
    if (!db_->exec("SELECT user_id FROM resets WHERE hash = ?1 AND used = 0 AND expires > ?2", {hash, now()}, &rows,
                   error))
        return dbError(peer, r, error);
    if (rows.empty()) return reply(peer, r.id, Net::kBadResetToken, {}, "unknown, used or expired token");
    const std::string password = Net::stringOr(r.args, "password");
    if (!passwordFits(password)) return reply(peer, r.id, Net::kBadRequest, {}, "password must be 6 to 128 characters");
    offload<std::string>([password]() { return Crypto::hashPassword(password); }, [this, peer, r, hash](std::string pw) {
        if (pw.empty()) return reply(peer, r.id, Net::kServerError, {}, "out of memory");
        // The token, the new password and the end of the sessions stand or fall together; a
        // failure on the way leaves the token unused.
        Transaction tx(*db_);
        Rows used;
        std::string err;
        // Marking the token used and checking that this request did it is one statement: a token works once
        // even when two requests race (on two instances).
        if (!tx.ok() || !db_->exec("UPDATE resets SET used = 1 WHERE hash = ?1 AND used = 0 AND expires > ?2 RETURNING "
                                   "user_id",
                                   {hash, now()}, &used, err))
            return dbError(peer, r, tx.ok() ? err : tx.error());
        if (used.empty()) return reply(peer, r.id, Net::kBadResetToken, {}, "unknown, used or expired token");
        const std::string userId = used[0][0].value_or("");
        // Deleting the sessions logs the user out everywhere, with open connections finding out at
        // their next recheck. A failed commit leaves err empty, which is how the line below knows
        // to take the transaction's message.
        if (!db_->exec("UPDATE users SET pwhash = ?1 WHERE id = ?2", {pw, userId}, nullptr, err) ||
            !db_->exec("DELETE FROM sessions WHERE user_id = ?1", {userId}, nullptr, err) || !tx.commit())
            return dbError(peer, r, err.empty() ? tx.error() : err);
        Log::print("Password reset for %s; its sessions ended", userId.c_str());
        reply(peer, r.id, Net::kOk);
    });
}

// ---- documents ----

void Service::opDocGet(const PeerPtr& peer, const Request& r) {
    if (!requireUser(peer, r)) return;
    const std::string owner = Net::stringOr(r.args, "userId");
    if (owner != peer->userId) return reply(peer, r.id, Net::kForbidden, {}, "not your document");
    Rows rows;
    std::string error;
    if (!db_->exec("SELECT body FROM documents WHERE db = ?1 AND coll = ?2 AND user_id = ?3",
                   {Net::stringOr(r.args, "db"), Net::stringOr(r.args, "collection"), owner}, &rows, error))
        return dbError(peer, r, error);
    // A user who never saved has an empty document rather than a failure, so a reader that retries on
    // failure does not retry for ever.
    Object doc;
    if (!rows.empty()) {
        std::string ignored;
        Net::decodeMessage(rows[0][0].value_or("{}"), Net::DecodeLimits{}, doc, ignored);
    }
    // found tells a user who never saved from one with a stored document, since both answers are
    // kOk.
    reply(peer, r.id, Net::kOk, {{"doc", doc}, {"found", !rows.empty()}});
}

void Service::opDocSave(const PeerPtr& peer, const Request& r) {
    if (!requireUser(peer, r)) return;
    const std::string owner = Net::stringOr(r.args, "userId");
    if (owner != peer->userId) return reply(peer, r.id, Net::kForbidden, {}, "not your document");
    Object doc = *Net::getObject(r.args, "doc");
    // Overwrites whatever the client sent under this key. It comes before the size check and so
    // counts: a document already at kMaxDocumentKeys without "userid" is one too many, while one
    // that includes it fits.
    doc["userid"] = owner;
    if (doc.size() > Net::kMaxDocumentKeys) return reply(peer, r.id, Net::kTooLarge, {}, "doc: too many keys");
    const std::string body = Net::encodeMessage(doc);
    std::string error;
    // The three key columns name one document per user, and a second save replaces its whole body;
    // keys missing from the new document are gone.
    if (!db_->exec("INSERT INTO documents (db, coll, user_id, body) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (db, coll, "
                   "user_id) DO UPDATE SET body = excluded.body",
                   {Net::stringOr(r.args, "db"), Net::stringOr(r.args, "collection"), owner, body}, nullptr, error))
        return dbError(peer, r, error);
    // Sends back the document as stored, with "userid" filled in.
    reply(peer, r.id, Net::kOk, {{"doc", doc}});
}

} // namespace Server
