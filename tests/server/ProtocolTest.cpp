// The message decoder and checker, and how the server treats malformed, oversized and flooding clients.
#include "Fixture.h"
#include "platform/net/Protocol.h"

using namespace TestServer;

namespace {

// Runs one message through the two steps a request takes, decoding and then validation, and folds
// the result into a single number for the tables below. The first tests use it and the Base64
// functions without a server. The later ones send raw text to the suite's server, or use the
// client library, to see which errors only earn a reply, which close the connection, and whether
// other clients carry on.
int check(const std::string& text) {
    Net::Object message;
    std::string error;
    // Marks text refused by the decoder, so a case can tell it apart from a request refused by
    // validation.
    if (!Net::decodeMessage(text, Net::requestLimits(), message, error)) return -100;
    Net::Request r;
    return Net::validateRequest(message, r, error);
}

// The table fixes which step refuses what. An id of 1.5 or a nested document value fails in
// decoding, while an id of "1" decodes and is then refused as a bad request. A move of 1025
// characters is a bad request, but a state of 70000 has its own code, too large.
TEST(ProtocolCheck, RequestsAreCheckedAgainstTheirOperation) {
    // As a session, 64 hex digits pass where "abc" is refused.
    const std::string hex64(64, 'a');
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {R"({"id":1,"op":"ping"})", Net::kOk},
        {R"({"id":1,"op":"login","email":"a@b","password":"x"})", Net::kOk},
        {R"({"id":1,"op":"ping"} trailing)", -100},
        {R"([1,2])", -100},
        {R"({"id":1.5,"op":"ping"})", -100},
        {"{\"id\":1,\"op\":\"p\xff\"}", -100}, // broken UTF-8
        {R"({"id":1,"op":"roomMove","room":"r","move":"\udd00"})", -100}, // an escaped lone surrogate
        {R"({"id":1,"op":"roomMove","room":"r","move":"\ud83d\ude00"})", Net::kOk},
        {R"({"op":"ping"})", Net::kBadRequest},
        {R"({"id":0,"op":"ping"})", Net::kBadRequest},
        {R"({"id":"1","op":"ping"})", Net::kBadRequest},
        {R"({"id":1,"op":"fly"})", Net::kUnknownOp},
        {R"({"id":1,"op":"ping","extra":1})", Net::kBadRequest},
        {R"({"id":1,"op":"login","email":"a@b"})", Net::kBadRequest},
        {R"({"id":1,"op":"login","email":7,"password":"x"})", Net::kBadRequest},
        {R"({"id":1,"op":"register","name":"n","email":"a@b","password":"short"})", Net::kBadRequest},
        {R"({"id":1,"op":"auth","session":"abc"})", Net::kBadRequest},
        {R"({"id":1,"op":"auth","session":")" + hex64 + R"("})", Net::kOk},
        {R"({"id":1,"op":"roomCreate","name":"r","maxUsers":0,"properties":{},"turnTime":0})", Net::kBadRequest},
        {R"({"id":1,"op":"roomCreate","name":"r","maxUsers":2,"properties":{"a":1},"turnTime":0})", Net::kBadRequest},
        {R"({"id":1,"op":"roomCreate","name":"r","maxUsers":2,"properties":{"a":"1"},"turnTime":1500})", Net::kOk},
        {R"({"id":1,"op":"roomUpdate","room":"r","data":"not base64!"})", Net::kBadRequest},
        {R"({"id":1,"op":"roomUpdate","room":"r","data":"AAEC"})", Net::kOk},
        {R"({"id":1,"op":"docSave","db":"d","collection":"c","userId":"u","doc":{"k":"v"}})", Net::kOk},
        {R"({"id":1,"op":"docSave","db":"d","collection":"c","userId":"u","doc":{"k":{"deep":"x"}}})", -100},
        {R"({"id":1,"op":"roomMove","room":"r","move":")" + std::string(1025, 'x') + R"("})", Net::kBadRequest},
        {R"({"id":1,"op":"stateSave","stateId":"s","state":")" + std::string(70000, 'A') + R"("})", Net::kTooLarge},
    };
    // The text is cut to 120 characters because some cases are tens of thousands long.
    for (const auto& c : cases) EXPECT_EQ(check(c.text), c.code) << c.text.substr(0, 120);
}

TEST(ProtocolCheck, Base64RoundTripsAndRefusesOtherText) {
    // Lengths 0 to 3 cover each padding form. The last string needs its explicit length, since its
    // first byte is a zero that would end a C string.
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                    std::string("\0\xff\x10", 3)}) {
        std::string back;
        ASSERT_TRUE(Net::base64Decode(Net::base64Encode(bytes), back));
        EXPECT_EQ(back, bytes);
    }
    EXPECT_EQ(Net::base64Encode("Man"), "TWFu");
    std::string out;
    // In turn: a length that is not a multiple of four, padding before data, too much padding,
    // text after the padding, and a character outside the alphabet.
    for (const char* bad : {"TWF", "TW=u", "T===", "TWFu====x", "TWF*"}) EXPECT_FALSE(Net::base64Decode(bad, out)) << bad;
}

