// Accounts and documents against a running server: every operation and every refusal.
#include <thread>

#include "Fixture.h"
#include "server/Crypto.h"
#include "server/Db.h"

using namespace TestServer;

namespace {

class AccountTest : public ServerSuite {};

TEST_F(AccountTest, RegisterLogInResumeAndLogOut) {
    auto c = connected();
    const Account a = loggedIn(*c);
    ASSERT_EQ(a.session.size(), 64u);

    // The Parts' codes: 1 for an e-mail that exists (in any case), 2 for a taken account name.
    EXPECT_EQ(c->call("register", {{"name", "other"}, {"email", a.email}, {"password", "whatever1"}}).code, Net::kRefused);
    std::string upper = a.email;
    for (auto& ch : upper) ch = char(std::toupper(ch));
    EXPECT_EQ(c->call("register", {{"name", "other"}, {"email", upper}, {"password", "whatever1"}}).code, Net::kRefused);
    auto name = c->call("register", {{"name", "taken-name"}, {"email", "first@example.test"}, {"password", "whatever1"}});
    EXPECT_EQ(name.code, Net::kOk);
    EXPECT_EQ(c->call("register", {{"name", "taken-name"}, {"email", "second@example.test"}, {"password", "whatever1"}}).code,
              Net::kNameTaken);

    // Wrong password and unknown address get the same answer.
    EXPECT_EQ(c->call("login", {{"email", a.email}, {"password", "wrong-one"}}).code, Net::kRefused);
    EXPECT_EQ(c->call("login", {{"email", "nobody@example.test"}, {"password", "wrong-one"}}).code, Net::kRefused);
    EXPECT_EQ(c->call("login", {{"name", "taken-name"}, {"password", "whatever1"}}).code, Net::kOk);

    // A second connection resumes with the token; a forged one is refused.
    auto d = connected();
    auto auth = d->call("auth", {{"session", a.session}});
    EXPECT_EQ(auth.code, Net::kOk);
    EXPECT_EQ(Net::stringOr(auth.fields, "userId"), a.userId);
    auto e = connected();
    std::string forged = a.session;
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(e->call("auth", {{"session", forged}}).code, Net::kUnauthorized);
    EXPECT_EQ(e->call("docGet", {{"db", "d"}, {"collection", "c"}, {"userId", a.userId}}).code, Net::kUnauthorized);

    EXPECT_EQ(d->call("logout").code, Net::kOk);
    EXPECT_EQ(d->call("logout").code, Net::kRefused); // no session any more
    EXPECT_EQ(e->call("auth", {{"session", a.session}}).code, Net::kUnauthorized);

    // Secrets never reach the log.
    const std::string log = server_->log();
    EXPECT_EQ(log.find(a.password), std::string::npos);
    EXPECT_EQ(log.find(a.session), std::string::npos);
}

TEST_F(AccountTest, DisplayNameIsKept) {
    auto c = connected();
    const Account a = loggedIn(*c);
    EXPECT_EQ(c->call("setName", {{"name", "Lucía"}}).code, Net::kOk);
    auto again = c->call("login", {{"email", a.email}, {"password", a.password}});
    EXPECT_EQ(Net::stringOr(again.fields, "display"), "Lucía");
    auto anonymous = connected();
    EXPECT_EQ(anonymous->call("setName", {{"name", "x"}}).code, Net::kUnauthorized);
}

TEST_F(AccountTest, PasswordResetWorksOnceAndEndsOldSessions) {
    auto c = connected();
    const Account a = loggedIn(*c);
    EXPECT_EQ(c->call("resetRequest", {{"email", "unknown@example.test"}}).code, Net::kNotFound);
    ASSERT_EQ(c->call("resetRequest", {{"email", a.email}}).code, Net::kOk);
    const std::string token = mailedToken(a.email);
    ASSERT_EQ(token.size(), 64u);
    EXPECT_EQ(server_->log().find(token), std::string::npos);

    EXPECT_EQ(c->call("resetPassword", {{"token", token}, {"password", "nueva-clave"}}).code, Net::kOk);
    EXPECT_EQ(c->call("resetPassword", {{"token", token}, {"password", "otra-clave"}}).code, Net::kBadResetToken);
    EXPECT_EQ(c->call("resetPassword", {{"token", std::string(64, 'a')}, {"password", "otra-clave"}}).code,
              Net::kBadResetToken);

    EXPECT_EQ(c->call("login", {{"email", a.email}, {"password", a.password}}).code, Net::kRefused);
    EXPECT_EQ(c->call("login", {{"email", a.email}, {"password", "nueva-clave"}}).code, Net::kOk);
    auto d = connected();
    EXPECT_EQ(d->call("auth", {{"session", a.session}}).code, Net::kUnauthorized);
}

// A row written straight into the server's storage, as an older service may have left it.
void plantUser(const std::string& dataDir, const std::string& pgUri, const std::string& name, const std::string& pwhash) {
    std::string error;
    auto db = pgUri.empty() ? Server::openSqlite(dataDir + "/brivanta.sqlite", error) : Server::openPostgres(pgUri, error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->exec("INSERT INTO users (id, name, email, pwhash, display, created) VALUES (?1, ?2, ?3, ?4, '', 0)",
                         {"planted-" + name, name, name + "@example.test", pwhash}, nullptr, error))
        << error;
}

TEST_F(AccountTest, PasswordsOutsideSixTo128CharactersAreRefusedOnEveryPath) {
    auto c = connected();
    // Registering: a bad request, never the "exists" codes (a caller would try to log in to it).
    const std::string three = "\xc3\xb1\xc3\xb1\xc3\xb1"; // three characters in six bytes
    std::string tooLong;
    for (int i = 0; i < 129; ++i) tooLong += "\xc3\xb1";
    int n = 0;
    for (const std::string& bad : {std::string(), std::string("12345"), three, tooLong, std::string(129, 'a')}) {
        const std::string mail = "short" + std::to_string(++n) + "@example.test";
        auto r = c->call("register", {{"name", "fb_" + std::to_string(n)}, {"email", mail}, {"password", bad}});
        EXPECT_EQ(r.code, Net::kBadRequest) << bad.size() << " bytes: " << r.error;
        EXPECT_EQ(c->call("login", {{"email", mail}, {"password", bad}}).code, Net::kRefused) << bad.size();
    }
    // 128 characters of two bytes each fit.
    const std::string longest = tooLong.substr(2);
    ASSERT_EQ(c->call("register", {{"name", "longest"}, {"email", "longest@example.test"}, {"password", longest}}).code,
              Net::kOk);
    EXPECT_EQ(c->call("login", {{"email", "longest@example.test"}, {"password", longest}}).code, Net::kOk);
    EXPECT_EQ(c->call("login", {{"email", "longest@example.test"}, {"password", ""}}).code, Net::kRefused);

    // Accounts stored with no password, or with the hash of an empty one, cannot be logged into.
    ASSERT_TRUE(Server::Crypto::init());
    const std::string pg = onPostgres() ? cluster_->uri() : std::string();
    plantUser(server_->dataDir(), pg, "fb_1001", "");
    plantUser(server_->dataDir(), pg, "fb_1002", Server::Crypto::hashPassword(""));
    for (const char* name : {"fb_1001", "fb_1002"}) {
        EXPECT_EQ(c->call("login", {{"name", name}, {"password", ""}}).code, Net::kRefused) << name;
        EXPECT_EQ(c->call("login", {{"name", name}, {"password", "cualquiera"}}).code, Net::kRefused) << name;
        EXPECT_EQ(c->call("login", {{"email", std::string(name) + "@example.test"}, {"password", ""}}).code,
                  Net::kRefused)
            << name;
    }

    // Resetting: a short password is refused and leaves the token usable.
    auto d = connected();
    const Account a = loggedIn(*d);
    ASSERT_EQ(d->call("resetRequest", {{"email", a.email}}).code, Net::kOk);
    const std::string token = mailedToken(a.email);
    ASSERT_EQ(token.size(), 64u);
    for (const std::string& bad : {std::string(), three})
        EXPECT_EQ(d->call("resetPassword", {{"token", token}, {"password", bad}}).code, Net::kBadRequest);
    EXPECT_EQ(d->call("resetPassword", {{"token", token}, {"password", "nueva-clave"}}).code, Net::kOk);
    EXPECT_EQ(d->call("login", {{"email", a.email}, {"password", "nueva-clave"}}).code, Net::kOk);
}

TEST_F(AccountTest, LogInFailuresPerAccountAreLimited) {
    auto c = connected();
    const Account a = loggedIn(*c);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c->call("login", {{"email", a.email}, {"password", "wrong-one"}}).code, Net::kRefused);
    // Even the right password waits now.
    EXPECT_EQ(c->call("login", {{"email", a.email}, {"password", a.password}}).code, Net::kRateLimited);
}

