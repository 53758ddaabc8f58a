// The host bridge: the registry and its signatures, skipped methods and what their callers hear, the
// hand-off of results from other threads to the frame's drain, and results that match no request.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/platform/Log.h"
#include "host/HostBridge.h"
#include "host/Natives.h"

using Host::HostBridge;
using Host::HostResult;

namespace {

// The bridge is a singleton, so it is reset on both sides of each test; registered methods, open
// requests and queued results would otherwise carry over.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        HostBridge::resetForTests();
    }
    void TearDown() override {
        HostBridge::resetForTests();
        Log::setQuiet(false);
    }
    static HostBridge* bridge() { return HostBridge::getInstance(); }
    // A storage request that records its results.
    void requestDocument(const std::string& user, std::vector<HostResult>& out) {
        // The names go in twice: the first list holds the arguments for the host's method, the
        // second the names by which a later result finds this request. `out` is held by reference
        // and must live until the answer has been drained.
        bridge()->request(Host::STORAGE_CLASS, "requestDocument",
                          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {"db", "coll", user},
                          {"db", "coll", user}, [&out](const HostResult& r) { out.push_back(r); });
    }
    // The method does nothing, so a request stays in flight until the test itself plays the host
    // and calls one of the Java_ functions.
    void registerStorage() {
        bridge()->registerMethod(Host::STORAGE_CLASS, "requestDocument",
                                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                 [](const Host::Args&) { return Host::Value{}; });
    }
};

// Parameters come out as one letter each, with S for a string: three strings, an int and a boolean
// give "SSSIZ". Text left over after the return type, as in "()VV", makes the whole signature
// invalid, and so does a JNI type the bridge does not handle, such as J.
TEST(HostSignature, ParsesTheTypesItKnowsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool valid;
        const char* params;
        char ret;
    } cases[] = {
        {"()V", true, "", 'V'},
        {"()Z", true, "", 'Z'},
        {"(Ljava/lang/String;Ljava/lang/String;)V", true, "SS", 'V'},
        {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZ)V", true, "SSSIZ", 'V'},
        {"()Ljava/lang/String;", true, "", 'S'},
        {"", false, "", 'V'},
        {"()", false, "", 'V'},
        {"(V)V", false, "", 'V'},
        {"(J)V", false, "", 'V'},
        {"(Ljava/lang/Object;)V", false, "", 'V'},
        {"(Ljava/lang/String)V", false, "", 'V'},
        {"()VV", false, "", 'V'},
    };
    for (const Case& c : cases) {
        Host::Signature sig = Host::parseSignature(c.text);
        EXPECT_EQ(sig.valid, c.valid) << c.text;
        // For a refused signature only the flag counts; the table's other columns are fillers.
        if (!c.valid) continue;
        EXPECT_EQ(std::string(sig.params.begin(), sig.params.end()), c.params) << c.text;
        EXPECT_EQ(sig.ret, c.ret) << c.text;
    }
}

TEST_F(HostBridgeTest, RegisteredMethodsAreKeyedByClassNameAndSignature) {
    std::vector<std::string> seen;
    ASSERT_TRUE(bridge()->registerMethod("a/B", "track", Host::SIG_SS_VOID, [&](const Host::Args& a) {
        seen.push_back(std::get<std::string>(a[0]) + "|" + std::get<std::string>(a[1]));
        return Host::Value{};
    }));
    // A call goes through only when class, name and signature all match and the arguments fit the
    // signature in number and type. The four calls after this one each break one of these.
    EXPECT_TRUE(bridge()->call("a/B", "track", Host::SIG_SS_VOID, {"x", "y"}));
    EXPECT_FALSE(bridge()->call("a/B", "track", Host::SIG_S_VOID, {"x"}));       // another signature
    EXPECT_FALSE(bridge()->call("a/C", "track", Host::SIG_SS_VOID, {"x", "y"})); // another class
    EXPECT_FALSE(bridge()->call("a/B", "track", Host::SIG_SS_VOID, {"x", 3}));   // arguments that do not fit
    EXPECT_FALSE(bridge()->call("a/B", "track", Host::SIG_SS_VOID, {"x"}));
    // The refused calls must not have reached the handler, so just the first one left a trace.
    EXPECT_EQ(seen, std::vector<std::string>{"x|y"});
    // A signature that cannot be parsed is refused when the method is registered, not at the first
    // call.
    EXPECT_FALSE(bridge()->registerMethod("a/B", "bad", "(X)V", [](const Host::Args&) { return Host::Value{}; }));
}

