/*
 * Checks the storage queue and the conversion between documents and JSON text. In the queue tests
 * a request becomes a recorded host call, the test answers it through a native, and drain() hands
 * the answer to the delegate and lets the next request out. The order matters: until drain() runs,
 * an answer given through a native changes nothing. The JSON test needs no host and calls the
 * static converters directly.
 */
#include <gtest/gtest.h>

#include "CloudFixture.h"

namespace {

// Turns each callback into one line of text, so a test can compare order, collection and error
// code in a single check. onSaveFailure lets a test issue a new request while the storage is still
// inside a delegate call.
struct Recorder : App42StorageDelegate {
    std::vector<std::string> events;
    std::function<void()> onSaveFailure;
    void getDocumentSuccess(std::string, std::string c, std::string, App42Document d) override {
        events.push_back("get ok " + c + " " + App42Storage::mapToJSONString(d));
    }
    void getDocumentFailure(std::string, std::string c, std::string, App42StorageError e) override {
        events.push_back("get fail " + c + " " + std::to_string(e));
    }
    void saveDocumentSuccess(std::string, std::string c, std::string, App42Document) override {
        events.push_back("save ok " + c);
    }
    void saveDocumentFailure(std::string, std::string c, std::string, App42StorageError e) override {
        events.push_back("save fail " + c + " " + std::to_string(e));
        if (onSaveFailure) onSaveFailure();
    }
};

class StorageQueue : public CloudTest {};

} // namespace

// Two saves are asked for, but only the first reaches the host; the second leaves during the
// drain() that reports the first.
TEST_F(StorageQueue, OneRequestInFlightTheNextGoesOutAfterTheDelegateHeard) {
    Recorder r;
    App42Storage* s = App42Storage::getInstance();
    // The caller's "userid" is overwritten with the request's own user: "forged" becomes "u1" in
    // the text sent. The second save shows the field is added when the caller gives none.
    s->saveDocumentWithUserId("db", "one", "u1", {{"a", "1"}, {"userid", "forged"}}, &r);
    s->saveDocumentWithUserId("db", "two", "u1", {{"b", "2"}}, &r);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texts, (std::vector<std::string>{"db", "one", "u1", "{\"a\":\"1\",\"userid\":\"u1\"}"}));
    Java_com_norvane_App42StorageJNI_saveDocumentSuccess("db", "one", "u1", "{}");
    EXPECT_EQ(calls.size(), 1u); // nothing moves before the main loop takes the result
    drain();
    EXPECT_EQ(r.events, std::vector<std::string>{"save ok one"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].texts[1], "two");
    EXPECT_EQ(calls[1].texts[3], "{\"b\":\"2\",\"userid\":\"u1\"}");
}

// Covers a request that fails without ever reaching the host: it must not block those behind it,
// and a request made from its failure callback must join the end of the queue.
TEST_F(StorageQueue, WithoutAUserTheRequestFailsAtOnceWithZeroAndTheNextOneGoes) {
    Recorder r;
    App42Storage* s = App42Storage::getInstance();
    r.onSaveFailure = [&] { s->requestDocumentWithUserId("db", "retry", "u1", &r); }; // queued from inside
    s->saveDocumentWithUserId("db", "first", "u1", {}, &r);
    s->saveDocument("db", "nobody", {{"k", "v"}}, &r); // nobody is logged in: no user id
    s->requestDocumentWithUserId("db", "after", "u1", &r);
    Java_com_norvane_App42StorageJNI_saveDocumentSuccess("db", "first", "u1", "{}");
    drain();
    // A single drain() does three things here: it reports "first", fails "nobody" with 0, and
    // sends "after". That is why two events stand against two host calls, none of them for
    // "nobody".
    EXPECT_EQ(r.events, (std::vector<std::string>{"save ok first", "save fail nobody 0"}));
    ASSERT_EQ(methods(), (std::vector<std::string>{"saveDocument", "requestDocument"}));
    EXPECT_EQ(calls[1].texts[1], "after"); // the retry queued from the delegate waits behind it
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "after", "u1", "{\"x\":\"1\"}");
    drain();
    EXPECT_EQ(calls.back().texts[1], "retry");
}

// An answer must match the request in flight by collection, user and kind (get or save). Otherwise
// a late or stray answer would complete the wrong request and push the queue on.
TEST_F(StorageQueue, AResultForAnotherRequestIsIgnoredAndTheCurrentStaysInFlight) {
    Recorder r;
    App42Storage* s = App42Storage::getInstance();
    s->requestDocumentWithUserId("db", "mine", "u1", &r);
    s->requestDocumentWithUserId("db", "next", "u1", &r);
    // These calls go straight to the storage and not through a native, so no drain() is needed
    // before checking.
    s->requestDocumentSuccess("db", "other", "u1", {}); // another collection
    s->requestDocumentSuccess("db", "mine", "u2", {});  // another user
    s->saveDocumentSuccess("db", "mine", "u1", {});     // a save's answer to a get
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(s->hasCurrentRequest());
    EXPECT_EQ(s->queuedCount(), 1u);
    EXPECT_EQ(calls.size(), 1u);
    // Through the host the same: a native naming no request in flight is dropped.
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "other", "u1", "{}");
    drain();
    EXPECT_TRUE(r.events.empty());
    // The matching failure passes its code 7 on unchanged and frees the queue, so "next" becomes
    // the second host call.
    Java_com_norvane_App42StorageJNI_requestDocumentFailure("db", "mine", "u1", 7);
    drain();
    EXPECT_EQ(r.events, std::vector<std::string>{"get fail mine 7"});
    EXPECT_EQ(calls.size(), 2u);
}