class ProtocolServerTest : public ServerSuite {};

TEST_F(ProtocolServerTest, MalformedMessagesGetErrorRepliesAndTheConnectionStays) {
    RawSocket raw;
    ASSERT_TRUE(raw.open(server_->port()));
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"not json", R"("code":4)"},
        {R"({"id":7,"op":"teleport"})", R"({"code":5,"error":"unknown operation","id":7})"},
        {R"({"id":8,"op":"login","email":[],"password":"x"})", R"("code":4)"},
        {R"({"id":9,"op":"docGet","db":"a","collection":"b","userId":"c"})", R"("code":3)"},
        {R"({"id":10,"op":"ping"})", R"("code":0)"},
    };
    // All cases share one socket, so each reply also proves that the errors before it left the
    // connection open; the closing ping shows it still works normally.
    for (const auto& c : cases) {
        ASSERT_TRUE(raw.send(c.text));
        auto reply = raw.receive();
        ASSERT_TRUE(reply.has_value()) << c.text;
        // Looks for a fragment, so most cases leave the rest of the reply open; the unknown
        // operation spells out its whole object, key order included.
        EXPECT_NE(reply->find(c.expected), std::string::npos) << *reply;
    }
}

TEST_F(ProtocolServerTest, AnOversizedMessageClosesTheConnection) {
    RawSocket raw;
    ASSERT_TRUE(raw.open(server_->port()));
    // The result of send is ignored because the server may close while the 200 KB are still being
    // written.
    raw.send(R"({"id":1,"op":"ping","pad":")" + std::string(200 * 1024, 'x') + R"("})");
    EXPECT_FALSE(raw.receive().has_value()); // closed with code 1009, too big
    // A fresh connection shows that only the offending one was closed.
    auto c = connected();
    EXPECT_EQ(c->call("ping").code, Net::kOk);
}

TEST_F(ProtocolServerTest, FloodsAndStreamsOfBadMessagesCloseTheConnection) {
    {
        RawSocket raw;
        ASSERT_TRUE(raw.open(server_->port()));
        bool closed = false;
        // Sends more than the 21 tolerated messages, and stops early if the close is already
        // noticed.
        for (int i = 0; i < 30 && !closed; ++i) closed = !raw.send("garbage");
        // The server stops answering after the 21st bad message and closes.
        int replies = 0;
        while (raw.receive()) ++replies;
        // An upper bound only, since replies still in transit may be lost when the connection
        // closes.
        EXPECT_LE(replies, 21);
    }
    {
        // 200 a second with bursts of 400 (the default): 3000 pings at once are a flood.
        RawSocket raw;
        ASSERT_TRUE(raw.open(server_->port()));
        // Beyond the burst of 400, the other 2600 would need 13 seconds at 200 a second, so
        // sending them at once must exceed the limit.
        for (int i = 1; i <= 3000; ++i)
            if (!raw.send(R"({"id":)" + std::to_string(i) + R"(,"op":"ping"})")) break;
        int replies = 0;
        while (raw.receive() && replies < 5000) ++replies;
        EXPECT_LT(replies, 3000);
        // The log ties the close to the flood rule; missing replies alone could have another
        // cause.
        EXPECT_TRUE(server_->log().find("message flood") != std::string::npos);
    }
    // Others are not affected.
    auto c = connected();
    EXPECT_EQ(c->call("ping").code, Net::kOk);
}

TEST_F(ProtocolServerTest, TheClientPinsALocalCertificateOnFirstUse) {
    // A separate pin file, so the first connection really is a first use and the suite's shared
    // pins stay unchanged.
    TempDir own;
    const std::string pins = own.path() + "/pins";
    {
        SyncClient c(server_->port(), pins);
        ASSERT_EQ(c.connect(), Net::kOk);
    }
    const std::string key = "127.0.0.1:" + std::to_string(server_->port());
    const std::string pinned = Net::pinnedFingerprint(pins, key);
    ASSERT_EQ(pinned.size(), 64u);
    {
        // The second client finds the stored pin and must accept the same certificate again.
        SyncClient c(server_->port(), pins);
        EXPECT_EQ(c.connect(), Net::kOk);
    }
    // Another certificate under the same address is refused.
    std::ofstream(pins, std::ios::trunc) << key << " " << std::string(64, '0') << "\n";
    // The temporary stream above closes at the end of its statement, so the replaced pin is on
    // disk before this client connects.
    SyncClient c(server_->port(), pins);
    EXPECT_EQ(c.connect(), Net::kConnectionFailed);
}

} // namespace
