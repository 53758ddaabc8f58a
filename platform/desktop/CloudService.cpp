/*
 * Turns the storage, user and room-state calls that the host bridge receives into requests to the
 * server, and answers the e-mail calls on the spot. A handler reads its arguments with arg and
 * hands an operation and its fields to plain or authed; the reply callback then calls a result
 * native or logs a failure. plain goes through ensureSession first, which connects and restores
 * the stored login where needed. Callbacks run on the main loop: track keeps poll scheduled while
 * requests are out, and poll runs whatever results the client has queued.
 */
#include "platform/desktop/CloudService.h"

#include <cstdlib>

#include "engine/core/Node.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "platform/net/Protocol.h"

namespace DesktopHost {
namespace {

// Holds one reference to the installed service; others who took the shared pointer keep the old
// service alive after a change.
std::shared_ptr<CloudService> g_service;

constexpr const char* S1 = "(Ljava/lang/String;)V";
constexpr const char* S2 = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* S3 = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* S4 = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* SSSIZ = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZ)V";
constexpr const char* SSSSI = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
// The session the user logged in with, kept by the account code as the protocol needs it.
constexpr const char* SESSION_KEY = "APP42_SESSION_ID";
// The service keeps no sender accounts of its own.
constexpr int NOT_OFFERED = Net::kUnknownOp;

// A missing argument, or one of another type, reads as an empty string, so handlers can build a
// request without checking the list first.
std::string arg(const Host::Args& a, size_t i) {
    if (i < a.size())
        if (auto s = std::get_if<std::string>(&a[i])) return *s;
    return {};
}

// A reply's code as the natives take it: never negative.
int code(const Net::Reply& r) { return r.code < 0 ? NO_CONNECTION_CODE : r.code; }

// A reply without a "doc" object still gives the encoding of an empty object, so the success
// natives are handed JSON text either way.
std::string docJson(const Net::Reply& r) {
    const Net::Object* doc = Net::getObject(r.fields, "doc");
    return Net::encodeMessage(doc ? *doc : Net::Object{});
}

} // namespace

bool parseServerAddress(const std::string& text, std::string& host, uint16_t& port) {
    const std::string scheme = "wss://";
    if (text.compare(0, scheme.size(), scheme) != 0) return false;
    std::string rest = text.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find('/') != std::string::npos) return false;
    std::string h = rest, p;
    if (rest.front() == '[') { // [::1]:7443
        const auto close = rest.find(']');
        if (close == std::string::npos) return false;
        // In "[::1]:7443" the bracket closes at index 4, so the three characters from index 1 give
        // "::1" and the port text starts at index 6.
        h = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return false;
            p = rest.substr(close + 2);
        }
    } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        h = rest.substr(0, colon);
        p = rest.substr(colon + 1);
    }
    if (h.empty()) return false;
    long value = 7443;
    if (!p.empty() || rest.find(':') != std::string::npos) {
        // At most five digits keep strtol far from overflow: "99999" is still converted, and the
        // range check below then turns it away. A colon with nothing after it is refused, not read
        // as the default port.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::strtol(p.c_str(), nullptr, 10);
    }
    if (value < 1 || value > 65535) return false;
    host = h;
    port = uint16_t(value);
    return true;
}

std::shared_ptr<CloudService> cloudService() { return g_service; }
void setCloudService(std::shared_ptr<CloudService> service) { g_service = std::move(service); }

// A bad address is logged and replaced by DEFAULT_SERVER, so the caller gets a service in either
// case. Nothing connects here; ensureSession does that when a request first needs it.
std::shared_ptr<CloudService> CloudService::create(const std::string& serverAddress) {
    Net::ClientOptions o;
    if (!parseServerAddress(serverAddress, o.host, o.port)) {
        Log::print("Server address \"%s\" is not wss://HOST:PORT; using %s", serverAddress.c_str(), DEFAULT_SERVER);
        parseServerAddress(DEFAULT_SERVER, o.host, o.port);
    }
    o.pinFile = Files::writablePath("server-pins.txt");
    // The constructor is private and out of make_shared's reach, hence the plain new.
    return std::shared_ptr<CloudService>(new CloudService(o));
}

