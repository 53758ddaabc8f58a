/*
 * Sends the sender-account and mail requests to the host and passes the answers on to one
 * delegate. A request method hands the bridge its arguments and a call-back; the call-back looks
 * the singleton up again and calls the matching result method, which forwards to delegate_ if one
 * is set. Listing senders differs: its answer comes in pieces, gathered in configs_ until the
 * closing result arrives.
 */
#include "account/App42Email.h"

#include "account/HostSignatures.h"
#include "host/HostBridge.h"
#include "host/Natives.h"

namespace {
// The delegate is looked up when the answer comes, not when the request is made, so a delegate set
// or cleared in between decides who hears the result.
App42Email* email() { return App42Email::getInstance(); }
} // namespace

App42Email* App42Email::getInstance() {
    // Allocated once and not deleted, so a late host answer still finds the object.
    static App42Email* instance = new App42Email();
    return instance;
}

void App42Email::resetForTests() {
    getInstance()->delegate_ = nullptr;
    getInstance()->configs_.clear();
}

void App42Email::createEmailId(const std::string& emailId, const std::string& password, const std::string& host,
                               int port, bool secure) {
    // A failure carries the address captured here, while a success reports the one in the host's
    // answer. The password is not captured by the call-back.
    Host::bridge()->request(Host::EMAIL_CLASS, "createEmailId", HostSig::SSSIZ_V,
                            {emailId, password, host, port, secure}, {},
                            [emailId](const Host::HostResult& r) {
                                if (r.kind == Host::HostResult::SUCCESS) email()->createEmailIdSuccess(r.text(0));
                                else email()->createEmailIdFailure(emailId, r.code);
                            });
}

void App42Email::removeEmailId(const std::string& emailId) {
    Host::bridge()->request(Host::EMAIL_CLASS, "removeEmailId", HostSig::S_V, {emailId}, {},
                            [emailId](const Host::HostResult& r) {
                                if (r.kind == Host::HostResult::SUCCESS) email()->removeEmailIdSuccess(r.text(0));
                                else email()->removeEmailIdFailure(emailId, r.code);
                            });
}

void App42Email::getEmailIds() {
    Host::bridge()->request(Host::EMAIL_CLASS, "getEmailIds", HostSig::V, {}, {}, [](const Host::HostResult& r) {
        // One PARTIAL result adds one sender and SUCCESS ends the listing. Two PARTIAL results and
        // a SUCCESS give the delegate a list of two; a SUCCESS alone gives it an empty list.
        if (r.kind == Host::HostResult::PARTIAL) {
            email()->getEmailId(r.text(0), r.text(1), r.code, r.flag); // the port travels as the code
        } else if (r.kind == Host::HostResult::SUCCESS) {
            email()->getEmailIdsSuccess();
        } else {
            email()->getEmailIdsFailure(r.code);
        }
    });
}

void App42Email::sendEmail(const std::string& from, const std::string& to, const std::string& subject,
                           const std::string& body, App42EmailMIME mime) {
    // The format crosses to the host as a plain int, 0 for plain text and 1 for HTML, so the enum
    // values are part of the call.
    Host::bridge()->request(Host::EMAIL_CLASS, "sendEmail", HostSig::SSSSI_V, {from, to, subject, body, int(mime)}, {},
                            [from, to](const Host::HostResult& r) {
                                if (r.kind == Host::HostResult::SUCCESS) email()->sendEmailSuccess(from, to);
                                else email()->sendEmailFailure(from, to, r.code);
                            });
}

void App42Email::createEmailIdSuccess(const std::string& emailId) {
    if (delegate_) delegate_->createEmailIdSuccess(emailId);
}
void App42Email::createEmailIdFailure(const std::string& emailId, App42EmailError error) {
    if (delegate_) delegate_->createEmailIdFailure(emailId, error);
}
void App42Email::removeEmailIdSuccess(const std::string& emailId) {
    if (delegate_) delegate_->removeEmailIdSuccess(emailId);
}
void App42Email::removeEmailIdFailure(const std::string& emailId, App42EmailError error) {
    if (delegate_) delegate_->removeEmailIdFailure(emailId, error);
}
void App42Email::getEmailId(const std::string& emailId, const std::string& host, int port, bool secure) {
    configs_.push_back({emailId, host, port, secure});
}
void App42Email::getEmailIdsSuccess() {
    std::vector<App42EmailConfig> list;
    // Swapped out before the delegate runs, so a listing started from inside the delegate begins
    // with an empty configs_.
    list.swap(configs_);
    if (delegate_) delegate_->getEmailIdsSuccess(list);
}
void App42Email::getEmailIdsFailure(App42EmailError error) {
    // Senders gathered before the failure are dropped; otherwise they would show up at the front
    // of the next list.
    configs_.clear();
    if (delegate_) delegate_->getEmailIdsFailure(error);
}
void App42Email::sendEmailSuccess(const std::string& from, const std::string& to) {
    if (delegate_) delegate_->sendEmailSuccess(from, to);
}
void App42Email::sendEmailFailure(const std::string& from, const std::string& to, App42EmailError error) {
    if (delegate_) delegate_->sendEmailFailure(from, to, error);
}
