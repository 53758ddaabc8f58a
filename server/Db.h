#pragma once
// The server's storage connection: SQL with bound parameters only. Statements are written once with
// ?1, ?2 ... placeholders; the PostgreSQL backend turns them into $1, $2. One Db is used by one thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Server {

using Param = std::variant<std::monostate, int64_t, std::string>;
using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// One statement of a group run together: filled in by the caller, then `ran` and `rows` by the run.
struct Statement {
    Statement(std::string text, std::vector<Param> values = {}) : sql(std::move(text)), params(std::move(values)) {}
    std::string sql;
    std::vector<Param> params;
    Rows rows;
    bool ran = false; // ran and succeeded
};

class Db {
public:
    virtual ~Db() = default;
    // Runs one statement; rows (may be null) receive every result row as texts. False on failure,
    // with the database's message in error (never containing parameter values).
    virtual bool exec(const std::string& sql, const std::vector<Param>& params, Rows* rows, std::string& error) = 0;
    // Runs the statements in order and stops at the first that fails (false, its message in error; the
    // ones after it do not run). A backend may send them in one round trip, so a statement's parameters
    // never depend on an earlier one's rows, though its SQL may read what an earlier one wrote.
    virtual bool execAll(std::vector<Statement>& statements, std::string& error) {
        for (auto& s : statements) {
            if (!exec(s.sql, s.params, &s.rows, error)) return false;
            s.ran = true;
        }
        return true;
    }
    // Runs a statement whose outcome nobody waits for (savepoints, notices). A backend may send it along
    // with the next statement instead of waiting a round trip for it; a failure still counts in `failures`
    // once known, and spoils the open transaction, so its commit fails.
    virtual void execLater(const std::string& sql, const std::vector<Param>& params) {
        std::string ignored;
        exec(sql, params, nullptr, ignored);
    }
    // BEGIN/COMMIT/ROLLBACK of one write transaction.
    virtual bool begin(std::string& error) = 0;
    virtual bool commit(std::string& error) = 0;
    virtual void rollback() = 0;
    // Sends a notice on the shared channel as part of the open transaction (PostgreSQL); false when the
    // backend has no channel, and the caller delivers locally after commit.
    virtual bool notify(const std::string& payload, std::string& error) { return false; }
    virtual bool sharedChannel() const { return false; }
    // Called by Transaction as a savepoint ends (`depth` is already the level around it), so that what a
    // backend keeps for the commit (notices) follows the savepoint: kept on a release, dropped on a rollback.
    virtual void savepointEnded(bool released) {}
    // How many rows the last statement inserted, changed or deleted; -1 when the backend cannot say (the
    // caller then asks with RETURNING).
    virtual int64_t changes() { return -1; }
    // A backend whose commit returns before its data is on disk gives here what makes it durable: the
    // call returns true once every commit that returned before it is on disk. It runs on one other
    // thread, alongside the connection's own work. Empty when a commit is durable by itself.
    virtual std::function<bool()> durableFlush() { return {}; }

    // Bookkeeping for Transaction: open levels, and failed statements so far (a failed statement spoils
    // a PostgreSQL transaction, so its savepoint must be rolled back).
    int depth = 0;
    uint64_t failures = 0;
};

// Opens (creating if needed) the SQLite file in WAL mode with synchronous FULL: every commit waits for
// the disk. With deferFlush a commit only hands its data to the system and durableFlush() makes it
// durable, so one thread can go on with new work while another waits for the disk.
std::unique_ptr<Db> openSqlite(const std::string& path, std::string& error, bool deferFlush = false);
// Connects to PostgreSQL with a libpq connection string or URI.
std::unique_ptr<Db> openPostgres(const std::string& uri, std::string& error);

// Creates the tables when missing. Both backends understand the same statements.
bool createSchema(Db& db, std::string& error);

// A transaction that rolls back unless committed. Inside another one it is a savepoint, so work can be
// grouped into one commit (one disk flush) while each part still succeeds or fails on its own.
class Transaction {
public:
    explicit Transaction(Db& db) : db_(db), level_(db.depth + 1), failuresAtStart_(db.failures) {
        if (level_ == 1) {
            ok_ = db_.begin(error_);
        } else {
            db_.execLater(savepointSql(0), {});
            ok_ = true;
        }
        if (ok_) db_.depth = level_;
    }
    ~Transaction() {
        if (ok_ && !done_) rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return ok_; }
    // Commits (releases the savepoint); a savepoint rolls back instead when a statement failed meanwhile.
    bool commit() {
        if (!ok_ || done_) return false;
        if (level_ > 1 && db_.failures != failuresAtStart_) {
            rollback();
            if (error_.empty()) error_ = "a statement failed";
            return false;
        }
        done_ = true;
        db_.depth = level_ - 1;
        if (level_ == 1) return db_.commit(error_);
        db_.savepointEnded(true);
        db_.execLater(savepointSql(1), {});
        return true;
    }
    void rollback() {
        if (!ok_ || done_) return;
        done_ = true;
        db_.depth = level_ - 1;
        if (level_ == 1) return db_.rollback();
        db_.savepointEnded(false);
        std::string ignored;
        db_.exec(savepointSql(2), {}, nullptr, ignored);
        db_.exec(savepointSql(1), {}, nullptr, ignored);
    }
    const std::string& error() const { return error_; }

private:
    std::string name() const { return "sp" + std::to_string(level_); }
    // SAVEPOINT, RELEASE SAVEPOINT and ROLLBACK TO SAVEPOINT of this level (which: 0, 1, 2), made once per
    // level for the process rather than once per request.
    const std::string& savepointSql(int which) const {
        static const auto texts = [] {
            std::vector<std::array<std::string, 3>> t;
            for (int l = 0; l < 16; ++l) {
                const std::string n = "sp" + std::to_string(l);
                t.push_back({"SAVEPOINT " + n, "RELEASE SAVEPOINT " + n, "ROLLBACK TO SAVEPOINT " + n});
            }
            return t;
        }();
        if (level_ < int(texts.size())) return texts[size_t(level_)][size_t(which)];
        static const char* const verbs[] = {"SAVEPOINT ", "RELEASE SAVEPOINT ", "ROLLBACK TO SAVEPOINT "};
        deepSql_ = verbs[which] + name();
        return deepSql_;
    }
    Db& db_;
    int level_;
    uint64_t failuresAtStart_;
    bool ok_ = false;
    bool done_ = false;
    std::string error_;
    mutable std::string deepSql_;
};

} // namespace Server
