/*
 * Keeps the user's session and display name and runs the account requests. Requests go through the
 * host bridge, and their answers reach Success and Failure methods that update the state and tell
 * delegate_. A log-in is written to Settings, where the constructor finds it on the next start.
 * The display name lives in an App42Storage document, and infoState_ decides whether a loaded
 * document is read for the name or changed and saved back. Failed loads and saves are retried
 * through timer_, with generation_ marking retries that belong to an earlier log-in.
 */
#include "account/App42User.h"

#include <ctime>

#include "account/HostSignatures.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "host/HostBridge.h"
#include "host/Natives.h"

namespace {

long long systemNow() { return static_cast<long long>(std::time(nullptr)); }
// The clock behind the generated account names, held as a pointer so that a test can replace it.
long long (*g_now)() = systemNow;
App42User* g_instance = nullptr;

} // namespace

App42User* App42User::getInstance() {
    if (!g_instance) {
        // g_instance has to be set before fetchUserInfo runs: that call goes through
        // App42Storage::requestDocument, which calls getInstance again. Fetching from the
        // constructor would find g_instance still null and build a second object.
        g_instance = new App42User();
        if (g_instance->isLoggedIn()) {
            g_instance->infoState_ = INFO_FETCHING;
            g_instance->fetchUserInfo();
        }
    }
    return g_instance;
}

void App42User::resetForTests() {
    if (g_instance) {
        // The scheduled call-backs hold a plain this pointer, so they are removed before the
        // object is deleted.
        g_instance->timer_->unscheduleAllSelectors();
        delete g_instance;
    }
    g_instance = nullptr;
    g_now = systemNow;
}

// A null pointer brings the system clock back.
void App42User::setClockForTests(long long (*now)()) { g_now = now ? now : systemNow; }

App42User::App42User() : timer_(Node::create()) {
    Settings* s = Settings::getInstance();
    // Reads back what loginUserSuccess stored; forceLogout stores empty strings, which match the
    // defaults used here.
    userId_ = s->getString(USER_ID_KEY, "");
    sessionId_ = s->getString(SESSION_ID_KEY, "");
    timer_->onEnter(); // its retries run outside any scene
}

// Builds the name from the UTC time to the second: a clock value of 0 gives "mail_19700101000000".
// Two accounts made in the same second get the same name, a clash that createUserFailure deals
// with.
std::string App42User::mailAccountName() {
    const std::time_t t = static_cast<std::time_t>(g_now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &utc);
    return std::string("mail_") + buf;
}

// --- creating ---------------------------------------------------------------------------------------

void App42User::createUser(const std::string& name, const std::string& email, const std::string& password) {
    // The password lives in this call-back only as long as the request, for a retry under a new name.
    Host::bridge()->request(Host::USER_CLASS, "createUser", HostSig::SSS_V, {name, email, password}, {},
                            [name, email, password](const Host::HostResult& r) {
                                App42User* u = App42User::getInstance();
                                if (r.kind == Host::HostResult::SUCCESS) u->createUserSuccess(r.text(0), r.text(1));
                                else u->createUserFailure(name, email, password, r.code);
                            });
}

void App42User::createUserWithMail(const std::string& email, const std::string& password) {
    // The generated name carries the "mail_" prefix that createUserFailure looks for before it
    // retries.
    createUser(mailAccountName(), email, password);
}

void App42User::createUserWithFB(const std::string& socialId, const std::string& email) {
    // The host vouches for the account from its open social-login session: no password is derived.
    createUser("fb_" + socialId, email, "");
}

void App42User::createUserSuccess(const std::string& name, const std::string& second) {
    if (delegate_) delegate_->createUserSuccess(name, second);
}

void App42User::createUserFailure(const std::string& name, const std::string& email, const std::string& password,
                                  App42UserRegistrationError error) {
    // rfind with position 0 tests for the prefix. Names without it and other error codes go to the
    // delegate; on a retry the delegate hears nothing yet.
    if (name.rfind("mail_", 0) == 0 && error == 2) {
        // Another account took this second's name: try again once the second has changed, so the next
        // attempt carries a new name instead of hammering the service with the same one.
        Log::print("Account name %s taken; creating the account again", name.c_str());
        // The e-mail address and password stay in this call-back until it fires or is removed.
        // forceLogout and resetForTests unschedule it together with the name retries.
        timer_->scheduleOnce("createAgain", [this, email, password](float) {
            createUser(mailAccountName(), email, password);
        }, CREATE_RETRY_SECONDS);
        return;
    }
    if (delegate_) delegate_->createUserFailure(name, error);
}

