/*
 * Checks how the account classes handle log-in, log-out, account creation, the display name and a
 * social log-in that is not available. The tests act as the host: they answer recorded calls
 * through the natives, then drain() delivers the result to App42User and on to the delegate.
 * Retries depend on the director's clock, so those tests also call run(). Log-in and name changes
 * go on through the storage queue, which is why storage calls appear among the user calls.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CloudFixture.h"
#include "account/Coins.h"
#include "account/FacebookLogin.h"
#include "account/UserSession.h"
#include "engine/platform/Settings.h"

namespace {

// Writes each callback as one line. The line for failed user data leaves out the error code, so a
// test cannot check that code here.
struct UserRecorder : App42UserDelegate {
    std::vector<std::string> events;
    void createUserSuccess(std::string n, std::string) override { events.push_back("created " + n); }
    void createUserFailure(std::string n, int e) override { events.push_back("create failed " + n + " " + std::to_string(e)); }
    void loginUserSuccess(std::string id) override { events.push_back("logged in " + id); }
    void loginUserFailure(std::string n, int e) override { events.push_back("login failed " + n + " " + std::to_string(e)); }
    void fetchUserDataSuccess(std::string id) override { events.push_back("user data " + id); }
    void fetchUserDataFailure(std::string id, int) override { events.push_back("user data failed " + id); }
    void logoutUserSuccess(std::string n) override { events.push_back("logged out " + n); }
    void logoutUserFailure(std::string n, int e) override { events.push_back("logout failed " + n + " " + std::to_string(e)); }
};

class UserAccounts : public CloudTest {};

// fakeClock is handed over as a plain function and can capture nothing, so its time lives here.
// Time stands still until a test moves it; run() does not change it.
long long g_clock = 0;
long long fakeClock() { return g_clock; }

} // namespace

// Follows a log-in in its two stages: the host's answer stores id and session, then a storage
// request fetches the name. The delegate hears of each stage separately.
TEST_F(UserAccounts, LogInKeepsIdAndSessionFetchesTheNameAndNeverKeepsThePassword) {
    UserRecorder r;
    App42User* u = App42User::getInstance();
    u->setDelegate(&r);
    EXPECT_FALSE(Common::isUserLoggedIn());
    u->loginUserWithMail("ana@example.test", "secreto-1");
    ASSERT_EQ(methods(), std::vector<std::string>{"loginUserWithMail"});
    Java_com_norvane_App42UserJNI_loginUserSuccess("u1", "tok", "");
    drain();
    EXPECT_TRUE(Common::isUserLoggedIn());
    // Reading after restart() shows that the id was written to the file and was not just held in
    // memory.
    EXPECT_EQ(restart()->getString("APP42_USER_ID", ""), "u1");
    EXPECT_EQ(Settings::getInstance()->getString("APP42_SESSION_ID", ""), "tok");
    ASSERT_EQ(calls.back().method, "requestDocument");
    EXPECT_EQ(calls.back().texts, (std::vector<std::string>{"TamberGames", "TG_UserInfo", "u1"}));
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("TamberGames", "TG_UserInfo", "u1", "{\"username\":\"ana\"}");
    drain();
    EXPECT_EQ(u->getUserName(), "ana");
    EXPECT_EQ(r.events, (std::vector<std::string>{"logged in u1", "user data u1"}));
    // Searches the raw settings file. Finding "u1" first proves the right file was read; without
    // that, an empty or missing file would pass the password check too.
    std::ifstream in(Files::writablePath(Settings::FILE_NAME));
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("u1"), std::string::npos);
    EXPECT_EQ(stored.find("secreto"), std::string::npos);
    // The recorder lives on this test's stack, so the delegate is cleared before it goes away.
    u->setDelegate(nullptr);
}

// Error 1 counts as a successful log-out: the session is removed and the delegate hears "logged
// out". Error 5 keeps the user logged in and the session stored.
TEST_F(UserAccounts, LogOutRefusedWithErrorOneStillLogsOutOtherErrorsDoNot) {
    struct Case {
        int error;
        bool loggedOut;
        const char* event;
    };
    for (const Case& c : {Case{1, true, "logged out u1"}, Case{5, false, "logout failed u1 5"}}) {
        SCOPED_TRACE(c.error);
        logIn();
        UserRecorder r;
        App42User::getInstance()->setDelegate(&r);
        App42User::getInstance()->logoutUser();
        ASSERT_EQ(calls.back().method, "logoutUser");
        Java_com_norvane_App42UserJNI_logoutUserFailure("u1", c.error);
        drain();
        EXPECT_EQ(Common::isUserLoggedIn(), !c.loggedOut);
        EXPECT_EQ(r.events, std::vector<std::string>{c.event});
        EXPECT_EQ(restart()->getString("APP42_SESSION_ID", "").empty(), c.loggedOut);
        App42User::getInstance()->setDelegate(nullptr);
        // After error 5 the user is still logged in; this ends the session so that no case leaves
        // one behind.
        App42User::getInstance()->forceLogout();
        calls.clear();
    }
}

// The account name is "mail_" plus the time in UTC to the second, so a taken name (error 2) can
// change only when the clock does. The retry waits for later frames instead of going out at once.
TEST_F(UserAccounts, AMailAccountNameTakenIsCreatedAgainUnderTheNextSecondsName) {
    UserRecorder r;
    App42User* u = App42User::getInstance();
    u->setDelegate(&r);
    App42User::setClockForTests(fakeClock);
    g_clock = 1798156800; // 2026-12-25 00:00:00 UTC
    u->createUserWithMail("ana@example.test", "secreto-1");
    Java_com_norvane_App42UserJNI_createUserFailure("mail_20261225000000", "ana@example.test", "", 2);
    drain();
    EXPECT_EQ(calls.size(), 1u); // not at once: the same second would give the same name
    // Sixty frames pass, enough for the retry, yet the name is the same because g_clock has not
    // moved.
    run(1.0f);                   // the clock has not moved: the same name once more
    Java_com_norvane_App42UserJNI_createUserFailure("mail_20261225000000", "ana@example.test", "", 2);
    drain();
    g_clock += 1;
    run(1.0f);
    Java_com_norvane_App42UserJNI_createUserSuccess("mail_20261225000001", "ana@example.test");
    drain();
    ASSERT_EQ(methods(), (std::vector<std::string>{"createUser", "createUser", "createUser"}));
    EXPECT_EQ(calls[0].texts[0], "mail_20261225000000");
    EXPECT_EQ(calls[1].texts[0], "mail_20261225000000");
    EXPECT_EQ(calls[2].texts[0], "mail_20261225000001");
    EXPECT_EQ(calls[2].texts[2], "secreto-1"); // the retry still carries the typed password
    EXPECT_EQ(r.events, std::vector<std::string>{"created mail_20261225000001"});
    // An e-mail already registered (1) is not retried; it reaches the delegate.
    u->createUserWithMail("ana@example.test", "secreto-1");
    Java_com_norvane_App42UserJNI_createUserFailure("mail_20261225000001", "ana@example.test", "", 1);
    drain();
    EXPECT_EQ(r.events.back(), "create failed mail_20261225000001 1");
    // The fourth call is the new request itself; a retry would need a later frame, and error 1 has
    // already been reported to the delegate.
    EXPECT_EQ(calls.size(), 4u);
    u->setDelegate(nullptr);
}

// The wait doubles after each failure: 1, 2, 4, 8, 16, 32, then 60 seconds where 64 would be due.
TEST_F(UserAccounts, UserInfoRetriesBackOffAndStopAtLogOut) {
    App42User* u = App42User::getInstance();
    u->loginUserSuccess("u1", "tok");
    std::vector<float> gaps;
    float waited = 0;
    // The log-in has already sent the first fetch, so counting starts at 1. Each pass fails the
    // latest fetch and measures how long the next takes to appear.
    size_t fetches = 1;
    for (int attempt = 0; attempt < 8 && waited < 200; ++attempt) {
        Java_com_norvane_App42StorageJNI_requestDocumentFailure("TamberGames", "TG_UserInfo", "u1", 14);
        drain();
        float gap = 0;
        // Time moves in quarter seconds, which is why the check below allows 0.3. The limit of 100
        // lies above the longest wait and ends the loop if no retry comes.
        while (calls.size() == fetches && gap < 100) {
            run(0.25f);
            gap += 0.25f;
        }
        fetches = calls.size();
        gaps.push_back(gap);
        waited += gap;
    }
    ASSERT_GE(gaps.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(gaps[i], std::min(60.0f, float(1 << i)), 0.3f) << i;
    // After a log-out the pending retry does nothing.
    Java_com_norvane_App42StorageJNI_requestDocumentFailure("TamberGames", "TG_UserInfo", "u1", 14);
    drain();
    u->forceLogout();
    const size_t before = calls.size();
    // 70 seconds is longer than the 60-second maximum, so a retry still alive would show up as a
    // new call.
    run(70);
    EXPECT_EQ(calls.size(), before);
}

// The document is fetched before it is saved, so fields the name change does not touch survive:
// "other" is still "kept" in the saved text.
TEST_F(UserAccounts, ANewDisplayNameIsStoredInTheUserInfoDocument) {
    logIn("u1", "ana");
    App42User* u = App42User::getInstance();
    u->setUserName("Ana María");
    ASSERT_EQ(methods(), (std::vector<std::string>{"setUserFirstName", "requestDocument"}));
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("TamberGames", "TG_UserInfo", "u1",
                                                            "{\"username\":\"ana\",\"other\":\"kept\"}");
    drain();
    ASSERT_EQ(calls.back().method, "saveDocument");
    EXPECT_EQ(calls.back().texts[3], "{\"other\":\"kept\",\"userid\":\"u1\",\"username\":\"Ana María\"}");
    EXPECT_EQ(u->getUserName(), "Ana María");
}

// doLogin() must not call the delegate before it returns. The failure arrives with drain(), once,
// and leaves no request in flight.
TEST_F(UserAccounts, TheSocialLogInWithoutAProviderFailsOnTheNextFrame) {
    struct Fb : FacebookLoginDelegate {
        int failures = 0;
        void facebookLoginFailure() override { ++failures; }
    } fb;
    FacebookLogin* f = FacebookLogin::getInstance();
    f->setDelegate(&fb);
    EXPECT_FALSE(f->isAvailable());
    EXPECT_FALSE(f->isLoggedIn());
    EXPECT_EQ(f->getUserId(), "");
    f->doLogin();
    EXPECT_EQ(fb.failures, 0);
    drain();
    EXPECT_EQ(fb.failures, 1);
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u);
    f->setDelegate(nullptr);
}
