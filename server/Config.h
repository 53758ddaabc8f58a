#pragma once
// The server's settings, from the command line (and the environment for the SMTP password).
#include <cstdint>
#include <string>

#include "server/Mailer.h"

namespace Server {

struct Config {
    std::string dataDir;           // --data: SQLite file, certificate, outbox
    std::string db;                // --db postgresql://...; empty = SQLite in the data folder
    std::string listenHost = "127.0.0.1";
    uint16_t listenPort = 7443;    // --listen HOST:PORT; port 0 picks a free one
    std::string tlsCert, tlsKey;   // --tls-cert / --tls-key; empty = self-signed in the data folder
    MailConfig mail;               // --smtp-url, --smtp-from, --smtp-user; BRIVANTA_SMTP_PASSWORD
    int64_t sessionSeconds = 30 * 24 * 3600; // --session-ttl
    int64_t resetSeconds = 3600;             // --reset-ttl
    int64_t recoverySeconds = 60;            // --recovery: how long a dropped room user is kept
    int loginFailuresPerAccount = 5;         // per 15 minutes (--login-account-limit)
    int loginAttemptsPerAddress = 60;        // per 5 minutes (--login-address-limit)
    int messagesPerSecond = 200;             // sustained rate per connection before it is closed
    int maxConnections = 10000;
    int hashThreads = 2;                     // concurrent Argon2id hashes (64 MiB each)
    int netThreads = 0;                      // --net-threads: TLS and WebSocket work; 0 = up to 4 by cores
    std::string portFile;                    // --port-file: the bound port is written there (tests)
};

// Parses argv; false with a message (usage included) on a bad or missing value.
bool parseConfig(int argc, char** argv, Config& config, std::string& error);

} // namespace Server