// --- logging in and out --------------------------------------------------------------------------

void App42User::loginUser(const std::string& name, const std::string& password) {
    Host::bridge()->request(Host::USER_CLASS, "loginUser", HostSig::SS_V, {name, password}, {},
                            [name](const Host::HostResult& r) {
                                App42User* u = App42User::getInstance();
                                if (r.kind == Host::HostResult::SUCCESS) u->loginUserSuccess(r.text(0), r.text(1));
                                else u->loginUserFailure(name, r.code);
                            });
}

void App42User::loginUserWithMail(const std::string& email, const std::string& password) {
    // Ends in the same result methods as loginUser; a failure reports the e-mail address in place
    // of a user name.
    Host::bridge()->request(Host::USER_CLASS, "loginUserWithMail", HostSig::SS_V, {email, password}, {},
                            [email](const Host::HostResult& r) {
                                App42User* u = App42User::getInstance();
                                if (r.kind == Host::HostResult::SUCCESS) u->loginUserSuccess(r.text(0), r.text(1));
                                else u->loginUserFailure(email, r.code);
                            });
}

// The prefix and the empty password have to match what createUserWithFB registers.
void App42User::loginUserWithFB(const std::string& socialId) { loginUser("fb_" + socialId, ""); }

void App42User::loginUserSuccess(const std::string& userId, const std::string& sessionId) {
    // An answer marked as a success but lacking either value is reported with code 0, and the
    // stored log-in stays as it was.
    if (userId.empty() || sessionId.empty()) {
        Log::print("Log-in answer without a user or a session; treated as a failure");
        if (delegate_) delegate_->loginUserFailure(userId, 0);
        return;
    }
    // The ids are in memory and in Settings before the fetch starts and before the delegate is
    // told, so code run from either sees the new log-in.
    userId_ = userId;
    sessionId_ = sessionId;
    Settings* s = Settings::getInstance();
    s->setString(USER_ID_KEY, userId_);
    s->setString(SESSION_ID_KEY, sessionId_);
    s->flush();
    backoff_.reset();
    infoState_ = INFO_FETCHING;
    fetchUserInfo();
    if (delegate_) delegate_->loginUserSuccess(userId);
}

void App42User::loginUserFailure(const std::string& name, App42UserSessionError error) {
    if (delegate_) delegate_->loginUserFailure(name, error);
}

void App42User::logoutUser() {
    // Captured now because userId_ may have changed by the time a failure is reported. The local
    // session stays in place until the answer arrives.
    const std::string who = userId_;
    Host::bridge()->request(Host::USER_CLASS, "logoutUser", HostSig::SS_V, {userId_, sessionId_}, {},
                            [who](const Host::HostResult& r) {
                                App42User* u = App42User::getInstance();
                                if (r.kind == Host::HostResult::SUCCESS) u->logoutUserSuccess(r.text(0));
                                else u->logoutUserFailure(who, r.code);
                            });
}

// Clears the log-in locally, in Settings and in memory, without asking the host or telling the
// delegate; logoutUserSuccess adds the delegate call.
void App42User::forceLogout() {
    Settings* s = Settings::getInstance();
    s->setString(USER_ID_KEY, "");
    s->setString(SESSION_ID_KEY, "");
    s->flush();
    userId_.clear();
    sessionId_.clear();
    userName_.clear();
    infoState_ = INFO_IDLE;
    // Makes a retry scheduled before this point do nothing if it still runs, even when somebody
    // has logged in again by then.
    ++generation_;
    backoff_.reset();
    timer_->unscheduleAllSelectors();
}

void App42User::logoutUserSuccess(const std::string& name) {
    // Cleared first, so the delegate already sees a logged-out user.
    forceLogout();
    if (delegate_) delegate_->logoutUserSuccess(name);
}