// The node is not added to a parent here, so its onEnter is called by hand; track later schedules
// the polling on it.
CloudService::CloudService(Net::ClientOptions options)
    : net_(std::make_shared<Net::Client>(std::move(options))), pump_(Node::create()) {
    pump_->onEnter();
}

// The client is shared and may outlive the service with callbacks still queued. Those hold a weak
// pointer to alive_, find it expired and return before touching this. The poll selector captures a
// bare this, so it has to be removed here too.
CloudService::~CloudService() {
    *alive_ = false;
    pump_->unscheduleAllSelectors();
}

void CloudService::poll() { net_->poll(); }

// Counts the work that still owes a callback and polls only while there is some. A request on a
// closed connection goes 0 to 1 in plain, 2 while connecting, back to 1 once connected and 0 with
// the reply. Each +1 needs exactly one -1, or polling stops early or never stops.
void CloudService::track(int delta) {
    pending_ += delta;
    if (pending_ > 0 && delta > 0 && pending_ == 1) pump_->schedule("poll", [this](float) { poll(); });
    if (pending_ <= 0) {
        pending_ = 0;
        pump_->unschedule("poll");
    }
}

// done gets kOk when no login needs restoring, otherwise the code of the failed connect or of the
// "auth" reply. With an open connection and nothing to restore, done runs before this method
// returns, so callers must be ready for that.
void CloudService::ensureSession(std::function<void(int)> done) {
    std::weak_ptr<bool> alive = alive_;
    auto afterConnect = [this, alive, done](int c) {
        if (!alive.lock() || !*alive.lock()) return;
        if (c != Net::kOk) return done(c);
        const std::string session = Settings::getInstance()->getString(SESSION_KEY, "");
        // An empty stored session is no error: nobody has logged in yet, and requests such as
        // "register" must still get through.
        if (sessionRestored_ || session.empty()) return done(Net::kOk);
        net_->request("auth", {{"session", session}}, [this, alive, done](const Net::Reply& r) {
            if (!alive.lock()) return;
            if (r.code == Net::kOk) sessionRestored_ = true;
            done(r.code);
        });
    };
    if (net_->isConnected()) return afterConnect(Net::kOk);
    // The server knows nothing of an earlier login on a new connection, so the stored session has
    // to be presented again.
    sessionRestored_ = false;
    track(+1);
    net_->connect([this, alive, afterConnect](int c) {
        if (!alive.lock()) return;
        track(-1);
        afterConnect(c);
    });
}

// Counts the request before ensureSession runs, so polling already goes on while the connection is
// being made. The count is given back on either way out: a failed connect, or the reply.
void CloudService::plain(const std::string& op, Net::Object args, Net::Client::ReplyFn done) {
    std::weak_ptr<bool> alive = alive_;
    track(+1);
    auto send = [this, alive, op, args = std::move(args), done](int c) mutable {
        if (!alive.lock()) return;
        // A refused session does not stop the request. Otherwise an outdated stored session would
        // block the very "login" that replaces it; operations that need a login get their refusal
        // from the server.
        if (c != Net::kOk && c != Net::kUnauthorized) {
            track(-1);
            Net::Reply r;
            r.code = c;
            return done(r);
        }
        // args is moved out here, so send can be used only once; ensureSession calls done at most
        // once.
        net_->request(op, std::move(args), [this, alive, done](const Net::Reply& r) {
            if (!alive.lock()) return;
            track(-1);
            done(r);
        });
    };
    ensureSession(std::move(send));
}

// Takes the same road as plain, since that already restores the session; the separate name marks
// the operations that need a login.
void CloudService::authed(const std::string& op, Net::Object args, Net::Client::ReplyFn done) {
    plain(op, std::move(args), std::move(done));
}