TEST_F(AccountTest, DocumentsAreTheOwnersOnly) {
    auto c = connected();
    const Account a = loggedIn(*c);
    auto other = connected();
    const Account b = loggedIn(*other);
    const Net::Object where{{"db", "TamberGames"}, {"collection", "TGAccountStore"}, {"userId", a.userId}};

    auto empty = c->call("docGet", where);
    EXPECT_EQ(empty.code, Net::kOk); // never saved: an empty document, not a failure
    EXPECT_EQ(Net::getObject(empty.fields, "doc")->size(), 0u);

    Net::Object save = where;
    save["doc"] = Net::StrMap{{"TGAccountVC", "4294967296"}, {"userid", "someone-else"}};
    auto saved = c->call("docSave", save);
    ASSERT_EQ(saved.code, Net::kOk) << saved.error;
    auto got = c->call("docGet", where);
    Net::StrMap doc;
    ASSERT_TRUE(Net::toStrMap(*Net::getObject(got.fields, "doc"), doc));
    EXPECT_EQ(doc, (Net::StrMap{{"TGAccountVC", "4294967296"}, {"userid", a.userId}}));

    // b can neither read nor write a's document.
    EXPECT_EQ(other->call("docGet", where).code, Net::kForbidden);
    EXPECT_EQ(other->call("docSave", save).code, Net::kForbidden);
    Net::Object own = where;
    own["userId"] = b.userId;
    EXPECT_EQ(other->call("docGet", own).code, Net::kOk);

    // Limits: key count and total size.
    Net::StrMap many;
    for (int i = 0; i < 129; ++i) many["k" + std::to_string(i)] = "v";
    save["doc"] = many;
    EXPECT_EQ(c->call("docSave", save).code, Net::kTooLarge);
    save["doc"] = Net::StrMap{{"big", std::string(20000, 'x')}};
    EXPECT_EQ(c->call("docSave", save).code, Net::kTooLarge);
    // 128 keys of the caller plus "userid" is one too many.
    many.erase("k128");
    save["doc"] = many;
    EXPECT_EQ(c->call("docSave", save).code, Net::kTooLarge);
}

