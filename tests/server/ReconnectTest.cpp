// The client library's reconnection: after a cut connection it logs in again with its session, takes its
// room user back and receives the moves it missed; past the allowance it reports the link lost.
#include "CutProxy.h"
#include "Fixture.h"

using namespace TestServer;

namespace {

class ReconnectTest : public ServerSuite {};

TEST_F(ReconnectTest, ACutConnectionRecoversTheRoomUserAndItsMissedMoves) {
    CutProxy proxy(server_->port());
    auto a = roomUser("rosa");
    auto b = roomUser("saul", proxy.port()); // b reaches the server through the relay
    auto created = a->call("roomCreate", {{"name", "r"}, {"maxUsers", 2},
                                          {"properties", Net::StrMap{{"stateId", "reconnect-1"}}}, {"turnTime", 0}});
    const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
    for (auto* c : {a.get(), b.get()}) {
        ASSERT_EQ(c->call("roomJoin", {{"properties", Net::StrMap{{"stateId", "reconnect-1"}}}}).code, Net::kOk);
        ASSERT_EQ(c->call("roomSubscribe", {{"room", room}}).code, Net::kOk);
    }
    ASSERT_EQ(a->call("roomStart", {{"room", room}}).code, Net::kOk);
    ASSERT_GE(b->waitPush("gameStarted"), 0);

    proxy.cut();
    ASSERT_TRUE(b->pumpUntil([&] { return !b->links.empty(); }));
    EXPECT_EQ(b->links[0].first, Net::Link::Dropped);
    ASSERT_EQ(a->call("roomMove", {{"room", room}, {"move", "0 2"}}).code, Net::kOk); // while b is away

    ASSERT_TRUE(b->pumpUntil([&] { return b->links.size() >= 2; }));
    EXPECT_EQ(b->links[1], std::make_pair(Net::Link::Recovered, int(Net::kRecovered)));
    const int mc = b->waitPush("moveCompleted");
    ASSERT_GE(mc, 0);
    EXPECT_EQ(Net::stringOr(b->pushes[size_t(mc)].fields, "move"), "0 2");
    // b is on turn and plays on the new connection.
    EXPECT_EQ(b->call("roomMove", {{"room", room}, {"move", "0 5"}}).code, Net::kOk);
}

// A disconnect while the connection is still being opened ends that attempt: its call-back hears the
// failure, and the client can connect again.
TEST_F(ReconnectTest, ADisconnectDuringTheConnectFailsItAndTheNextConnectWorks) {
    SyncClient c(server_->port(), pinFile());
    std::optional<int> first;
    c.client->connect([&](int code) { first = code; });
    c.client->disconnect(); // runs on the network thread before the name is resolved
    ASSERT_TRUE(c.pumpUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, Net::kConnectionFailed);
    EXPECT_FALSE(c.client->isConnected());
    ASSERT_EQ(c.connect(), Net::kOk);
    EXPECT_EQ(c.call("ping").code, Net::kOk);
}

TEST(ReconnectAllowanceTest, PastTheAllowanceTheLinkIsLostAndRequestsFail) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.start(dir.path() + "/data"));
    SyncClient c(server.port(), dir.path() + "/pins", /*recoverySeconds=*/1);
    ASSERT_EQ(c.connect(), Net::kOk);
    server.crash(); // nothing to come back to
    ASSERT_TRUE(c.pumpUntil([&] { return c.links.size() >= 2; }));
    EXPECT_EQ(c.links[0].first, Net::Link::Dropped);
    EXPECT_EQ(c.links[1], std::make_pair(Net::Link::Lost, int(Net::kConnectionFailed)));
    EXPECT_EQ(c.call("ping").code, Net::kConnectionFailed);
    EXPECT_FALSE(c.client->isConnected());
}

} // namespace
