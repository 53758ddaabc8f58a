// The storage connection under the service: statement groups on both backends, and on PostgreSQL the
// room notices, which leave with the commit and only for work that stays.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

#include "PgCluster.h"
#include "server/Db.h"
#include "server/PgListener.h"

using namespace TestServer;

namespace {

// Notices heard until `count` have come or two seconds have passed.
std::vector<std::string> hear(Server::PgListener& listener, size_t count) {
    std::vector<std::string> heard;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (heard.size() < count && std::chrono::steady_clock::now() < until) {
        pollfd p{listener.socket(), POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && !listener.drain(heard)) break;
    }
    return heard;
}

int64_t rowsIn(Server::Db& db, const std::string& table) {
    Server::Rows rows;
    std::string error;
    EXPECT_TRUE(db.exec("SELECT count(*) FROM " + table, {}, &rows, error)) << error;
    return rows.empty() ? -1 : std::stoll(rows[0][0].value_or("-1"));
}

TEST(StorageTest, AGroupRunsInOrderAndStopsAtTheFirstFailure) {
    TempDir dir;
    PgCluster cluster;
    ASSERT_TRUE(cluster.start()) << "cannot start PostgreSQL";
    for (const bool postgres : {false, true}) {
        SCOPED_TRACE(postgres ? "PostgreSQL" : "SQLite");
        std::string error;
        auto db = postgres ? Server::openPostgres(cluster.uri(), error)
                           : Server::openSqlite(dir.path() + "/groups.sqlite", error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->exec("CREATE TABLE t (k TEXT PRIMARY KEY)", {}, nullptr, error)) << error;
        {
            Server::Transaction batch(*db);
            ASSERT_TRUE(batch.ok());
            // A later statement reads what an earlier one of the group wrote.
            std::vector<Server::Statement> group{{"INSERT INTO t (k) VALUES (?1)", {std::string("a")}},
                                                 {"SELECT count(*) FROM t WHERE k = ?1", {std::string("a")}}};
            ASSERT_TRUE(db->execAll(group, error)) << error;
            EXPECT_TRUE(group[0].ran && group[1].ran);
            ASSERT_EQ(group[1].rows.size(), 1u);
            EXPECT_EQ(group[1].rows[0][0], "1");
            {
                // The duplicate fails: the statement after it does not run, and the savepoint takes the
                // first one back.
                Server::Transaction part(*db);
                std::vector<Server::Statement> failing{{"INSERT INTO t (k) VALUES (?1)", {std::string("b")}},
                                                       {"INSERT INTO t (k) VALUES (?1)", {std::string("a")}},
                                                       {"INSERT INTO t (k) VALUES (?1)", {std::string("c")}}};
                EXPECT_FALSE(db->execAll(failing, error));
                EXPECT_FALSE(error.empty());
                EXPECT_TRUE(failing[0].ran);
                EXPECT_FALSE(failing[1].ran);
                EXPECT_FALSE(failing[2].ran);
                EXPECT_FALSE(part.commit());
            }
            ASSERT_TRUE(batch.commit()) << batch.error();
        }
        EXPECT_EQ(rowsIn(*db, "t"), 1);
    }
}

TEST(StorageTest, NoticesLeaveWithTheCommitAndOnlyForWorkThatStays) {
    PgCluster cluster;
    ASSERT_TRUE(cluster.start()) << "cannot start PostgreSQL";
    std::string error;
    auto db = Server::openPostgres(cluster.uri(), error);
    ASSERT_TRUE(db) << error;
    Server::PgListener listener;
    ASSERT_TRUE(listener.open(cluster.uri(), error)) << error;
    ASSERT_TRUE(db->exec("CREATE TABLE t (k TEXT PRIMARY KEY)", {}, nullptr, error)) << error;
    auto notify = [&](const std::string& what) {
        std::string e;
        EXPECT_TRUE(db->notify("room\n" + what, e)) << e;
    };
    {
        Server::Transaction batch(*db);
        ASSERT_TRUE(batch.ok());
        {
            Server::Transaction kept(*db);
            notify("a");
            EXPECT_TRUE(kept.commit());
        }
        {
            Server::Transaction dropped(*db);
            notify("b");
        }
        {
            // A released savepoint's notice goes with the one around it.
            Server::Transaction outer(*db);
            {
                Server::Transaction inner(*db);
                notify("c");
                EXPECT_TRUE(inner.commit());
            }
            outer.rollback();
        }
        {
            Server::Transaction outer(*db);
            {
                Server::Transaction inner(*db);
                notify("d");
                EXPECT_TRUE(inner.commit());
            }
            notify("e");
            EXPECT_TRUE(outer.commit());
        }
        notify("f");
        ASSERT_TRUE(batch.commit()) << batch.error();
    }
    EXPECT_EQ(hear(listener, 4), (std::vector<std::string>{"room\na", "room\nd", "room\ne", "room\nf"}));

    // A transaction that does not commit tells nothing and keeps nothing: rolled back, spoilt by a failed
    // statement, or by a waiting statement that fails on the way to the COMMIT.
    {
        Server::Transaction rolledBack(*db);
        ASSERT_TRUE(db->exec("INSERT INTO t (k) VALUES ('x')", {}, nullptr, error)) << error;
        notify("x");
    }
    {
        Server::Transaction spoilt(*db);
        ASSERT_TRUE(db->exec("INSERT INTO t (k) VALUES ('y')", {}, nullptr, error)) << error;
        notify("y");
        EXPECT_FALSE(db->exec("SELECT * FROM no_such_table", {}, nullptr, error));
        EXPECT_FALSE(spoilt.commit());
    }
    {
        Server::Transaction failsLate(*db);
        ASSERT_TRUE(db->exec("INSERT INTO t (k) VALUES ('z')", {}, nullptr, error)) << error;
        notify("z");
        db->execLater("SELECT 1 / 0", {});
        EXPECT_FALSE(failsLate.commit());
    }
    EXPECT_EQ(rowsIn(*db, "t"), 0);
    {
        Server::Transaction next(*db);
        ASSERT_TRUE(db->exec("INSERT INTO t (k) VALUES ('w')", {}, nullptr, error)) << error;
        notify("w");
        ASSERT_TRUE(next.commit()) << next.error();
    }
    EXPECT_EQ(hear(listener, 1), (std::vector<std::string>{"room\nw"}));
    EXPECT_EQ(rowsIn(*db, "t"), 1);
}

} // namespace
