#pragma once
// The server's storage connection: SQL with bound parameters only. Statements are written once with
// ?1, ?2 ... placeholders; the PostgreSQL backend turns them into $1, $2. One Db is used by one thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Server {

using Param = std::variant<std::monostate, int64_t, std::string>;
using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

class Db {
public:
    virtual ~Db() = default;
    // Runs one statement; rows (may be null) receive every result row as texts. False on failure,
    // with the database's message in error (never containing parameter values).
    virtual bool exec(const std::string& sql, const std::vector<Param>& params, Rows* rows, std::string& error) = 0;
    // BEGIN/COMMIT/ROLLBACK of one write transaction.
    virtual bool begin(std::string& error) = 0;
    virtual bool commit(std::string& error) = 0;
    virtual void rollback() = 0;
    // Sends a notice on the shared channel as part of the open transaction (PostgreSQL); false when the
    // backend has no channel, and the caller delivers locally after commit.
    virtual bool notify(const std::string& payload, std::string& error) { return false; }
    virtual bool sharedChannel() const { return false; }
};

// Opens (creating if needed) the SQLite file in WAL mode with synchronous FULL.
std::unique_ptr<Db> openSqlite(const std::string& path, std::string& error);
// Connects to PostgreSQL with a libpq connection string or URI.
std::unique_ptr<Db> openPostgres(const std::string& uri, std::string& error);

// Creates the tables when missing. Both backends understand the same statements.
bool createSchema(Db& db, std::string& error);

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Db& db) : db_(db) { ok_ = db_.begin(error_); }
    ~Transaction() {
        if (ok_ && !done_) db_.rollback();
    }
    bool ok() const { return ok_; }
    bool commit() {
        done_ = true;
        return ok_ && db_.commit(error_);
    }
    const std::string& error() const { return error_; }

private:
    Db& db_;
    bool ok_ = false;
    bool done_ = false;
    std::string error_;
};

} // namespace Server
