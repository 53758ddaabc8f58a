/*
 * Drives the account singleton against a recorded list of cloud calls. Tests log a user in, change
 * the coin balance or ask for a sync or update, then play the cloud's answer themselves by calling
 * the JNI callback and running a few frames so that it takes effect. The results are read from the
 * account in memory, from the device settings and from the document text carried by the last call.
 * Order matters: a callback answers a call already made, and its effects are checked only after
 * frames have run.
 */
#include <gtest/gtest.h>

#include "CloudFixture.h"
#include "account/Coins.h"
#include "account/Pack.h"
#include "account/UserSession.h"
#include "engine/platform/Settings.h"

namespace {

class PlayerAccount : public CloudTest {
protected:
    // Confirms the save in flight as the cloud would.
    void confirmSave(bool ok = true) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own checks.
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().method, "saveDocument");
        if (ok) Java_com_norvane_App42StorageJNI_saveDocumentSuccess("TamberGames", "TGAccountStore", "u1", "{}");
        else Java_com_norvane_App42StorageJNI_saveDocumentFailure("TamberGames", "TGAccountStore", "u1", 14);
        run(2.0f / 60);
    }
};

} // namespace

TEST_F(PlayerAccount, WithNobodyLoggedInCoinsStayInTheDeviceStore) {
    Common::TGAccount* a = Common::TGAccount::getInstance();
    // The account is not up to date here, yet tryUpdate must send nothing: the missing user alone
    // holds the call back.
    EXPECT_FALSE(a->isUpToDate());
    a->tryUpdate();
    EXPECT_TRUE(calls.empty());
    Common::setUserU64("VirtualCurrency", 120);
    EXPECT_EQ(restart()->getString("VirtualCurrency", ""), "120");
    EXPECT_TRUE(a->document().empty());
}

TEST_F(PlayerAccount, SyncMergesLocalCoinsAndClearsThemOnlyOnceTheCloudConfirms) {
    // Set before logIn, so the 120 coins land in the device store; the same call after logIn would
    // change the account instead.
    Common::setUserU64("VirtualCurrency", 120);
    logIn();
    Common::TGAccount* a = Common::TGAccount::getInstance();
    // The account's own 30 coins plus the device's 120 give the 150 expected after the merge.
    a->setValueForKey<unsigned long long>("TGAccountVC", 30);
    a->trySync();
    EXPECT_EQ(a->getVC(), 150u);
    EXPECT_EQ(Common::getUserU64("VirtualCurrency", 0), 150u); // routed to the account
    EXPECT_FALSE(a->isSyncDone());
    // The device copy must outlast the merge until the save is confirmed, or a failed save would
    // lose the coins.
    EXPECT_EQ(Settings::getInstance()->getString("VirtualCurrency", ""), "120");
    // Packs 0 to 10 take priorities 0 to 10 in a fresh account, which makes the pack count 11.
    EXPECT_EQ(a->getPriority(Common::Pack(0).getDB()), 0);
    EXPECT_EQ(a->getPriority(Common::Pack(10).getDB()), 10);
    EXPECT_EQ(a->getValueForKey<int>("TGAccountPackCount", 0), 11);
    confirmSave();
    EXPECT_TRUE(a->isSyncDone());
    EXPECT_TRUE(a->isUpToDate());
    EXPECT_EQ(restart()->getString("VirtualCurrency", "x"), "");
    // Emptying the record lets the next check see only what the second trySync sends.
    calls.clear();
    a->trySync(); // done already
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(a->getVC(), 150u);
}

