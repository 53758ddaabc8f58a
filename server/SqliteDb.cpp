#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "server/Db.h"

namespace Server {
namespace {

// Flushes the write-ahead log of a connection that commits without waiting for the disk. Its own file
// descriptor on the log: on Linux a flush through any descriptor of a file writes all of the file's data.
class WalFlusher {
public:
    explicit WalFlusher(std::string databasePath)
        : wal_(databasePath + "-wal"), dir_(std::filesystem::path(databasePath).parent_path().string()) {
        if (dir_.empty()) dir_ = ".";
    }
    ~WalFlusher() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool flush() {
        std::lock_guard<std::mutex> lock(mutex_);
        struct stat st {};
        if (::stat(wal_.c_str(), &st) != 0) return errno == ENOENT; // no log: nothing committed to it yet
        if (fd_ < 0 || st.st_ino != ino_ || st.st_dev != dev_) {
            // A new log file: its name in the folder must reach the disk too.
            if (fd_ >= 0) ::close(fd_);
            fd_ = ::open(wal_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) return false;
            struct stat opened {};
            if (::fstat(fd_, &opened) != 0) return false;
            ino_ = opened.st_ino;
            dev_ = opened.st_dev;
            const int dir = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) return false;
            const bool synced = ::fsync(dir) == 0;
            ::close(dir);
            if (!synced) return false;
        }
        return ::fdatasync(fd_) == 0;
    }

private:
    std::mutex mutex_;
    std::string wal_;
    std::string dir_;
    int fd_ = -1;
    ino_t ino_ = 0;
    dev_t dev_ = 0;
};

class SqliteDb : public Db {
public:
    explicit SqliteDb(sqlite3* db) : db_(db) {}
    std::shared_ptr<WalFlusher> walFlusher;

    std::function<bool()> durableFlush() override {
        if (!walFlusher) return {};
        return [flusher = walFlusher] { return flusher->flush(); };
    }

    ~SqliteDb() override {
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    bool exec(const std::string& sql, const std::vector<Param>& params, Rows* rows, std::string& error) override {
        sqlite3_stmt* stmt = prepare(sql, error);
        if (!stmt) {
            ++failures;
            return false;
        }
        for (size_t i = 0; i < params.size(); ++i) {
            const int n = int(i + 1);
            if (auto v = std::get_if<int64_t>(&params[i])) {
                sqlite3_bind_int64(stmt, n, *v);
            } else if (auto s = std::get_if<std::string>(&params[i])) {
                // The parameters outlive the statement's run: the bindings are cleared before returning.
                sqlite3_bind_text(stmt, n, s->data(), int(s->size()), SQLITE_STATIC);
            } else {
                sqlite3_bind_null(stmt, n);
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!rows) continue;
            Row row;
            const int columns = sqlite3_column_count(stmt);
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.emplace_back();
                } else {
                    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(std::string(text, size_t(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows->push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            ++failures;
            return false;
        }
        return true;
    }

    int64_t changes() override { return sqlite3_changes64(db_); }

    bool begin(std::string& error) override { return exec("BEGIN IMMEDIATE", {}, nullptr, error); }
    bool commit(std::string& error) override { return exec("COMMIT", {}, nullptr, error); }
    void rollback() override {
        std::string ignored;
        exec("ROLLBACK", {}, nullptr, ignored);
    }

private:
    sqlite3_stmt* prepare(const std::string& sql, std::string& error) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return nullptr;
        }
        cache_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_;
    // Every statement text is prepared once; hashing finds it again without comparing long common prefixes.
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

} // namespace

std::unique_ptr<Db> openSqlite(const std::string& path, std::string& error, bool deferFlush) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open the database";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    auto result = std::make_unique<SqliteDb>(db);
    // WAL with synchronous FULL: a commit returns only once it is on disk, so an acknowledged write survives
    // a crash or a power cut. Deferred, a commit writes the log without waiting for the disk (NORMAL) and
    // durableFlush() waits for it instead; checkpoints still flush the log first and the database after.
    Rows mode;
    if (!result->exec("PRAGMA journal_mode=WAL", {}, &mode, error)) return nullptr;
    // Only the log is flushed later: without one (a file system that cannot share memory maps) every
    // commit waits for the disk.
    deferFlush = deferFlush && !mode.empty() && mode[0][0].value_or("") == "wal";
    // temp_store=MEMORY keeps the savepoints' journal (the pages a request's part changed, as they were
    // before it) in memory: on a file it costs a write call for every page each request touches.
    for (const char* pragma : {deferFlush ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON",
                               "PRAGMA temp_store=MEMORY"}) {
        if (!result->exec(pragma, {}, nullptr, error)) return nullptr;
    }
    if (deferFlush) {
        const char* file = sqlite3_db_filename(db, "main");
        result->walFlusher = std::make_shared<WalFlusher>(file && *file ? std::string(file) : path);
    }
    return result;
}

} // namespace Server
