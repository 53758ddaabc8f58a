/*
 * Builds one plain-text mail and delivers it by one of two routes, chosen by whether a relay URL
 * is configured. For a relay, libcurl pulls the text through readPart while the calling thread
 * waits; otherwise the same text becomes a file in the outbox folder. Both routes report failure
 * as false and log the outcome without recipient or body.
 */
#include "server/Mailer.h"

#include <curl/curl.h>
#include <sodium.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/Log.h"

namespace Server {

namespace {

struct Upload {
    const std::string* text;
    size_t offset = 0;
};

size_t readPart(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    // Copies what fits and advances the offset. With 100 bytes left and a 64-byte buffer,
    // successive calls return 64, 36 and 0; the 0 tells libcurl that the mail is complete.
    const size_t n = std::min(size * count, up->text->size() - up->offset);
    std::memcpy(buffer, up->text->data() + up->offset, n);
    up->offset += n;
    return n;
}

// Header values come from the server's own texts and a checked address; line breaks would add headers.
std::string oneLine(std::string s) {
    for (auto& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// "<address>" for the SMTP envelope.
std::string angled(const std::string& address) {
    std::string out = "<";
    out += oneLine(address);
    out += '>';
    return out;
}

} // namespace

bool Mailer::send(const std::string& to, const std::string& subject, const std::string& body) const {
    // The blank line ends the headers. Only header values pass through oneLine; the body keeps its
    // line breaks.
    const std::string text = "From: " + oneLine(config_.from) + "\r\nTo: " + oneLine(to) + "\r\nSubject: " +
                             oneLine(subject) + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + body + "\r\n";
    return config_.smtpUrl.empty() ? writeOutbox(to, text) : sendSmtp(to, text);
}

bool Mailer::sendSmtp(const std::string& to, const std::string& text) const {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    // libcurl keeps just a pointer to this, so it and the text must live until curl_easy_perform
    // returns.
    Upload up{&text};
    curl_slist* recipients = curl_slist_append(nullptr, angled(to).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, config_.smtpUrl.c_str());
    // libcurl copies string options, so the temporary may go at once; the recipient list is not
    // copied and is freed only after the transfer.
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, angled(config_.from).c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPart);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // A relay reached by name must offer TLS; plain text only to a local relay.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(config_.smtpUrl.rfind("smtp://localhost", 0) == 0 ||
                                                         config_.smtpUrl.rfind("smtp://127.", 0) == 0
                                                     ? CURLUSESSL_TRY
                                                     : CURLUSESSL_ALL));
    if (!config_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, config_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, config_.password.c_str());
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        Log::print("Mail through the relay failed: %s", curl_easy_strerror(rc));
        return false;
    }
    Log::print("Mail sent through the relay");
    return true;
}

bool Mailer::writeOutbox(const std::string& to, const std::string& text) const {
    std::error_code ec;
    // An error here is not checked: without a folder the file fails to open, and the stream test
    // below reports it.
    std::filesystem::create_directories(config_.outbox, ec);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The random part, 0 to 999999, keeps mails written in the same millisecond apart.
    const auto path = std::filesystem::path(config_.outbox) /
                      (std::to_string(ms) + "-" + std::to_string(randombytes_uniform(1000000)) + ".eml");
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a late write error shows in the test that follows.
    out.close();
    if (!out) {
        Log::print("Mail could not be written to the outbox %s", config_.outbox.c_str());
        return false;
    }
    Log::print("No mail relay configured: mail written to the outbox as %s", path.c_str());
    return true;
}

} // namespace Server