// Short lifetimes and a tight address limit on a server of their own.
TEST(AccountLimitsTest, ExpiredTokensAndAddressLimit) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.start(dir.path() + "/data",
                             {"--session-ttl", "1", "--reset-ttl", "1", "--login-address-limit", "4"}));
    SyncClient c(server.port(), dir.path() + "/pins");
    ASSERT_EQ(c.connect(), Net::kOk);
    ASSERT_EQ(c.call("register", {{"name", "n1"}, {"email", "a@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
    auto login = c.call("login", {{"email", "a@example.test"}, {"password", "secreto1"}});
    ASSERT_EQ(login.code, Net::kOk);
    ASSERT_EQ(c.call("resetRequest", {{"email", "a@example.test"}}).code, Net::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    SyncClient d(server.port(), dir.path() + "/pins");
    ASSERT_EQ(d.connect(), Net::kOk);
    EXPECT_EQ(d.call("auth", {{"session", Net::stringOr(login.fields, "session")}}).code, Net::kUnauthorized);
    // The expired reset token is refused too (read straight from the outbox).
    std::string token;
    for (const auto& f : std::filesystem::directory_iterator(dir.path() + "/data/outbox")) {
        std::ifstream in(f.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        if (std::regex_search(text, m, std::regex("\\b[0-9a-f]{64}\\b"))) token = m.str();
    }
    ASSERT_EQ(token.size(), 64u);
    EXPECT_EQ(d.call("resetPassword", {{"token", token}, {"password", "otra-clave"}}).code, Net::kBadResetToken);

    // Log-in and reset attempts from one address: 4 in the window (2 used above), then refused.
    EXPECT_EQ(d.call("login", {{"email", "a@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
    EXPECT_EQ(d.call("login", {{"email", "a@example.test"}, {"password", "secreto1"}}).code, Net::kOk);
    EXPECT_EQ(d.call("login", {{"email", "a@example.test"}, {"password", "secreto1"}}).code, Net::kRateLimited);
    EXPECT_TRUE(server.stop()); // SIGTERM: a clean exit with clients connected
}

// SIGTERM while log-in hashes are running and more are queued on the worker pool: the server waits for
// them and exits cleanly. The hashes finish after the service has been told to stop, on the pool's
// threads: the ThreadSanitizer build (TSAN=1 ./check) fails this exit when that hand-over is unsynchronised.
TEST(ShutdownTest, ASignalWhilePasswordsAreBeingHashedExitsCleanly) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.start(dir.path() + "/data", {"--login-address-limit", "100000"}));
    {
        RawSocket raw;
        ASSERT_TRUE(raw.open(server.port()));
        // Unknown accounts are hashed too (against a dummy hash), about 50 ms each on two threads.
        constexpr int kLogins = 24;
        for (int i = 1; i <= kLogins; ++i) {
            ASSERT_TRUE(raw.send(R"({"id":)" + std::to_string(i) + R"(,"op":"login","email":"nadie)" +
                                 std::to_string(i) + R"(@example.test","password":"secreto1"})"));
        }
        // The first answer: every log-in has been read and the pool is busy with the rest.
        auto first = raw.receive();
        ASSERT_TRUE(first.has_value());
        EXPECT_NE(first->find(R"("code":)" + std::to_string(Net::kRefused)), std::string::npos) << *first;
    } // the connection closes, so the signal below stops the loop at once
    EXPECT_TRUE(server.stop());
}

} // namespace
