// The account code against a real brivanta-server on loopback, through the desktop host's services:
// an account is created and logged in, coins are merged and saved, and both come back after the game
// and the server restart, and on a second device that logs in to the same account.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "account/App42Storage.h"
#include "account/App42User.h"
#include "account/Coins.h"
#include "account/TGAccount.h"
#include "account/UserSession.h"
#include "engine/core/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "host/HostBridge.h"
#include "platform/desktop/CloudService.h"
#include "server/ServerProcess.h"

namespace {

struct UserEvents : App42UserDelegate {
    std::vector<std::string> events;
    void createUserSuccess(std::string n, std::string) override { events.push_back("created"); }
    void createUserFailure(std::string, int e) override { events.push_back("create failed " + std::to_string(e)); }
    void loginUserSuccess(std::string) override { events.push_back("logged in"); }
    void loginUserFailure(std::string, int e) override { events.push_back("login failed " + std::to_string(e)); }
    void fetchUserDataSuccess(std::string) override { events.push_back("user data"); }
    void logoutUserSuccess(std::string) override { events.push_back("logged out"); }
    void resetUserPassSuccess(std::string, std::string, std::string) override { events.push_back("reset sent"); }
    void resetUserPassFailure(std::string, int e) override { events.push_back("reset failed " + std::to_string(e)); }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

class AccountsOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        ASSERT_FALSE(dir.path().empty());
        ASSERT_TRUE(server.start(dir.path() + "/server", {"--login-address-limit", "100000"}));
        device(dir.path() + "/device1");
    }
    void TearDown() override {
        dropDevice();
        Files::resetForTests();
        Settings::resetForTests();
        Log::setQuiet(false);
    }
    // A fresh process of the game on a data folder.
    void device(const std::string& data) {
        dropDevice();
        Files::setWritableDir(data);
        Settings::resetForTests();
        cloud = DesktopHost::CloudService::create("wss://127.0.0.1:" + std::to_string(server.port()));
        cloud->registerAll();
        App42User::getInstance()->setDelegate(&events);
    }
    void dropDevice() {
        App42User::getInstance()->setDelegate(nullptr);
        App42Storage::resetForTests();
        if (cloud) cloud->unregisterAll();
        cloud.reset();
        Host::HostBridge::resetForTests();
        App42User::resetForTests();
        Common::TGAccount::resetForTests();
    }
    // Runs frames (results, the director's clock) until done() holds or 15 seconds passed.
    template <typename F>
    bool until(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            cloud->poll();
            Host::HostBridge::getInstance()->drainResults();
            Director::getInstance()->tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool synced() {
        Common::TGAccount* a = Common::TGAccount::getInstance();
        return a->isUpToDate() && !App42Storage::getInstance()->hasCurrentRequest();
    }

    TestServer::TempDir dir;
    TestServer::ServerProcess server;
    std::shared_ptr<DesktopHost::CloudService> cloud;
    UserEvents events;
};

} // namespace

