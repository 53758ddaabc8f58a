#pragma once
// Client of the Brivanta service. The connection lives on a network thread of its own; every call-back
// (replies, pushes, link changes) is queued and runs only inside poll(), which the game's main loop calls
// once per frame. Public methods may be called from any thread.
//
// After an unexpected drop the client reconnects every `retrySeconds` within the recovery allowance, logs
// in again with the session it saw last and takes its room user back (roomRecover), so that pushes missed
// meanwhile arrive in order. Requests in flight during a drop fail with kConnectionFailed.
//
// Certificates: a server named localhost (or 127.0.0.1, ::1) is pinned on first use (its certificate's
// SHA-256 kept in `pinFile`); any other server is verified against the system's authorities and its name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/Message.h"
#include "platform/net/Protocol.h"

namespace Net {

struct ClientOptions {
    std::string host = "localhost";
    uint16_t port = 7443;
    std::string pinFile;  // required for local servers: where first-use pins are kept
    std::string caFile;   // optional extra authorities for remote servers
    int recoverySeconds = 60;
    int retrySeconds = 2;
    int requestTimeoutSeconds = 30;
};

struct Reply {
    int code = kConnectionFailed;
    Object fields; // every member of the reply but id and code
    std::string error;
};

struct Push {
    std::string kind; // userJoined, userLeft, gameStarted, moveCompleted, update, propertiesChanged, roomDeleted
    Object fields;
};

enum class Link {
    Dropped,   // the connection broke; reconnecting within the allowance
    Recovered, // back, with the session and room user restored (code: kRecovered, or kOk without a room user)
    Lost,      // the allowance ran out or the server refused recovery (code says why)
};

class Client {
public:
    using ReplyFn = std::function<void(const Reply&)>;
    using PushFn = std::function<void(const Push&)>;
    using LinkFn = std::function<void(Link, int code)>;

    explicit Client(ClientOptions options);
    // Closes the connection and joins the network thread; queued call-backs that poll() did not run are
    // dropped.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Opens the connection; done(kOk) or done(kConnectionFailed) with a reason in the log. Connecting
    // while connected answers kOk at once.
    void connect(std::function<void(int code)> done);
    // Sends one operation with its arguments (see Protocol.h); done gets exactly one reply.
    void request(const std::string& op, Object args, ReplyFn done);
    // Handlers that receive every push and every link change (replacing earlier ones).
    void setPushHandler(PushFn handler);
    void setLinkHandler(LinkFn handler);
    // Closes on purpose: no reconnection, the session is forgotten.
    void disconnect();
    // Runs the call-backs queued so far, on the calling thread. Returns how many ran.
    size_t poll();
    bool isConnected() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// The lowercase hex SHA-256 pinned for host:port in a pin file, or empty.
std::string pinnedFingerprint(const std::string& pinFile, const std::string& hostPort);

} // namespace Net
