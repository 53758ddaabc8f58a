/*
 * Turns the command line into a Config in one pass over flag and value pairs, so the last of a
 * repeated flag wins and a setting without a flag keeps the value the caller passed in. Rules that
 * span several flags are checked after the pass, then the password and the outbox path are filled
 * in. The first problem ends parsing with a message in error, and settings read before it stay in
 * the struct.
 */
#include "server/Config.h"

#include <cstdlib>
#include <filesystem>

namespace Server {

namespace {

// Trailing characters leave *end non-zero, so "12x" fails; an empty text is refused, though
// strtoll would give 0 for it. out is written only on success.
bool toInt(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale value would make a good
    // number fail.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

const char* kUsage =
    "usage: brivanta-server --data DIR [--listen 127.0.0.1:7443] [--db postgresql://...]\n"
    "         [--tls-cert FILE --tls-key FILE] [--smtp-url smtp://relay:587 --smtp-from ADDR [--smtp-user USER]]\n"
    "         [--session-ttl S] [--reset-ttl S] [--recovery S] [--login-account-limit N]\n"
    "         [--login-address-limit N] [--messages-per-second N] [--net-threads N] [--port-file FILE]\n"
    "The SMTP password is read from BRIVANTA_SMTP_PASSWORD.";

} // namespace

bool parseConfig(int argc, char** argv, Config& c, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Every option takes a value, so a lone "--help" stops here and gets the usage text too.
        if (i + 1 >= argc) {
            error = "missing value after " + flag + "\n" + kUsage;
            return false;
        }
        const std::string value = argv[++i];
        int64_t n = 0;
        // Leaves the value in n or fills error, so a branch only has to return false.
        auto number = [&](int64_t lo, int64_t hi) {
            if (toInt(value, lo, hi, n)) return true;
            error = flag + " wants a number from " + std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        };
        if (flag == "--data") {
            c.dataDir = value;
        } else if (flag == "--db") {
            c.db = value;
        } else if (flag == "--listen") {
            // The last colon splits host from port, so "::1:7443" gives host "::1" and port 7443.
            // The range check keeps the cast below from truncating.
            const auto colon = value.rfind(':');
            if (colon == std::string::npos || !toInt(value.substr(colon + 1), 0, 65535, n)) {
                error = "--listen wants HOST:PORT";
                return false;
            }
            c.listenHost = value.substr(0, colon);
            c.listenPort = uint16_t(n);
        } else if (flag == "--tls-cert") {
            c.tlsCert = value;
        } else if (flag == "--tls-key") {
            c.tlsKey = value;
        } else if (flag == "--smtp-url") {
            c.mail.smtpUrl = value;
        } else if (flag == "--smtp-from") {
            c.mail.from = value;
        } else if (flag == "--smtp-user") {
            c.mail.user = value;
        } else if (flag == "--session-ttl") {
            if (!number(1, INT64_C(10) * 365 * 86400)) return false;
            c.sessionSeconds = n;
        } else if (flag == "--reset-ttl") {
            if (!number(1, 7 * 86400)) return false;
            c.resetSeconds = n;
        } else if (flag == "--recovery") {
            if (!number(1, 3600)) return false;
            c.recoverySeconds = n;
        } else if (flag == "--login-account-limit") {
            if (!number(1, 100000)) return false;
            c.loginFailuresPerAccount = int(n);
        } else if (flag == "--login-address-limit") {
            if (!number(1, 1000000)) return false;
            c.loginAttemptsPerAddress = int(n);
        } else if (flag == "--messages-per-second") {
            if (!number(1, 1000000)) return false;
            c.messagesPerSecond = int(n);
        } else if (flag == "--max-connections") {
            if (!number(1, 1000000)) return false;
            c.maxConnections = int(n);
        } else if (flag == "--net-threads") {
            if (!number(1, 64)) return false;
            c.netThreads = int(n);
        } else if (flag == "--port-file") {
            c.portFile = value;
        } else {
            error = "unknown option " + flag + "\n" + kUsage;
            return false;
        }
    }
    if (c.dataDir.empty()) {
        error = std::string("--data is required\n") + kUsage;
        return false;
    }
    // True when exactly one of the two is set; both empty passes.
    if (c.tlsCert.empty() != c.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    // An unset variable leaves the password as it was.
    if (const char* pw = std::getenv("BRIVANTA_SMTP_PASSWORD")) c.mail.password = pw;
    c.mail.outbox = (std::filesystem::path(c.dataDir) / "outbox").string();
    return true;
}

} // namespace Server