TEST_F(AccountsOnServer, CreateLogInSaveCoinsAndReadThemBackAfterARestartOfBoth) {
    const std::string email = "ana@example.test", password = "secreto-1";
    Common::setUserU64(Common::VIRTUAL_CURRENCY_KEY, 120); // earned before the account existed
    App42User* u = App42User::getInstance();
    u->loginUserWithMail(email, password);
    ASSERT_TRUE(until([&] { return events.has("login failed 1"); })) << ::testing::PrintToString(events.events);
    u->createUserWithMail(email, password);
    ASSERT_TRUE(until([&] { return events.has("created"); })) << ::testing::PrintToString(events.events);
    u->createUserWithMail(email, password); // the same address again
    ASSERT_TRUE(until([&] { return events.has("create failed 1"); }));
    u->loginUserWithMail(email, "wrong-password");
    ASSERT_TRUE(until([&] { return events.events.back() == "login failed 1"; }));
    u->loginUserWithMail(email, password);
    ASSERT_TRUE(until([&] { return events.has("user data"); })) << ::testing::PrintToString(events.events);
    EXPECT_TRUE(Common::isUserLoggedIn());
    u->setUserName("ana");
    Common::TGAccount::getInstance()->trySync();
    ASSERT_TRUE(until([&] { return Common::TGAccount::getInstance()->isSyncDone() && synced(); }));
    EXPECT_EQ(Common::getUserU64(Common::VIRTUAL_CURRENCY_KEY, 0), 120u);
    EXPECT_EQ(Settings::getInstance()->getString(Common::VIRTUAL_CURRENCY_KEY, "x"), "");
    Common::setUserU64(Common::VIRTUAL_CURRENCY_KEY, (1ull << 32) + 30);
    ASSERT_TRUE(until([&] { return synced(); }));

    // Both programs stop and start again; the game logs in with its stored session.
    ASSERT_TRUE(server.stop());
    dropDevice();
    ASSERT_TRUE(server.start(dir.path() + "/server", {"--login-address-limit", "100000"}));
    device(dir.path() + "/device1");
    EXPECT_TRUE(Common::isUserLoggedIn());
    EXPECT_EQ(Common::getUserU64(Common::VIRTUAL_CURRENCY_KEY, 0), (1ull << 32) + 30);
    ASSERT_TRUE(until([&] { return App42User::getInstance()->getUserName() == "ana"; }));
    Common::setUserU64(Common::VIRTUAL_CURRENCY_KEY, (1ull << 32) + 31); // saved with the restored session
    ASSERT_TRUE(until([&] { return synced(); }));

    // A second device pulls the account from the server.
    device(dir.path() + "/device2");
    EXPECT_FALSE(Common::isUserLoggedIn());
    App42User::getInstance()->loginUserWithMail(email, password);
    ASSERT_TRUE(until([&] { return Common::isUserLoggedIn() && App42User::getInstance()->getUserName() == "ana"; }));
    Common::TGAccount::getInstance()->tryUpdate();
    ASSERT_TRUE(until([&] { return synced(); }));
    EXPECT_EQ(Common::getUserU64(Common::VIRTUAL_CURRENCY_KEY, 0), (1ull << 32) + 31);

    // Recovery of an unknown address fails; of a known one the service mails the owner.
    events.events.clear();
    App42User::getInstance()->resetUserPass("nobody@example.test", "");
    ASSERT_TRUE(until([&] { return !events.events.empty(); }));
    EXPECT_EQ(events.events[0], "reset failed 7");
    App42User::getInstance()->resetUserPass(email, "");
    ASSERT_TRUE(until([&] { return events.has("reset sent"); }));

    App42User::getInstance()->logoutUser();
    ASSERT_TRUE(until([&] { return events.has("logged out"); }));
    EXPECT_FALSE(Common::isUserLoggedIn());
}

// The server takes no account without a password, and the desktop has no social provider to vouch for
// one: the social account's requests fail with codes the log-in screen turns into its social message
// (4 is not "exists", so no log-in to it follows; 1 is a refused log-in), and nobody is logged in.
TEST_F(AccountsOnServer, SocialAccountsWithoutAPasswordAreRefused) {
    App42User* u = App42User::getInstance();
    u->createUserWithFB("12345", "ana@example.test");
    ASSERT_TRUE(until([&] { return events.has("create failed 4"); })) << ::testing::PrintToString(events.events);
    u->loginUserWithFB("12345");
    ASSERT_TRUE(until([&] { return events.has("login failed 1"); })) << ::testing::PrintToString(events.events);
    EXPECT_FALSE(Common::isUserLoggedIn());
}

TEST_F(AccountsOnServer, WithNoServerEveryRequestFailsAndNothingWaits) {
    ASSERT_TRUE(server.stop());
    App42User::getInstance()->loginUserWithMail("ana@example.test", "secreto-1");
    ASSERT_TRUE(until([&] { return !events.events.empty(); }));
    EXPECT_EQ(events.events[0], "login failed 100");
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u);
}