TEST_F(HostBridgeTest, AMissingMethodIsSkippedQueriesCountAsNoAndTheSkipIsLoggedOnce) {
    // Capture starts before the first call, since the skip is logged just once for the two
    // identical calls.
    Log::Capture log;
    EXPECT_FALSE(bridge()->call(Host::ANALYTICS_CLASS, "cacheInterstitial", Host::SIG_VOID));
    EXPECT_FALSE(bridge()->call(Host::ANALYTICS_CLASS, "cacheInterstitial", Host::SIG_VOID));
    EXPECT_FALSE(bridge()->callBool(Host::ANALYTICS_CLASS, "hasCachedInterstitial"));
    EXPECT_EQ(bridge()->callString(Host::FACEBOOK_CLASS, "getName"), "");
    EXPECT_EQ(log.count("cacheInterstitial"), 1u);
    // A query registered with another return type is no answer either.
    bridge()->registerMethod("a/B", "odd", Host::SIG_BOOL, [](const Host::Args&) { return Host::Value{7}; });
    // The handler returns the integer 7 for a boolean signature. It must count as no, not be
    // converted to true.
    EXPECT_FALSE(bridge()->callBool("a/B", "odd"));
}

TEST_F(HostBridgeTest, ARequestToAMissingMethodIsAnsweredOnTheNextFrameSoItsCallerNeverWaits) {
    std::vector<HostResult> results;
    requestDocument("ana", results);
    EXPECT_TRUE(results.empty()); // not inside the caller's own call
    // With no method to call, the request is not kept open; its failure is queued like any other
    // result and delivered by the drain.
    EXPECT_EQ(bridge()->requestsInFlight(), 0u);
    EXPECT_EQ(bridge()->drainResults(), 1u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, HostResult::FAILURE);
    EXPECT_TRUE(results[0].noHost());
}

// Follows one result across threads: the host's thread only queues it and calls the wake hook, and
// the callback runs inside drainResults(), on the thread that drains.
TEST_F(HostBridgeTest, AResultFromAnotherThreadWaitsForTheNextDrainAndRunsOnTheMainThread) {
    registerStorage();
    std::vector<HostResult> results;
    std::thread::id ranOn;
    bridge()->request(Host::STORAGE_CLASS, "requestDocument",
                      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {"db", "coll", "ana"},
                      {"db", "coll", "ana"}, [&](const HostResult& r) {
                          results.push_back(r);
                          ranOn = std::this_thread::get_id();
                      });
    ASSERT_EQ(bridge()->requestsInFlight(), 1u);
    // Atomic because the hook is called on the host's thread.
    std::atomic<int> wakes{0};
    bridge()->setWakeHook([&] { ++wakes; });
    std::thread host([] { Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "coll", "ana", "{\"a\":\"1\"}"); });
    // Joining first makes sure the result is queued before the checks, so that an empty `results`
    // shows it is waiting and not merely late.
    host.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(bridge()->queuedCount(), 1u);
    bridge()->drainResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(results[0].kind, HostResult::SUCCESS);
    EXPECT_EQ(results[0].texts.back(), "{\"a\":\"1\"}");
    EXPECT_EQ(bridge()->requestsInFlight(), 0u);
}

// A drain runs what was queued when it began. Work that keeps posting more work therefore cannot
// hold up a frame without end.
TEST_F(HostBridgeTest, WorkPostedDuringADrainRunsAtTheNextOne) {
    std::vector<int> order;
    bridge()->post([&] {
        order.push_back(1);
        bridge()->post([&] { order.push_back(2); });
    });
    EXPECT_EQ(bridge()->drainResults(), 1u);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(bridge()->drainResults(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(HostBridgeTest, ManyThreadsPostingWhileTheMainThreadDrainsLoseNothing) {
    std::atomic<int> ran{0};
    constexpr int THREADS = 4, EACH = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&] {
            // Each piece of work adds one, so 4 threads with 500 posts each must end at 2000.
            for (int i = 0; i < EACH; ++i) bridge()->post([&] { ++ran; });
        });
    // The extra 1 counts passes that found nothing, so the loop ends even if work were lost. It
    // may also stop while threads are still posting; the join and the last drain below pick up
    // whatever remains.
    size_t drained = 0;
    while (ran.load() < THREADS * EACH && drained < 100000) drained += bridge()->drainResults() + 1;
    for (auto& t : threads) t.join();
    bridge()->drainResults();
    EXPECT_EQ(ran.load(), THREADS * EACH);
}

TEST_F(HostBridgeTest, ResultsFindTheirRequestByItsNamesAndAResultForNoRequestIsDropped) {
    registerStorage();
    std::vector<HostResult> ana, ben;
    requestDocument("ana", ana);
    requestDocument("ben", ben);
    // The answers arrive in the opposite order to the requests, so pairing them by order would
    // give each caller the other's result.
    Java_com_norvane_App42StorageJNI_requestDocumentFailure("db", "coll", "ben", 404);
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "coll", "ana", "{}");
    Log::Capture log;
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "coll", "carla", "{}"); // never asked
    // The first answer for "ana" uses up her request, which leaves this one nothing to match.
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "coll", "ana", "{}");   // a second answer
    bridge()->drainResults();
    ASSERT_EQ(ana.size(), 1u);
    ASSERT_EQ(ben.size(), 1u);
    EXPECT_EQ(ana[0].kind, HostResult::SUCCESS);
    EXPECT_EQ(ben[0].kind, HostResult::FAILURE);
    EXPECT_EQ(ben[0].code, 404);
    EXPECT_EQ(log.count("for no request in flight"), 2u);
    EXPECT_EQ(bridge()->requestsInFlight(), 0u);
}