TEST_F(PlayerAccount, AFailedSaveIsRepeatedAfterTheBackOffWithTheContentAtThatMoment) {
    logIn();
    Common::TGAccount* a = Common::TGAccount::getInstance();
    // 4294967296 is one more than 32 bits can hold; a 32-bit step anywhere on the way would turn
    // it into 0.
    Common::setUserU64("VirtualCurrency", 1ull << 32);
    confirmSave(false);
    Common::TGAccount::getInstance()->setValueForKey<int>("late", 7); // a change after the failed attempt
    const size_t sent = calls.size();
    // With the two frames run in confirmSave this is about 0.93 s after the failure, just short of
    // the one-second back-off; the next 0.2 s passes it.
    run(0.9f);
    EXPECT_EQ(calls.size(), sent);
    run(0.2f);
    ASSERT_EQ(calls.size(), sent + 1);
    const App42Document doc = App42Storage::jsonStringToMap(calls.back().texts[3]);
    EXPECT_EQ(doc.at("TGAccountVC"), "4294967296");
    EXPECT_EQ(doc.at("late"), "7");
    // Sending the repeat is not enough: the account counts as up to date only after the
    // confirmation below.
    EXPECT_FALSE(a->isUpToDate());
    confirmSave();
    EXPECT_TRUE(a->isUpToDate());
    EXPECT_EQ(Common::getUserU64("VirtualCurrency", 0), 1ull << 32);
    // The mirror keeps the balance across a restart of the device.
    EXPECT_EQ(App42Storage::jsonStringToMap(restart()->getString("TGAccountDataKey", "")).at("TGAccountVC"),
              "4294967296");
    // A new process starts from that mirror, not from an empty account.
    App42Storage::resetForTests();
    // Dropping the singletons stands for the end of the process. Settings is not reset with them,
    // because the mirror has to be found there.
    App42User::resetForTests();
    Common::TGAccount::resetForTests();
    EXPECT_TRUE(Common::isUserLoggedIn());
    EXPECT_EQ(Common::getUserU64("VirtualCurrency", 0), 1ull << 32);
}

TEST_F(PlayerAccount, SaveRetriesStopWhenTheUserLogsOut) {
    logIn();
    Common::setUserU64("VirtualCurrency", 5);
    confirmSave(false);
    App42User::getInstance()->forceLogout();
    // Counted after the log-out, so only calls made during the following three seconds can fail
    // the check; the first retry would be due after one.
    const size_t sent = calls.size();
    run(3);
    EXPECT_EQ(calls.size(), sent);
}

TEST_F(PlayerAccount, UpdatePullsTheCloudCopyWhenNothingIsMirroredAndPushesTheMirrorOtherwise) {
    logIn();
    Common::TGAccount* a = Common::TGAccount::getInstance();
    a->tryUpdate();
    ASSERT_EQ(methods(), std::vector<std::string>{"requestDocument"});
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"TamberGames", "TGAccountStore", "u1"}));
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("TamberGames", "TGAccountStore", "u1",
                                                            "{\"TGAccountVC\":\"42\",\"userid\":\"u1\"}");
    run(2.0f / 60);
    EXPECT_EQ(a->getVC(), 42u);
    EXPECT_TRUE(a->isUpToDate());
    a->tryUpdate(); // up to date: nothing
    EXPECT_EQ(calls.size(), 1u);

    // The mirror and its dirty flag are written behind the account's back, which still holds 42.
    // Getting 99 afterwards shows that tryUpdate reads the mirror again before it saves.
    Settings::getInstance()->setString("TGAccountDataKey", "{\"TGAccountVC\":\"99\"}");
    Settings::getInstance()->setBool("TGAccountDirtyKey", true);
    a->tryUpdate();
    ASSERT_EQ(calls.back().method, "saveDocument");
    EXPECT_EQ(App42Storage::jsonStringToMap(calls.back().texts[3]).at("TGAccountVC"), "99");
    EXPECT_EQ(a->getVC(), 99u);
}