void App42User::logoutUserFailure(const std::string& name, App42UserSessionError error) {
    // The service no longer knows the session: the user is logged out all the same.
    if (error == 1) {
        logoutUserSuccess(name);
        return;
    }
    if (delegate_) delegate_->logoutUserFailure(name, error);
}

// --- password recovery ---------------------------------------------------------------------------

void App42User::resetUserPass(const std::string& email, const std::string& second) {
    Host::bridge()->request(Host::USER_CLASS, "resetUserPass", HostSig::SS_V, {email, second}, {},
                            [email](const Host::HostResult& r) {
                                App42User* u = App42User::getInstance();
                                if (r.kind == Host::HostResult::SUCCESS)
                                    u->resetUserPassSuccess(r.text(0), r.text(1), r.text(2));
                                else u->resetUserPassFailure(email, r.code);
                            });
}

void App42User::resetUserPassSuccess(const std::string& name, const std::string& a, const std::string& b) {
    if (delegate_) delegate_->resetUserPassSuccess(name, a, b);
}

void App42User::resetUserPassFailure(const std::string& name, App42UserSessionError error) {
    if (delegate_) delegate_->resetUserPassFailure(name, error);
}

// --- the display name ----------------------------------------------------------------------------

void App42User::setUserName(const std::string& name) {
    // The new name shows at once. The document is loaded before it is saved so that its other
    // members survive the change, and INFO_STORING tells getDocumentSuccess to write the name
    // instead of reading it.
    userName_ = name;
    infoState_ = INFO_STORING;
    if (!userId_.empty()) setApp42UserName(name);
    fetchUserInfo();
}

void App42User::setApp42UserName(const std::string& name) {
    // Sent without a result call-back; the back-off and retries belong to the storage document.
    Host::bridge()->call(Host::USER_CLASS, "setUserFirstName", HostSig::SS_V, {userId_, name});
}

void App42User::fetchUserInfo() { App42Storage::getInstance()->requestDocument(INFO_DB, INFO_COLLECTION, this); }

// Goes back to loading the document, whichever step failed. infoState_ is left alone, so a failed
// save loads again, puts the name in again and saves again.
void App42User::retryUserInfo() {
    if (!isLoggedIn()) return;
    const unsigned generation = generation_;
    timer_->scheduleOnce("userInfoRetry", [this, generation](float) {
        // If a retry was scheduled at generation 4 and a log-out made it 5, the comparison fails
        // and nothing is fetched.
        if (generation == generation_ && isLoggedIn()) fetchUserInfo();
    }, backoff_.nextDelay());
}

void App42User::getDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) {
    Log::print("Updated user data");
    backoff_.reset();
    if (infoState_ == INFO_FETCHING) {
        // A document without "username" gives an empty name and still counts as a successful
        // fetch.
        auto it = document.find("username");
        userName_ = it == document.end() ? std::string() : it->second;
        infoState_ = INFO_IDLE;
        if (delegate_) delegate_->fetchUserDataSuccess(userId);
    } else if (infoState_ == INFO_STORING) {
        // Uses the name as it is now, so a second setUserName made while the load was under way is
        // the one that gets saved.
        document["username"] = userName_;
        App42Storage::getInstance()->saveDocumentWithUserId(db, collection, userId, document, this);
    }
}

void App42User::getDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) {
    Log::print("Failed to fetch username, retrying...");
    // The delegate hears of a failed attempt with code 0 before the retry is planned. If it logs
    // the user out here, retryUserInfo finds no log-in and plans nothing.
    if (delegate_) delegate_->fetchUserDataFailure(userId, 0);
    retryUserInfo();
}

void App42User::saveDocumentSuccess(std::string db, std::string collection, std::string userId, App42Document document) {
    Log::print("Saved data success");
    backoff_.reset();
    // Back to idle, so a document that arrives later neither changes the name nor starts another
    // save.
    infoState_ = INFO_IDLE;
}

void App42User::saveDocumentFailure(std::string db, std::string collection, std::string userId, App42StorageError error) {
    Log::print("Failed to save data, retrying...");
    // The state is still INFO_STORING, so the name is not lost; this failure is logged but not
    // passed to delegate_.
    retryUserInfo();
}
