/*
 * Gives test suites one running server, started before a suite's first test and removed after its
 * last. The helpers build on each other: a room user is a connected client that has registered,
 * logged in and joined the room service. They report failures with EXPECT, so they still return an
 * object and the test goes on. The pointers are static and shared by all derived suites, so
 * teardown must leave them null for the next suite.
 */
#pragma once
// One SQLite-backed server shared by a test suite, and helpers that make accounts and room users.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "PgCluster.h"
#include "ServerProcess.h"
#include "TestClient.h"

namespace TestServer {

class ServerSuite : public ::testing::Test {
protected:
    // BRIVANTA_TEST_BACKEND=postgresql runs the same suites on a throw-away PostgreSQL cluster.
    static bool onPostgres() {
        const char* b = std::getenv("BRIVANTA_TEST_BACKEND");
        // An unset variable gives null and counts as SQLite, as does any other value.
        return b && std::string(b) == "postgresql";
    }
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        server_ = new ServerProcess();
        // Recovery tests depend on the 3 seconds: long enough to come back after a short pause,
        // short enough to wait for a user to be dropped.
        std::vector<std::string> args = {"--login-address-limit", "100000", "--recovery", "3"};
        if (onPostgres()) {
            cluster_ = new PgCluster();
            ASSERT_TRUE(cluster_->start()) << "cannot start PostgreSQL";
            args.insert(args.end(), {"--db", cluster_->uri()});
        }
        ASSERT_TRUE(server_->start(dir_->path() + "/data", args));
    }
    static void TearDownTestSuite() {
        // The server goes first because it uses both the database and the folder. On SQLite
        // cluster_ is null and deleting it does nothing.
        delete server_;
        delete cluster_;
        delete dir_;
        server_ = nullptr;
        cluster_ = nullptr;
        dir_ = nullptr;
    }

    static std::string pinFile() { return dir_->path() + "/pins"; }
    static std::unique_ptr<SyncClient> connected(uint16_t port = 0) {
        // Port 0 means the suite's own server; a test passes another port to go through a relay.
        auto c = std::make_unique<SyncClient>(port ? port : server_->port(), pinFile());
        EXPECT_EQ(c->connect(), Net::kOk);
        return c;
    }

    struct Account {
        std::string email, password, userId, session;
    };
    // Registers a fresh account and logs the client in with it.
    static Account loggedIn(SyncClient& c) {
        static std::atomic<int> counter{0};
        Account a;
        const int n = ++counter;
        a.email = "player" + std::to_string(n) + "-" + std::to_string(getpid()) + "@example.test";
        a.password = "secreto-" + std::to_string(n);
        auto reg = c.call("register", {{"name", "mail_" + std::to_string(n) + "_" + std::to_string(getpid())},
                                       {"email", a.email},
                                       {"password", a.password}});
        EXPECT_EQ(reg.code, Net::kOk) << reg.error;
        auto login = c.call("login", {{"email", a.email}, {"password", a.password}});
        EXPECT_EQ(login.code, Net::kOk) << login.error;
        a.userId = Net::stringOr(login.fields, "userId");
        a.session = Net::stringOr(login.fields, "session");
        return a;
    }
    // A logged-in client connected to the room service under `name`.
    static std::unique_ptr<SyncClient> roomUser(const std::string& name, uint16_t port = 0) {
        auto c = connected(port);
        loggedIn(*c);
        auto r = c->call("roomConnect", {{"name", name}});
        EXPECT_EQ(r.code, Net::kOk) << r.error;
        return c;
    }

    // The newest password-reset token mailed to the outbox for that address.
    static std::string mailedToken(const std::string& email) {
        std::string token;
        auto newest = std::filesystem::file_time_type::min();
        std::error_code ec;
        // With ec a missing outbox gives an empty loop instead of an exception, and the result is
        // an empty string.
        for (const auto& f : std::filesystem::directory_iterator(server_->dataDir() + "/outbox", ec)) {
            std::ifstream in(f.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::smatch m;
            // Skips mail to others and files older than the best so far; at equal times the file
            // visited later wins.
            if (text.find("To: " + email) == std::string::npos || f.last_write_time() < newest) continue;
            if (std::regex_search(text, m, std::regex("\\b[0-9a-f]{64}\\b"))) {
                token = m.str();
                // Moves only when a token was found, so a newer mail without one does not hide an
                // older token.
                newest = f.last_write_time();
            }
        }
        return token;
    }

    static inline TempDir* dir_ = nullptr;
    static inline ServerProcess* server_ = nullptr;
    static inline PgCluster* cluster_ = nullptr;
};

} // namespace TestServer