TEST_F(HostBridgeTest, ResultsWithImpossibleValuesAreDroppedBeforeTheyReachTheMainLoop) {
    registerStorage();
    std::vector<HostResult> results;
    requestDocument("ana", results);
    Log::Capture log;
    // Five results that are refused before the queue: a negative error code, an empty collection
    // name, an empty user name, a negative number for a saved game and a reward with no class set.
    // The first carries the names of the open request, yet must not close it.
    Java_com_norvane_App42StorageJNI_requestDocumentFailure("db", "coll", "ana", -5);
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "", "ana", "{}");
    Java_com_norvane_App42UserJNI_loginUserFailure("", 3);
    Java_com_sorelabs_brivanta_NetJNI_savedGame(-1);
    Java_com_winclap_WinClapHelper_rewardShowed(); // no reward class registered yet
    EXPECT_EQ(bridge()->queuedCount(), 0u);
    EXPECT_EQ(log.count("dropped"), 5u);
    bridge()->drainResults();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(bridge()->requestsInFlight(), 1u); // still waiting for its one real answer
}

// One request may get several results: each getEmailId reaches the callback and leaves the request
// open, and getEmailIdsSuccess closes it. A log-in with mail is closed by loginUserSuccess
// although the method called has another name.
TEST_F(HostBridgeTest, PartialResultsComeBeforeTheFinalOneAndLogInsWithMailShareTheLogInAnswers) {
    bridge()->registerMethod(Host::EMAIL_CLASS, "getEmailIds", Host::SIG_VOID, [](const Host::Args&) { return Host::Value{}; });
    bridge()->registerMethod(Host::USER_CLASS, "loginUserWithMail", Host::SIG_SS_VOID,
                             [](const Host::Args&) { return Host::Value{}; });
    std::vector<std::string> seen;
    bridge()->request(Host::EMAIL_CLASS, "getEmailIds", Host::SIG_VOID, {}, {},
                      [&](const HostResult& r) { seen.push_back(r.native + (r.texts.empty() ? "" : ":" + r.texts[0])); });
    // No names are given to match by: the request knows the mail address, while the answer carries
    // the user name "ana".
    bridge()->request(Host::USER_CLASS, "loginUserWithMail", Host::SIG_SS_VOID, {"a@b.c", "pw"}, {},
                      [&](const HostResult& r) { seen.push_back(r.native); });
    Java_com_norvane_App42EmailJNI_getEmailId("one@x.org", "smtp.x.org", 587, true);
    Java_com_norvane_App42EmailJNI_getEmailId("two@x.org", "smtp.x.org", 587, true);
    Java_com_norvane_App42EmailJNI_getEmailIdsSuccess();
    Java_com_norvane_App42UserJNI_loginUserSuccess("ana", "session", "");
    bridge()->drainResults();
    // Both callbacks write to one list, so this also checks that results are delivered in the
    // order they arrived.
    EXPECT_EQ(seen, (std::vector<std::string>{"getEmailId:one@x.org", "getEmailId:two@x.org", "getEmailIdsSuccess",
                                              "loginUserSuccess"}));
    EXPECT_EQ(bridge()->requestsInFlight(), 0u);
}

TEST_F(HostBridgeTest, AHostThatAnswersInsideTheCallStillFindsTheRequest) {
    // Names the class that rewards belong to; without it rewardShowed() would be dropped, as the
    // test of impossible values shows.
    Java_com_winclap_WinClapHelper_setJVM("com/winclap/WinClapHelper");
    // Answers while request() is still calling it, so the result exists before the caller gets
    // control back. It must still be paired with that request at the drain.
    bridge()->registerMethod("com/winclap/WinClapHelper", Host::REWARD_METHOD, Host::SIG_S_VOID, [](const Host::Args&) {
        Java_com_winclap_WinClapHelper_rewardShowed();
        return Host::Value{};
    });
    int answers = 0;
    // The callback adds 1 for a result of kind ANSWER and 0 for another kind, so a failure would
    // leave the count at 0.
    EXPECT_TRUE(bridge()->request("com/winclap/WinClapHelper", Host::REWARD_METHOD, Host::SIG_S_VOID, {"Omnisaber"}, {},
                                  [&](const HostResult& r) { answers += r.kind == HostResult::ANSWER; }));
    bridge()->drainResults();
    EXPECT_EQ(answers, 1);
}

} // namespace
