// Two server instances on one PostgreSQL: a client on each plays a whole room game, every move and update
// reaching the other instance through LISTEN/NOTIFY; a client dropped from one instance recovers on the other.
#include <algorithm>
#include <thread>

#include "CutProxy.h"
#include "Fixture.h"

using namespace TestServer;

namespace {

struct Player {
    std::unique_ptr<SyncClient> client;
    std::string name;
};

Player player(uint16_t port, const std::string& pins, const std::string& name) {
    Player p{std::make_unique<SyncClient>(port, pins), name};
    EXPECT_EQ(p.client->connect(), Net::kOk);
    const std::string email = name + "@example.test";
    EXPECT_EQ(p.client->call("register", {{"name", "mail_" + name}, {"email", email}, {"password", "secreto1"}}).code,
              Net::kOk);
    EXPECT_EQ(p.client->call("login", {{"email", email}, {"password", "secreto1"}}).code, Net::kOk);
    EXPECT_EQ(p.client->call("roomConnect", {{"name", name}}).code, Net::kOk);
    return p;
}

TEST(TwoInstancesTest, AWholeRoomGameAcrossTwoInstances) {
    PgCluster cluster;
    ASSERT_TRUE(cluster.start()) << "cannot start PostgreSQL";
    TempDir dir;
    ServerProcess one, two;
    ASSERT_TRUE(one.start(dir.path() + "/one", {"--db", cluster.uri()}));
    ASSERT_TRUE(two.start(dir.path() + "/two", {"--db", cluster.uri()}));
    Player a = player(one.port(), dir.path() + "/pins", "ana");
    Player b = player(two.port(), dir.path() + "/pins", "beto");
    // An account made on one instance logs in on the other; a room name stays its account's everywhere.
    {
        SyncClient c(one.port(), dir.path() + "/pins");
        ASSERT_EQ(c.connect(), Net::kOk);
        EXPECT_EQ(c.call("login", {{"email", "beto@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
        EXPECT_EQ(c.call("roomConnect", {{"name", "ana"}}).code, Net::kNameTaken);
    }

    const Net::StrMap props{{"stateId", "0123456789abcdef-ana"}, {"started", "0"}};
    auto created = a.client->call(
        "roomCreate", {{"name", "TestRoomName-7"}, {"maxUsers", 2}, {"properties", props}, {"turnTime", 1500}});
    ASSERT_EQ(created.code, Net::kOk);
    const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
    for (Player* p : {&a, &b}) {
        ASSERT_EQ(p->client->call("roomJoin", {{"properties", props}}).code, Net::kOk);
        ASSERT_EQ(p->client->call("roomSubscribe", {{"room", room}}).code, Net::kOk);
    }
    ASSERT_GE(a.client->waitPush("userJoined"), 0); // beto joined on the other instance
    ASSERT_EQ(a.client->call("roomLock", {{"room", room}, {"properties", Net::StrMap{{"started", "1"}}}}).code, Net::kOk);
    ASSERT_EQ(a.client->call("roomStart", {{"room", room}}).code, Net::kOk);
    ASSERT_GE(b.client->waitPush("gameStarted"), 0);

    // Twenty moves in turn, with an update before each of beto's; every one arrives once and in order.
    std::vector<std::string> sent;
    for (int i = 0; i < 20; ++i) {
        Player& mover = i % 2 == 0 ? a : b;
        const std::string move = "0 " + std::to_string(i % 6 + 1) + " " + std::to_string(i);
        if (&mover == &b) {
            ASSERT_EQ(b.client->call("roomUpdate", {{"room", room}, {"data", Net::base64Encode("u" + move)}}).code,
                      Net::kOk);
        }
        ASSERT_EQ(mover.client->call("roomMove", {{"room", room}, {"move", move}}).code, Net::kOk) << i;
        sent.push_back(move);
    }
    for (Player* p : {&a, &b}) {
        std::vector<std::string> moves;
        int updates = 0;
        ASSERT_TRUE(p->client->pumpUntil([&] {
            moves.clear();
            updates = 0;
            for (const auto& push : p->client->pushes) {
                if (push.kind == "moveCompleted") moves.push_back(Net::stringOr(push.fields, "move"));
                if (push.kind == "update") ++updates;
            }
            return moves.size() >= sent.size() && updates >= 10;
        })) << p->name;
        EXPECT_EQ(moves, sent) << p->name;
        EXPECT_EQ(updates, 10);
    }
    // The room state saved on one instance loads on the other.
    const std::string state = Net::base64Encode("estado");
    ASSERT_EQ(a.client->call("stateSave", {{"stateId", props.at("stateId")}, {"state", state}}).code, Net::kOk);
    auto loaded = b.client->call("stateLoad", {{"stateId", props.at("stateId")}});
    EXPECT_EQ(Net::stringOr(loaded.fields, "state"), state);
    ASSERT_EQ(a.client->call("roomDelete", {{"room", room}}).code, Net::kOk);
    EXPECT_GE(b.client->waitPush("roomDeleted"), 0);
    EXPECT_TRUE(one.stop());
    EXPECT_TRUE(two.stop());
}

// The pushes of kind update and moveCompleted after the first `from`, as "update:<data>" and "move:<move>".
std::vector<std::string> roomPushes(const SyncClient& c, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < c.pushes.size(); ++i) {
        const auto& p = c.pushes[i];
        if (p.kind == "update") out.push_back("update:" + Net::stringOr(p.fields, "data"));
        if (p.kind == "moveCompleted") out.push_back("move:" + Net::stringOr(p.fields, "move"));
    }
    return out;
}

TEST(TwoInstancesTest, AClientDroppedFromOneInstanceRecoversOnTheOtherWithEveryPushInOrder) {
    PgCluster cluster;
    ASSERT_TRUE(cluster.start()) << "cannot start PostgreSQL";
    TempDir dir;
    ServerProcess one, two;
    ASSERT_TRUE(one.start(dir.path() + "/one", {"--db", cluster.uri()}));
    // Both instances show the same certificate, as instances behind one address would.
    ASSERT_TRUE(two.start(dir.path() + "/two", {"--db", cluster.uri(), "--tls-cert", dir.path() + "/one/server-cert.pem",
                                                "--tls-key", dir.path() + "/one/server-key.pem"}));
    CutProxy proxy(one.port()); // b reaches instance one through the relay, and later instance two
    Player a = player(one.port(), dir.path() + "/pins", "carla");
    Player b = player(proxy.port(), dir.path() + "/pins", "dario");
    const Net::StrMap props{{"stateId", "0123456789abcdef-carla"}};
    auto created = a.client->call("roomCreate", {{"name", "r"}, {"maxUsers", 2}, {"properties", props}, {"turnTime", 0}});
    ASSERT_EQ(created.code, Net::kOk);
    const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
    for (Player* p : {&a, &b}) {
        ASSERT_EQ(p->client->call("roomJoin", {{"properties", props}}).code, Net::kOk);
        ASSERT_EQ(p->client->call("roomSubscribe", {{"room", room}}).code, Net::kOk);
    }
    ASSERT_EQ(a.client->call("roomStart", {{"room", room}}).code, Net::kOk);
    ASSERT_GE(b.client->waitPush("gameStarted"), 0);
    const size_t before = b.client->pushes.size();

    proxy.refuse(true);
    proxy.retarget(two.port());
    proxy.cut();
    ASSERT_TRUE(b.client->pumpUntil([&] { return !b.client->links.empty(); }));
    EXPECT_EQ(b.client->links[0].first, Net::Link::Dropped);
    // Instance one sees the cut as soon as the client does; a little slack so it surely has.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // While b is away, instance one keeps what happens in the room for it.
    const std::string u1 = Net::base64Encode("u1"), u2 = Net::base64Encode("u2"), u3 = Net::base64Encode("u3");
    ASSERT_EQ(a.client->call("roomUpdate", {{"room", room}, {"data", u1}}).code, Net::kOk);
    ASSERT_EQ(a.client->call("roomUpdate", {{"room", room}, {"data", u2}}).code, Net::kOk);
    ASSERT_EQ(a.client->call("roomMove", {{"room", room}, {"move", "0 3"}}).code, Net::kOk);
    ASSERT_GE(a.client->waitPush("moveCompleted"), 0); // delivered on instance one

    proxy.refuse(false);
    ASSERT_TRUE(b.client->pumpUntil([&] { return b.client->links.size() >= 2; }));
    EXPECT_EQ(b.client->links[1], std::make_pair(Net::Link::Recovered, int(Net::kRecovered)));
    // A push after the recovery arrives live on instance two.
    ASSERT_EQ(a.client->call("roomUpdate", {{"room", room}, {"data", u3}}).code, Net::kOk);
    const std::vector<std::string> expected = {"update:" + u1, "update:" + u2, "move:0 3", "update:" + u3};
    ASSERT_TRUE(b.client->pumpUntil([&] { return roomPushes(*b.client, before).size() >= expected.size(); }));
    b.client->pumpUntil([] { return false; }, std::chrono::milliseconds(300)); // nothing more, no repeats
    EXPECT_EQ(roomPushes(*b.client, before), expected);

    // b is on turn and plays on instance two; a hears it on instance one. The copy of a's own last update
    // comes through the shared channel after its reply: wait for it so that it is not taken for the move.
    ASSERT_TRUE(a.client->pumpUntil([&] {
        const auto seen = roomPushes(*a.client, 0);
        return std::find(seen.begin(), seen.end(), "update:" + u3) != seen.end();
    }));
    const size_t aBefore = a.client->pushes.size();
    ASSERT_EQ(b.client->call("roomMove", {{"room", room}, {"move", "0 4"}}).code, Net::kOk);
    ASSERT_TRUE(a.client->pumpUntil([&] { return !roomPushes(*a.client, aBefore).empty(); }));
    EXPECT_EQ(roomPushes(*a.client, aBefore)[0], "move:0 4");
    EXPECT_TRUE(one.stop());
    EXPECT_TRUE(two.stop());
}

// A user whose connection dropped from one instance and who connects again on the other is not taken out
// of its rooms when the first instance's allowance runs out.
TEST(TwoInstancesTest, AUserWhoConnectsAgainElsewhereKeepsItsSeat) {
    PgCluster cluster;
    ASSERT_TRUE(cluster.start()) << "cannot start PostgreSQL";
    TempDir dir;
    ServerProcess one, two;
    ASSERT_TRUE(one.start(dir.path() + "/one", {"--db", cluster.uri(), "--recovery", "1"}));
    ASSERT_TRUE(two.start(dir.path() + "/two", {"--db", cluster.uri()}));
    CutProxy proxy(one.port());
    Player a = player(one.port(), dir.path() + "/pins", "elena");
    Player b = player(proxy.port(), dir.path() + "/pins", "fabio");
    const Net::StrMap props{{"stateId", "0123456789abcdef-elena"}};
    auto created = a.client->call("roomCreate", {{"name", "r"}, {"maxUsers", 2}, {"properties", props}, {"turnTime", 0}});
    ASSERT_EQ(created.code, Net::kOk);
    const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
    for (Player* p : {&a, &b}) ASSERT_EQ(p->client->call("roomJoin", {{"properties", props}}).code, Net::kOk);
    ASSERT_EQ(a.client->call("roomStart", {{"room", room}}).code, Net::kOk);

    proxy.refuse(true);
    proxy.cut();
    ASSERT_TRUE(b.client->pumpUntil([&] { return !b.client->links.empty(); }));
    SyncClient again(two.port(), dir.path() + "/pins");
    ASSERT_EQ(again.connect(), Net::kOk);
    ASSERT_EQ(again.call("login", {{"email", "fabio@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
    ASSERT_EQ(again.call("roomConnect", {{"name", "fabio"}}).code, Net::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // past instance one's allowance
    auto info = a.client->call("roomInfo", {{"room", room}});
    ASSERT_EQ(info.code, Net::kOk);
    const Net::Object& r = *Net::getObject(info.fields, "room");
    EXPECT_EQ(Net::stringOr(r, "turn"), "elena");
    ASSERT_NE(Net::getList(r, "left"), nullptr);
    EXPECT_TRUE(Net::getList(r, "left")->empty()) << "fabio was taken out of the room";
    EXPECT_EQ(again.call("roomMove", {{"room", room}, {"move", "0 1"}}).code, Net::kNotYourTurn);
    EXPECT_EQ(a.client->call("roomMove", {{"room", room}, {"move", "0 2"}}).code, Net::kOk);
    EXPECT_EQ(again.call("roomMove", {{"room", room}, {"move", "0 3"}}).code, Net::kOk);
}

} // namespace
