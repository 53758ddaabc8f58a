/*
 * Turns the calls a host makes into queued results for the bridge. Each result native passes its
 * texts, and a code where it has one, to deliver(), which finds the native in the NATIVES table,
 * drops results with a negative code or an empty required name, and posts work that calls
 * HostBridge::resolve() with the class, request family and key. The reward class is known only at
 * run time: setJVM stores it under g_rewardMutex, and rewardShowed is dropped until it is there.
 */
#include "host/Natives.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/platform/Log.h"
#include "host/HostBridge.h"

namespace Host {
namespace {

// Which request each native answers, and which of its texts name the request.
struct NativeInfo {
    const char* cls;     // null: the reward class registered at run time
    const char* native;
    // Must equal what requestFamily() gives for the request, since resolve() compares the two
    // strings.
    const char* family;  // the request method it answers
    HostResult::Kind kind;
    // Zero gives an empty key, so the request must also have been made with an empty key; the
    // oldest such request of that class and family gets the result.
    int keyTexts;        // leading texts that identify the request (the storage natives repeat three)
    int namedTexts;      // leading texts that must not be empty
};

// A Success and a Failure row share a family, so either one ends the same request. getEmailId is
// PARTIAL and leaves its request waiting: two addresses arrive as two getEmailId results, then
// getEmailIdsSuccess closes the list.
const NativeInfo NATIVES[] = {
    {STORAGE_CLASS, "requestDocumentSuccess", "requestDocument", HostResult::SUCCESS, 3, 3},
    {STORAGE_CLASS, "requestDocumentFailure", "requestDocument", HostResult::FAILURE, 3, 3},
    {STORAGE_CLASS, "saveDocumentSuccess", "saveDocument", HostResult::SUCCESS, 3, 3},
    {STORAGE_CLASS, "saveDocumentFailure", "saveDocument", HostResult::FAILURE, 3, 3},
    {USER_CLASS, "createUserSuccess", "createUser", HostResult::SUCCESS, 0, 1},
    {USER_CLASS, "createUserFailure", "createUser", HostResult::FAILURE, 0, 1},
    {USER_CLASS, "loginUserSuccess", "loginUser", HostResult::SUCCESS, 0, 1},
    {USER_CLASS, "loginUserFailure", "loginUser", HostResult::FAILURE, 0, 1},
    {USER_CLASS, "logoutUserSuccess", "logoutUser", HostResult::SUCCESS, 0, 1},
    {USER_CLASS, "logoutUserFailure", "logoutUser", HostResult::FAILURE, 0, 1},
    {USER_CLASS, "resetUserPassSuccess", "resetUserPass", HostResult::SUCCESS, 0, 1},
    {USER_CLASS, "resetUserPassFailure", "resetUserPass", HostResult::FAILURE, 0, 1},
    {EMAIL_CLASS, "createEmailIdSuccess", "createEmailId", HostResult::SUCCESS, 0, 1},
    {EMAIL_CLASS, "createEmailIdFailure", "createEmailId", HostResult::FAILURE, 0, 1},
    {EMAIL_CLASS, "removeEmailIdSuccess", "removeEmailId", HostResult::SUCCESS, 0, 1},
    {EMAIL_CLASS, "removeEmailIdFailure", "removeEmailId", HostResult::FAILURE, 0, 1},
    {EMAIL_CLASS, "getEmailId", "getEmailIds", HostResult::PARTIAL, 0, 1},
    {EMAIL_CLASS, "getEmailIdsSuccess", "getEmailIds", HostResult::SUCCESS, 0, 0},
    {EMAIL_CLASS, "getEmailIdsFailure", "getEmailIds", HostResult::FAILURE, 0, 0},
    {EMAIL_CLASS, "sendEmailSuccess", "sendEmail", HostResult::SUCCESS, 0, 1},
    {EMAIL_CLASS, "sendEmailFailure", "sendEmail", HostResult::FAILURE, 0, 1},
    {FACEBOOK_CLASS, "doLoginSuccess", "doLogin", HostResult::SUCCESS, 0, 0},
    {FACEBOOK_CLASS, "doLoginFailure", "doLogin", HostResult::FAILURE, 0, 0},
    {FACEBOOK_CLASS, "doLogoutFinished", "doLogout", HostResult::ANSWER, 0, 0},
    {NET_CLASS, "loadedGame", "loadGame", HostResult::ANSWER, 0, 0},
    {NET_CLASS, "savedGame", "saveGame", HostResult::ANSWER, 0, 0},
    {nullptr, "rewardShowed", REWARD_METHOD, HostResult::ANSWER, 0, 0},
};

std::mutex g_rewardMutex;
std::string g_rewardClass;

// The null test comes before the class comparison because strcmp must not be given a null pointer.
// A null cls can match only the reward row, and a class name skips that row.
const NativeInfo* find(const char* cls, const char* native) {
    for (const NativeInfo& n : NATIVES)
        if (std::strcmp(n.native, native) == 0 && (n.cls == nullptr) == (cls == nullptr) &&
            (!cls || std::strcmp(n.cls, cls) == 0))
            return &n;
    return nullptr;
}

// Checks a native's values and hands its result to the main loop. hasCode: the native carries a code.
void deliver(const char* cls, const char* native, std::vector<std::string> texts, bool hasCode = false, int code = 0,
             bool flag = false) {
    const NativeInfo* info = find(cls, native);
    // The reward class is read now, not when the queued work runs, so a later registration does
    // not change where this result goes.
    const std::string clsName = cls ? std::string(cls) : rewardClass();
    if (!info) return;
    // Negative codes are kept out because NO_HOST is -1: a host sending -1 would otherwise look to
    // the handler like a method that is not registered. Zero passes.
    if (hasCode && code < 0) {
        Log::print("Host: %s.%s with the impossible code %d; dropped", clsName.c_str(), native, code);
        return;
    }
    // Only the leading texts are required: createUserFailure has namedTexts 1, so the user must be
    // present while the email and message may be empty.
    for (int i = 0; i < info->namedTexts && i < static_cast<int>(texts.size()); ++i) {
        if (texts[i].empty()) {
            Log::print("Host: %s.%s with an empty name; dropped", clsName.c_str(), native);
            return;
        }
    }
    if (clsName.empty()) {
        Log::print("Host: %s before the reward service registered its class; dropped", native);
        return;
    }
    HostResult r;
    r.kind = info->kind;
    r.native = native;
    r.code = code;
    r.flag = flag;
    // The key is copied before texts is moved into r. For requestDocumentSuccess it is the
    // database, collection and user id; all four texts stay in r.texts, so the handler reads the
    // JSON as text(3).
    std::vector<std::string> key(texts.begin(), texts.begin() + std::min<size_t>(info->keyTexts, texts.size()));
    r.texts = std::move(texts);
    const std::string family = info->family;
    // The lambda owns copies of all it needs, as this call's arguments are gone when the main loop
    // runs it. The queue also keeps the handler off the host's thread.
    HostBridge::getInstance()->post([clsName, family, key = std::move(key), r = std::move(r)] {
        HostBridge::getInstance()->resolve(clsName, family, key, r);
    });
}

} // namespace

std::string requestFamily(const std::string& cls, const std::string& method) {
    // The table has only loginUserSuccess and loginUserFailure for both login methods, so they
    // share one family; without this, a login by mail would wait for a result that no row can
    // give.
    if (cls == USER_CLASS && method == "loginUserWithMail") return "loginUser";
    return method;
}

std::string rewardClass() {
    // Returns a copy made under the lock, so the caller holds no reference to a string another
    // thread may be replacing.
    std::lock_guard<std::mutex> lock(g_rewardMutex);
    return g_rewardClass;
}

void resetNativesForTests() {
    std::lock_guard<std::mutex> lock(g_rewardMutex);
    g_rewardClass.clear();
}

} // namespace Host