// After a log-in the cloud's copy is read before the device's coins and packs are merged into it, so a
// device that never saw the account cannot overwrite what the cloud holds.
TEST_F(PlayerAccount, SyncAfterLogInMergesIntoTheCloudCopyFetchedFirst) {
    struct Case {
        const char* what;
        const char* cloud; // the fetched document
        unsigned long long vc;
        int packCount; // "TGAccountPackCount" after the merge; -1: no merge (already done elsewhere)
    };
    // The device always brings 120 coins and 11 packs: 30 + 120 = 150 coins and 11 + 11 = 22 packs
    // in the first case, 4294967296 + 120 = 4294967416 coins in the third.
    const Case cases[] = {
        {"an account with coins and packs", "{\"TGAccountVC\":\"30\",\"TGAccountPackCount\":\"11\",\"userid\":\"u1\"}",
         150, 22},
        {"a new account (empty document)", "{}", 120, 11},
        {"an account above 32 bits", "{\"TGAccountVC\":\"4294967296\",\"userid\":\"u1\"}", 4294967416ull, 11},
        {"an account merged by another device", "{\"TGAccountVC\":\"30\",\"TGAccountSynced\":\"1\"}", 30, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        // GoogleTest runs SetUp once per test, so each case has to rebuild the fixture by hand
        // after the reset.
        SetUp();
        Common::setUserU64("VirtualCurrency", 120);
        logIn();
        Common::TGAccount* a = Common::TGAccount::getInstance();
        a->syncAfterLogin();
        a->syncAfterLogin(); // a second call while the fetch is out asks nothing more
        ASSERT_EQ(methods(), std::vector<std::string>{"requestDocument"}) << "nothing is saved before the fetch";
        EXPECT_TRUE(a->isFetchingForSync());
        Java_com_norvane_App42StorageJNI_requestDocumentSuccess("TamberGames", "TGAccountStore", "u1", c.cloud);
        run(2.0f / 60);
        EXPECT_FALSE(a->isFetchingForSync());
        EXPECT_EQ(a->getVC(), c.vc);
        if (c.packCount < 0) {
            EXPECT_EQ(calls.size(), 1u);
            // The device's own coins are not lost: they stay for when nobody is logged in.
            EXPECT_EQ(Settings::getInstance()->getString("VirtualCurrency", ""), "120");
            continue;
        }
        ASSERT_EQ(calls.back().method, "saveDocument");
        const App42Document saved = App42Storage::jsonStringToMap(calls.back().texts[3]);
        EXPECT_EQ(saved.at("TGAccountVC"), std::to_string(c.vc));
        EXPECT_EQ(saved.at("TGAccountPackCount"), std::to_string(c.packCount));
        // The device's packs go behind those of the cloud, so pack 0 gets the count before the
        // merge as its priority: 22 - 11 = 11, or 0 for a new account.
        EXPECT_EQ(saved.at(std::string("TGAccountPack-") + Common::Pack(0).getDB() + "-prio"), std::to_string(c.packCount - 11));
        EXPECT_EQ(saved.at("TGAccountSynced"), "1");
        EXPECT_EQ(Settings::getInstance()->getString("VirtualCurrency", ""), "120"); // until confirmed
        confirmSave();
        EXPECT_TRUE(a->isSyncDone());
        EXPECT_EQ(restart()->getString("VirtualCurrency", "x"), "");
        EXPECT_EQ(Common::getUserU64("VirtualCurrency", 0), c.vc);
    }
}

TEST_F(PlayerAccount, AFailedFetchBeforeTheMergeIsRetriedAndALogOutDropsTheMerge) {
    Common::setUserU64("VirtualCurrency", 120);
    logIn();
    Common::TGAccount* a = Common::TGAccount::getInstance();
    a->syncAfterLogin();
    Java_com_norvane_App42StorageJNI_requestDocumentFailure("TamberGames", "TGAccountStore", "u1", 14);
    run(0.5f);
    EXPECT_EQ(methods(), std::vector<std::string>{"requestDocument"}) << "no merge into a copy never read";
    run(0.6f); // the back-off's first second
    ASSERT_EQ(methods(), (std::vector<std::string>{"requestDocument", "requestDocument"}));
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("TamberGames", "TGAccountStore", "u1",
                                                            "{\"TGAccountVC\":\"30\"}");
    run(2.0f / 60);
    ASSERT_EQ(calls.back().method, "saveDocument");
    EXPECT_EQ(App42Storage::jsonStringToMap(calls.back().texts[3]).at("TGAccountVC"), "150");

    // Again, logging out while the fetch waits for its retry.
    resetAll();
    SetUp();
    Common::setUserU64("VirtualCurrency", 120);
    logIn();
    a = Common::TGAccount::getInstance();
    a->syncAfterLogin();
    Java_com_norvane_App42StorageJNI_requestDocumentFailure("TamberGames", "TGAccountStore", "u1", 14);
    run(0.1f);
    // The log-out falls 0.1 s into the back-off, and three more seconds pass the moment the retry
    // was due.
    App42User::getInstance()->forceLogout();
    run(3);
    EXPECT_EQ(methods(), std::vector<std::string>{"requestDocument"});
    EXPECT_FALSE(a->isFetchingForSync());
    // With nobody logged in the balance comes from the device store again, still 120 because no
    // merge took place.
    EXPECT_EQ(Common::getUserU64("VirtualCurrency", 0), 120u);
}
