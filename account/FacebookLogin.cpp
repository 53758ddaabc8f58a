/*
 * Forwards social log-in calls to the host bridge and hands their results to the borrowed
 * delegate. Log-in and log-out are asynchronous: the bridge's callback finds the singleton again
 * and calls its result method, which does nothing when no delegate is set. The queries ask the
 * host directly and keep no copy here.
 */
#include "account/FacebookLogin.h"

#include "account/HostSignatures.h"
#include "host/HostBridge.h"
#include "host/Natives.h"

namespace {
}

FacebookLogin* FacebookLogin::getInstance() {
    static FacebookLogin* instance = new FacebookLogin();
    return instance;
}

void FacebookLogin::doLogin() {
    Host::bridge()->request(Host::FACEBOOK_CLASS, "doLogin", HostSig::V, {}, {}, [](const Host::HostResult& r) {
        FacebookLogin* f = FacebookLogin::getInstance();
        // A success that carries no text is reported as a failure, because texts[0] is the user id
        // the delegate expects.
        if (r.kind == Host::HostResult::SUCCESS && !r.texts.empty()) f->facebookLoginSuccess(r.texts[0]);
        else f->facebookLoginFailure();
    });
}

void FacebookLogin::doLogout() {
    Host::bridge()->request(Host::FACEBOOK_CLASS, "doLogout", HostSig::V, {}, {},
                            [](const Host::HostResult&) { FacebookLogin::getInstance()->facebookLogoutFinished(); });
}

std::string FacebookLogin::getName() { return Host::bridge()->callString(Host::FACEBOOK_CLASS, "getName"); }
std::string FacebookLogin::getUserMail() { return Host::bridge()->callString(Host::FACEBOOK_CLASS, "getEmail"); }
std::string FacebookLogin::getUserId() { return Host::bridge()->callString(Host::FACEBOOK_CLASS, "getUserId"); }
bool FacebookLogin::isLoggedIn() { return Host::bridge()->callBool(Host::FACEBOOK_CLASS, "isFBSessionOpen"); }
// Must name the same method and signature that doLogin requests, or the answer would not match
// what doLogin can do.
bool FacebookLogin::isAvailable() { return Host::bridge()->hasMethod(Host::FACEBOOK_CLASS, "doLogin", HostSig::V); }

void FacebookLogin::facebookLoginSuccess(const std::string& userId) {
    if (delegate_) delegate_->facebookLoginSuccess(userId);
}
void FacebookLogin::facebookLoginFailure() {
    if (delegate_) delegate_->facebookLoginFailure();
}
void FacebookLogin::facebookLogoutFinished() {
    if (delegate_) delegate_->facebookLogoutFinished();
}