using Host::deliver;

void Java_com_norvane_App42StorageJNI_requestDocumentSuccess(const std::string& database, const std::string& collection,
                                                             const std::string& userId, const std::string& json) {
    deliver(Host::STORAGE_CLASS, "requestDocumentSuccess", {database, collection, userId, json});
}
void Java_com_norvane_App42StorageJNI_saveDocumentSuccess(const std::string& database, const std::string& collection,
                                                          const std::string& userId, const std::string& json) {
    deliver(Host::STORAGE_CLASS, "saveDocumentSuccess", {database, collection, userId, json});
}
void Java_com_norvane_App42StorageJNI_requestDocumentFailure(const std::string& database, const std::string& collection,
                                                             const std::string& userId, int code) {
    deliver(Host::STORAGE_CLASS, "requestDocumentFailure", {database, collection, userId}, true, code);
}
void Java_com_norvane_App42StorageJNI_saveDocumentFailure(const std::string& database, const std::string& collection,
                                                          const std::string& userId, int code) {
    deliver(Host::STORAGE_CLASS, "saveDocumentFailure", {database, collection, userId}, true, code);
}

void Java_com_norvane_App42UserJNI_createUserSuccess(const std::string& user, const std::string& email) {
    deliver(Host::USER_CLASS, "createUserSuccess", {user, email});
}
void Java_com_norvane_App42UserJNI_createUserFailure(const std::string& user, const std::string& email,
                                                     const std::string& message, int code) {
    deliver(Host::USER_CLASS, "createUserFailure", {user, email, message}, true, code);
}
void Java_com_norvane_App42UserJNI_loginUserSuccess(const std::string& user, const std::string& session,
                                                    const std::string& extra) {
    deliver(Host::USER_CLASS, "loginUserSuccess", {user, session, extra});
}
void Java_com_norvane_App42UserJNI_loginUserFailure(const std::string& user, int code) {
    deliver(Host::USER_CLASS, "loginUserFailure", {user}, true, code);
}
void Java_com_norvane_App42UserJNI_logoutUserSuccess(const std::string& user) {
    deliver(Host::USER_CLASS, "logoutUserSuccess", {user});
}
void Java_com_norvane_App42UserJNI_logoutUserFailure(const std::string& user, int code) {
    deliver(Host::USER_CLASS, "logoutUserFailure", {user}, true, code);
}
void Java_com_norvane_App42UserJNI_resetUserPassSuccess(const std::string& user, const std::string& a,
                                                        const std::string& b) {
    deliver(Host::USER_CLASS, "resetUserPassSuccess", {user, a, b});
}
void Java_com_norvane_App42UserJNI_resetUserPassFailure(const std::string& user, int code) {
    deliver(Host::USER_CLASS, "resetUserPassFailure", {user}, true, code);
}

