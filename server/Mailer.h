#pragma once
// Outgoing mail: through an SMTP relay with libcurl when one is configured, otherwise into an outbox
// folder (one .eml file per mail) for local use. Mail bodies may hold secrets: they are never logged.
#include <string>

namespace Server {

struct MailConfig {
    std::string smtpUrl;  // smtp://host:port or smtps://host:port; empty = outbox
    std::string from = "brivanta@localhost";
    std::string user;     // SMTP log-in, optional
    std::string password; // from the environment, never from the command line
    std::string outbox;   // folder used without a relay
};

class Mailer {
public:
    explicit Mailer(MailConfig config) : config_(std::move(config)) {}
    // Sends (blocking: call it off the network thread). True once the relay accepted the mail or the file
    // is written.
    bool send(const std::string& to, const std::string& subject, const std::string& body) const;

private:
    bool sendSmtp(const std::string& to, const std::string& text) const;
    bool writeOutbox(const std::string& to, const std::string& text) const;
    MailConfig config_;
};

} // namespace Server
