// Two server instances on one PostgreSQL: a client on each plays a whole room game, every move and update
// reaching the other instance through LISTEN/NOTIFY.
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

} // namespace