// With the storage class unregistered no answer can ever come. The request must end with -1 and
// leave no current request, or later ones would wait behind it.
TEST_F(StorageQueue, AHostWithoutTheServiceFailsTheRequestInsteadOfWaitingForEver) {
    Host::HostBridge::getInstance()->unregisterClass(Host::STORAGE_CLASS);
    Recorder r;
    App42Storage::getInstance()->requestDocumentWithUserId("db", "c", "u1", &r);
    drain();
    EXPECT_EQ(r.events, std::vector<std::string>{"get fail c -1"});
    EXPECT_FALSE(App42Storage::getInstance()->hasCurrentRequest());
}

TEST_F(StorageQueue, CancellingDropsEveryRequestWithoutADelegateCall) {
    Recorder r;
    App42Storage* s = App42Storage::getInstance();
    s->requestDocumentWithUserId("db", "a", "u1", &r);
    s->requestDocumentWithUserId("db", "b", "u1", &r);
    s->cancelAllRequests();
    // An answer to a cancelled request can still arrive. It must find nothing to match and stay
    // silent.
    Java_com_norvane_App42StorageJNI_requestDocumentSuccess("db", "a", "u1", "{}");
    drain();
    EXPECT_TRUE(r.events.empty());
    EXPECT_FALSE(s->hasCurrentRequest());
    EXPECT_EQ(s->queuedCount(), 0u);
}

TEST(StorageJson, MapsAndVectorsToAndFromText) {
    using S = App42Storage;
    EXPECT_EQ(S::mapToJSONString({}), "{}");
    EXPECT_EQ(S::mapToJSONString({{"b", "x"}, {"a", "1"}}), "{\"a\":\"1\",\"b\":\"x\"}");
    // The quote, backslash and newline are escaped, while the two UTF-8 bytes of the accented
    // letter pass through as they are.
    EXPECT_EQ(S::mapToJSONString({{"q\"", "a\\b\n\xc3\xb1"}}), "{\"q\\\"\":\"a\\\\b\\n\xc3\xb1\"}");
    EXPECT_EQ(S::vectorToJSONString({}), "[]");
    EXPECT_EQ(S::vectorToJSONString({"x", "y\""}), "[\"x\",\"y\\\"\"]");

    struct Case {
        const char* json;
        App42Document map;
    };
    // Text that is not a JSON object gives an empty map. Values that are not strings become their
    // JSON text: 5 gives "5", and a nested object stays as text. Large integers keep all digits,
    // but fractions keep six significant ones, so 3.14159265 becomes 3.14159. Of two equal keys
    // the last wins.
    const Case cases[] = {
        {"[1,2]", {}},
        {"not json", {}},
        {"", {}},
        {"\"text\"", {}},
        {"{\"n\":5,\"s\":\"x\",\"o\":{\"k\":true}}", {{"n", "5"}, {"o", "{\"k\":true}"}, {"s", "x"}}},
        {"{\"big\":18446744073709551615,\"neg\":-3,\"f\":1.5,\"g\":3.14159265}",
         {{"big", "18446744073709551615"}, {"neg", "-3"}, {"f", "1.5"}, {"g", "3.14159"}}},
        {"{\"a\":null,\"b\":false,\"c\":[1,\"z\"]}", {{"a", "null"}, {"b", "false"}, {"c", "[1,\"z\"]"}}},
        {"{\"d\":\"first\",\"d\":\"second\"}", {{"d", "second"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(S::jsonStringToMap(c.json), c.map) << c.json;
    // A 20-digit number held as text and UTF-8 text must both survive the round trip unchanged.
    const App42Document round = {{"TGAccountVC", "18446744073709551615"}, {"w", "\xc2\xbfqu\xc3\xa9?"}};
    EXPECT_EQ(S::jsonStringToMap(S::mapToJSONString(round)), round);

    // Elements follow the same rule as map values. An object or broken text gives an empty vector.
    EXPECT_EQ(S::jsonStringToVector("[\"a\",2,{\"k\":1}]"), (std::vector<std::string>{"a", "2", "{\"k\":1}"}));
    EXPECT_TRUE(S::jsonStringToVector("{\"a\":1}").empty());
    EXPECT_TRUE(S::jsonStringToVector("[").empty());
}