void Java_com_norvane_App42EmailJNI_createEmailIdSuccess(const std::string& email) {
    deliver(Host::EMAIL_CLASS, "createEmailIdSuccess", {email});
}
void Java_com_norvane_App42EmailJNI_createEmailIdFailure(const std::string& email, int code) {
    deliver(Host::EMAIL_CLASS, "createEmailIdFailure", {email}, true, code);
}
void Java_com_norvane_App42EmailJNI_removeEmailIdSuccess(const std::string& email) {
    deliver(Host::EMAIL_CLASS, "removeEmailIdSuccess", {email});
}
void Java_com_norvane_App42EmailJNI_removeEmailIdFailure(const std::string& email, int code) {
    deliver(Host::EMAIL_CLASS, "removeEmailIdFailure", {email}, true, code);
}
// The port travels as the result's code and ssl as its flag: port 993 with SSL on arrives as code
// 993, flag true. A negative port drops the entry. The host is text(1) and may be empty.
void Java_com_norvane_App42EmailJNI_getEmailId(const std::string& email, const std::string& host, int port, bool ssl) {
    deliver(Host::EMAIL_CLASS, "getEmailId", {email, host}, true, port, ssl);
}
void Java_com_norvane_App42EmailJNI_getEmailIdsSuccess() { deliver(Host::EMAIL_CLASS, "getEmailIdsSuccess", {}); }
void Java_com_norvane_App42EmailJNI_getEmailIdsFailure(int code) {
    deliver(Host::EMAIL_CLASS, "getEmailIdsFailure", {}, true, code);
}
void Java_com_norvane_App42EmailJNI_sendEmailSuccess(const std::string& from, const std::string& to) {
    deliver(Host::EMAIL_CLASS, "sendEmailSuccess", {from, to});
}
void Java_com_norvane_App42EmailJNI_sendEmailFailure(const std::string& from, const std::string& to, int code) {
    deliver(Host::EMAIL_CLASS, "sendEmailFailure", {from, to}, true, code);
}

void Java_com_norvane_FacebookLoginJNI_doLoginSuccess(const std::string& token) {
    deliver(Host::FACEBOOK_CLASS, "doLoginSuccess", {token});
}
// No code is passed, so the handler sees FAILURE with code 0, and noHost() stays false.
void Java_com_norvane_FacebookLoginJNI_doLoginFailure() { deliver(Host::FACEBOOK_CLASS, "doLoginFailure", {}); }
void Java_com_norvane_FacebookLoginJNI_doLogoutFinished() { deliver(Host::FACEBOOK_CLASS, "doLogoutFinished", {}); }

// The status becomes the code and the kind is ANSWER whatever its value, so the handler must judge
// the status itself. An empty state is let through, as this row requires no names.
void Java_com_sorelabs_brivanta_NetJNI_loadedGame(const std::string& state, int status) {
    deliver(Host::NET_CLASS, "loadedGame", {state}, true, status);
}
void Java_com_sorelabs_brivanta_NetJNI_savedGame(int status) { deliver(Host::NET_CLASS, "savedGame", {}, true, status); }

void Java_com_winclap_WinClapHelper_setJVM(const std::string& rewardClass) {
    // An empty name would replace a stored one and cause later rewardShowed results to be dropped,
    // so the stored class is left as it is.
    if (rewardClass.empty()) {
        Log::print("Host: the reward service registered no class; ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(Host::g_rewardMutex);
    Host::g_rewardClass = rewardClass;
}
// The null class selects the reward row and makes deliver() use the stored class. A waiting
// request matches only if it was made on that class, with REWARD_METHOD and an empty key.
void Java_com_winclap_WinClapHelper_rewardShowed() { deliver(nullptr, "rewardShowed", {}); }
