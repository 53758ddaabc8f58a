// Kill -9 during a stream of document saves and moves: after a restart every acknowledged write is there.
#include <thread>

#include "Fixture.h"

using namespace TestServer;

namespace {

// Streams saves and moves from two players while a second thread kills the server, then restarts
// it on the same data directory and compares what it holds with what was acknowledged. Both starts
// get the same dbArgs, so both runs open the same database. The check is one-sided by design:
// nothing acknowledged may be missing, but one write whose reply never arrived may be present.
void crashAndCheck(const std::vector<std::string>& dbArgs) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.start(dir.path() + "/data", dbArgs));
    const uint16_t port = server.port();
    const std::string pins = dir.path() + "/pins";

    auto user = [&](const std::string& name) {
        // A short recovery allowance makes calls fail soon after the crash instead of waiting long
        // for a server that is gone.
        auto c = std::make_unique<SyncClient>(port, pins, /*recoverySeconds=*/1);
        EXPECT_EQ(c->connect(), Net::kOk);
        EXPECT_EQ(c->call("register", {{"name", name}, {"email", name + "@example.test"}, {"password", "secreto1"}}).code,
                  Net::kOk);
        EXPECT_EQ(c->call("login", {{"email", name + "@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
        EXPECT_EQ(c->call("roomConnect", {{"name", name}}).code, Net::kOk);
        return c;
    };
    auto a = user("ana");
    auto b = user("beto");
    auto created = a->call("roomCreate", {{"name", "r"}, {"maxUsers", 2}, {"properties", Net::StrMap{{"stateId", "s1"}}},
                                          {"turnTime", 0}});
    const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
    for (auto* c : {a.get(), b.get()}) ASSERT_EQ(c->call("roomJoin", {{"properties", Net::StrMap{{"stateId", "s1"}}}}).code, Net::kOk);
    ASSERT_EQ(a->call("roomStart", {{"room", room}}).code, Net::kOk);
    // Logs in once more only to learn the user id, because the helper above drops its login reply.
    auto login = a->call("login", {{"email", "ana@example.test"}, {"password", "secreto1"}});
    const std::string anaId = Net::stringOr(login.fields, "userId");

    // The stream: a save of a counter and a move, alternately by each player, until the crash.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        server.crash();
    });
    int lastSaved = 0;
    std::vector<std::pair<int64_t, std::string>> ackedMoves;
    for (int i = 1; i <= 100000; ++i) {
        Net::Object save{{"db", "TamberGames"}, {"collection", "TGAccountStore"}, {"userId", anaId},
                         {"doc", Net::StrMap{{"TGAccountVC", std::to_string(i)}}}};
        // Leaves with break, not ASSERT: a fatal assertion would return while killer is still
        // joinable, and destroying a joinable std::thread ends the whole process.
        if (a->call("docSave", save).code != Net::kOk) break;
        lastSaved = i;
        // The count of acknowledged moves gives the player on turn: 0 is ana, 1 is beto, 2 is ana
        // again.
        SyncClient& mover = ackedMoves.size() % 2 == 0 ? *a : *b;
        const std::string move = "0 " + std::to_string(i);
        auto r = mover.call("roomMove", {{"room", room}, {"move", move}});
        if (r.code != Net::kOk) break;
        ackedMoves.emplace_back(Net::intOr(r.fields, "seq", -1), move);
    }
    killer.join();
    // Guards against a crash so early that the comparisons below would prove almost nothing.
    ASSERT_GT(lastSaved, 5);
    a.reset();
    b.reset();

    ASSERT_TRUE(server.start(dir.path() + "/data", dbArgs));
    SyncClient c(server.port(), pins);
    ASSERT_EQ(c.connect(), Net::kOk);
    ASSERT_EQ(c.call("login", {{"email", "ana@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
    ASSERT_EQ(c.call("roomConnect", {{"name", "ana"}}).code, Net::kOk);
    auto doc = c.call("docGet", {{"db", "TamberGames"}, {"collection", "TGAccountStore"}, {"userId", anaId}});
    ASSERT_EQ(doc.code, Net::kOk);
    // The last acknowledged save, or one that was written but not yet acknowledged.
    const int stored = std::stoi(Net::stringOr(*Net::getObject(doc.fields, "doc"), "TGAccountVC", "0"));
    EXPECT_GE(stored, lastSaved);
    // If save 41 was acknowledged and the crash swallowed the reply to 42, lastSaved is 41 and
    // either 41 or 42 may be stored.
    EXPECT_LE(stored, lastSaved + 1);
    std::vector<std::pair<int64_t, std::string>> found;
    int64_t after = 0;
    // Each page asks for moves after the last seq seen until one comes back empty; the bound stops
    // a history that never ends.
    for (int page = 0; page < 1000; ++page) {
        auto h = c.call("roomHistory", {{"room", room}, {"after", after}});
        ASSERT_EQ(h.code, Net::kOk);
        const Net::List& moves = *Net::getList(h.fields, "moves");
        if (moves.empty()) break;
        for (const auto& m : moves) {
            const Net::Object& o = *m.asObject();
            found.emplace_back(Net::intOr(o, "seq", -1), Net::stringOr(o, "move"));
            after = Net::intOr(o, "seq", after);
        }
    }
    ASSERT_GE(found.size(), ackedMoves.size());
    // Drops a move that was stored but not acknowledged, so the comparison covers order, seq and
    // text of the acknowledged ones.
    found.resize(ackedMoves.size());
    EXPECT_EQ(found, ackedMoves);
    EXPECT_TRUE(server.stop()) << server.log();
}

TEST(CrashTest, AcknowledgedWritesSurviveKillNineOnSqlite) { crashAndCheck({}); }

TEST(CrashTest, AcknowledgedWritesSurviveKillNineOnPostgresql) {
    PgCluster cluster;
    ASSERT_TRUE(cluster.start()) << "cannot start PostgreSQL";
    // The cluster lives in the caller, so it keeps running while the server is killed and
    // restarted.
    crashAndCheck({"--db", cluster.uri()});
}

} // namespace