// Many handlers capture a bare this, so unregisterAll must run before the service is destroyed.
// The names and descriptors must match what the game calls, and handlers return an empty value at
// once because results arrive later through the natives.
void CloudService::registerAll() {
    Host::HostBridge* b = Host::HostBridge::getInstance();
    using Host::Args;
    using Host::Value;
    // Documents.
    b->registerMethod(Host::STORAGE_CLASS, "requestDocument", S3, [this](const Args& a) {
        const std::string db = arg(a, 0), coll = arg(a, 1), user = arg(a, 2);
        authed("docGet", {{"db", db}, {"collection", coll}, {"userId", user}}, [db, coll, user](const Net::Reply& r) {
            if (r.code == Net::kOk) Java_com_norvane_App42StorageJNI_requestDocumentSuccess(db, coll, user, docJson(r));
            else Java_com_norvane_App42StorageJNI_requestDocumentFailure(db, coll, user, code(r));
        });
        return Value{};
    });
    b->registerMethod(Host::STORAGE_CLASS, "saveDocument", S4, [this](const Args& a) {
        const std::string db = arg(a, 0), coll = arg(a, 1), user = arg(a, 2);
        Net::Object doc;
        std::string error;
        // The document travels as a nested object, not as text, so it must decode first. Text that
        // does not is answered with kBadRequest straight away, without using the connection.
        if (!Net::decodeMessage(arg(a, 3), Net::DecodeLimits{}, doc, error)) {
            Log::print("Document for %s/%s is not a JSON object (%s); not sent", db.c_str(), coll.c_str(), error.c_str());
            Java_com_norvane_App42StorageJNI_saveDocumentFailure(db, coll, user, Net::kBadRequest);
            return Value{};
        }
        authed("docSave", {{"db", db}, {"collection", coll}, {"userId", user}, {"doc", doc}},
               [db, coll, user](const Net::Reply& r) {
                   if (r.code == Net::kOk) Java_com_norvane_App42StorageJNI_saveDocumentSuccess(db, coll, user, docJson(r));
                   else Java_com_norvane_App42StorageJNI_saveDocumentFailure(db, coll, user, code(r));
               });
        return Value{};
    });
    // Accounts.
    b->registerMethod(Host::USER_CLASS, "createUser", S3, [this](const Args& a) {
        const std::string name = arg(a, 0), email = arg(a, 1);
        plain("register", {{"name", name}, {"email", email}, {"password", arg(a, 2)}}, [name, email](const Net::Reply& r) {
            if (r.code == Net::kOk) Java_com_norvane_App42UserJNI_createUserSuccess(name, email);
            else Java_com_norvane_App42UserJNI_createUserFailure(name, email, "", code(r));
        });
        return Value{};
    });
    // Builds the handler for both kinds of log-in, which differ only in the field that names the
    // user. by is kept as a bare pointer, so it must be a string literal or something else that
    // lives as long.
    auto login = [this](const char* by) {
        return [this, by](const Args& a) {
            const std::string who = arg(a, 0);
            plain("login", {{by, who}, {"password", arg(a, 1)}}, [this, who](const Net::Reply& r) {
                if (r.code == Net::kOk) {
                    // The log-in already covers this connection; without the flag the next request
                    // would first send "auth" with the stored session.
                    sessionRestored_ = true;
                    Java_com_norvane_App42UserJNI_loginUserSuccess(Net::stringOr(r.fields, "userId"),
                                                                   Net::stringOr(r.fields, "session"),
                                                                   Net::stringOr(r.fields, "display"));
                } else {
                    Java_com_norvane_App42UserJNI_loginUserFailure(who.empty() ? "-" : who, code(r));
                }
            });
            return Value{};
        };
    };
    b->registerMethod(Host::USER_CLASS, "loginUser", S2, login("name"));
    b->registerMethod(Host::USER_CLASS, "loginUserWithMail", S2, login("email"));
    b->registerMethod(Host::USER_CLASS, "logoutUser", S2, [this](const Args& a) {
        const std::string user = arg(a, 0).empty() ? "-" : arg(a, 0);
        authed("logout", {}, [this, user](const Net::Reply& r) {
            if (r.code == Net::kOk) {
                // With the flag down, the next request looks at the stored session again instead
                // of assuming a login.
                sessionRestored_ = false;
                Java_com_norvane_App42UserJNI_logoutUserSuccess(user);
            } else {
                Java_com_norvane_App42UserJNI_logoutUserFailure(user, code(r));
            }
        });
        return Value{};
    });
    b->registerMethod(Host::USER_CLASS, "resetUserPass", S2, [this](const Args& a) {
        const std::string email = arg(a, 0).empty() ? "-" : arg(a, 0);
        plain("resetRequest", {{"email", email}}, [email](const Net::Reply& r) {
            if (r.code == Net::kOk) Java_com_norvane_App42UserJNI_resetUserPassSuccess(email, "", "");
            else Java_com_norvane_App42UserJNI_resetUserPassFailure(email, code(r));
        });
        return Value{};
    });
    b->registerMethod(Host::USER_CLASS, "setUserFirstName", S2, [this](const Args& a) {
        // Only the second argument is sent. No native takes this result, so a failure shows up in
        // the log alone.
        authed("setName", {{"name", arg(a, 1)}}, [](const Net::Reply& r) {
            if (r.code != Net::kOk) Log::print("Display name not stored (%s)", Net::codeName(r.code));
        });
        return Value{};
    });
    // E-mail: the service sends its own mail (password resets) and keeps no sender accounts; every request
    // is answered at once so that nothing waits.
    b->registerMethod(Host::EMAIL_CLASS, "createEmailId", SSSIZ, [](const Args& a) {
        Java_com_norvane_App42EmailJNI_createEmailIdFailure(arg(a, 0).empty() ? "-" : arg(a, 0), NOT_OFFERED);
        return Value{};
    });
    b->registerMethod(Host::EMAIL_CLASS, "removeEmailId", S1, [](const Args& a) {
        Java_com_norvane_App42EmailJNI_removeEmailIdFailure(arg(a, 0).empty() ? "-" : arg(a, 0), NOT_OFFERED);
        return Value{};
    });
    b->registerMethod(Host::EMAIL_CLASS, "getEmailIds", "()V", [](const Args&) {
        Java_com_norvane_App42EmailJNI_getEmailIdsSuccess(); // an empty list
        return Value{};
    });
    b->registerMethod(Host::EMAIL_CLASS, "sendEmail", SSSSI, [](const Args& a) {
        Java_com_norvane_App42EmailJNI_sendEmailFailure(arg(a, 0).empty() ? "-" : arg(a, 0),
                                                        arg(a, 1).empty() ? "-" : arg(a, 1), NOT_OFFERED);
        return Value{};
    });
    // Room states of online games.
    b->registerMethod(Host::NET_CLASS, "loadGame", S1, [this](const Args& a) {
        // Codes are reduced to 0 for success and 2 for the rest, so the game cannot tell a lost
        // connection from a refusal here.
        authed("stateLoad", {{"stateId", arg(a, 0)}}, [](const Net::Reply& r) {
            Java_com_sorelabs_brivanta_NetJNI_loadedGame(Net::stringOr(r.fields, "state"), r.code == Net::kOk ? 0 : 2);
        });
        return Value{};
    });
    b->registerMethod(Host::NET_CLASS, "saveGame", S2, [this](const Args& a) {
        authed("stateSave", {{"stateId", arg(a, 0)}, {"state", arg(a, 1)}}, [](const Net::Reply& r) {
            Java_com_sorelabs_brivanta_NetJNI_savedGame(r.code == Net::kOk ? 0 : 2);
        });
        return Value{};
    });
    b->registerMethod(Host::NET_CLASS, "deleteGames", S1, [this](const Args& a) {
        authed("stateDeleteOld", {{"user", arg(a, 0)}}, [](const Net::Reply& r) {
            if (r.code != Net::kOk) Log::print("Old room states not deleted (%s)", Net::codeName(r.code));
        });
        return Value{};
    });
}

// Drops whole classes, so a method added to one of these four in registerAll needs no line here,
// but a new class does.
void CloudService::unregisterAll() {
    Host::HostBridge* b = Host::HostBridge::getInstance();
    for (const char* cls : {Host::STORAGE_CLASS, Host::USER_CLASS, Host::EMAIL_CLASS, Host::NET_CLASS})
        b->unregisterClass(cls);
}

} // namespace DesktopHost
