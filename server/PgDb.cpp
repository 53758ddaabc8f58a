#include <libpq-fe.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "engine/platform/Log.h"
#include "server/Db.h"
#include "server/PgListener.h"

namespace Server {
namespace {

// ?1 ?2 ... become $1 $2 ...; statements hold no question marks in literals.
std::string toDollar(const std::string& sql) {
    std::string out = sql;
    for (auto& c : out)
        if (c == '?') c = '$';
    return out;
}

std::string message(PGconn* conn) {
    std::string m = PQerrorMessage(conn);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

// Statement parameters as libpq wants them: texts (integers written out) or null.
struct Texts {
    explicit Texts(const std::vector<Param>& params) : texts(params.size()), values(params.size(), nullptr) {
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto v = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*v);
                values[i] = texts[i].c_str();
            } else if (auto s = std::get_if<std::string>(&params[i])) {
                texts[i] = *s;
                values[i] = texts[i].c_str();
            }
        }
    }
    std::vector<std::string> texts;
    std::vector<const char*> values;
};

class PgDb : public Db {
public:
    explicit PgDb(PGconn* conn) : conn_(conn) {}
    ~PgDb() override { PQfinish(conn_); }

    bool exec(const std::string& sql, const std::vector<Param>& params, Rows* rows, std::string& error) override {
        if (!later_.empty()) {
            std::vector<Statement> one{Statement(sql, params)};
            if (!runPipeline(one, error)) return false;
            if (rows) std::move(one[0].rows.begin(), one[0].rows.end(), std::back_inserter(*rows));
            return true;
        }
        // Statements with parameters are prepared once per connection and reused: parsing and planning
        // each time costs more than running them.
        PGresult* res = nullptr;
        if (params.empty()) {
            res = PQexec(conn_, sql.c_str());
        } else {
            const std::string* name = prepared(sql, int(params.size()), error);
            if (!name) return false;
            const Texts t(params);
            res = PQexecPrepared(conn_, name->c_str(), int(params.size()), t.values.data(), nullptr, nullptr, 0);
        }
        return take(res, rows, error);
    }

    bool execAll(std::vector<Statement>& statements, std::string& error) override {
        if (statements.size() == 1 && later_.empty()) {
            statements[0].ran = exec(statements[0].sql, statements[0].params, &statements[0].rows, error);
            return statements[0].ran;
        }
        return statements.empty() || runPipeline(statements, error);
    }

    void execLater(const std::string& sql, const std::vector<Param>& params) override {
        later_.push_back(Later{sql, params});
    }

    // BEGIN goes out with the transaction's first statement: it cannot fail on a working connection, and a
    // round trip of its own would cost every batch one more wait.
    bool begin(std::string&) override {
        notices_.clear();
        execLater("BEGIN", {});
        return true;
    }
    // COMMIT and then the transaction's notices, in a short transaction of their own, go out in one round
    // trip. PostgreSQL lets one committing transaction with notices through at a time, and holds that turn
    // while the commit is flushed to disk: every instance's commits would wait for each other's flushes.
    // Without writes of its own the notice transaction has nothing to flush, so the turn is short; its
    // notices still leave only once the data is committed, and in commit order (right after it). A
    // statement that failed on the way (a waiting savepoint release) makes the server skip the COMMIT
    // and the notices alike.
    bool commit(std::string& error) override {
        auto notices = std::move(notices_);
        notices_.clear();
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR) { // spoilt earlier: it would only roll back
            rollback();
            error = "the transaction was rolled back";
            ++failures;
            return false;
        }
        std::vector<Statement> group{Statement("COMMIT")};
        if (!notices.empty()) {
            group.emplace_back("BEGIN");
            group.emplace_back("SET LOCAL synchronous_commit TO OFF");
            for (auto& n : notices)
                group.emplace_back("SELECT pg_notify(?1, ?2)", std::vector<Param>{std::string(kPgChannel), n.payload});
            group.emplace_back("COMMIT");
        }
        std::string committed;
        const bool ok = runPipeline(group, error, /*oneSegment=*/true, &committed);
        if (!group[0].ran || committed != "COMMIT") {
            // Nothing of it is stored: a statement before the COMMIT failed, or the COMMIT did.
            std::string ignored;
            if (PQtransactionStatus(conn_) != PQTRANS_IDLE) exec("ROLLBACK", {}, nullptr, ignored);
            if (group[0].ran) error = "the transaction was rolled back";
            ++failures;
            return false;
        }
        if (!ok) {
            // The writes are stored; only their notices did not go out (the other instances' clients miss
            // these events, as after a lost notice connection).
            Log::print("Room events not shared after a commit: %s", error.c_str());
            std::string ignored;
            if (PQtransactionStatus(conn_) != PQTRANS_IDLE) exec("ROLLBACK", {}, nullptr, ignored);
        }
        return true;
    }
    void rollback() override {
        notices_.clear();
        std::string ignored;
        exec("ROLLBACK", {}, nullptr, ignored);
    }
    bool notify(const std::string& payload, std::string& error) override {
        // PostgreSQL refuses payloads of 8000 bytes or more; those fail here, at once, so the caller knows
        // (and inside a transaction the failure spoils it, as any failed statement).
        // Outside a transaction nothing would carry a waiting notice soon: send it now.
        if (payload.size() >= 8000 || depth == 0)
            return exec("SELECT pg_notify(?1, ?2)", {std::string(kPgChannel), payload}, nullptr, error);
        notices_.push_back(Notice{payload, depth});
        return true;
    }
    void savepointEnded(bool released) override {
        if (released) {
            for (auto& n : notices_) n.level = std::min(n.level, depth);
        } else {
            notices_.erase(std::remove_if(notices_.begin(), notices_.end(), [&](const Notice& n) { return n.level > depth; }),
                           notices_.end());
        }
    }
    bool sharedChannel() const override { return true; }

private:
    struct Later {
        std::string sql; // already in $1 form
        std::vector<Param> params;
    };
    // A notice for the commit, with the transaction level it was made at (a savepoint rolled back drops it).
    struct Notice {
        std::string payload;
        int level;
    };

    const std::string* prepared(const std::string& sql, int count, std::string& error) {
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            const std::string name = std::to_string(prepared_.size()).insert(0, 1, 's');
            PGresult* prep = PQprepare(conn_, name.c_str(), toDollar(sql).c_str(), count, nullptr);
            const bool ok = PQresultStatus(prep) == PGRES_COMMAND_OK;
            PQclear(prep);
            if (!ok) {
                error = message(conn_);
                ++failures;
                return nullptr;
            }
            it = prepared_.emplace(sql, name).first;
        }
        return &it->second;
    }

    // Reads one statement's result into rows; false (and a counted failure) unless it succeeded.
    bool take(PGresult* res, Rows* rows, std::string& error) {
        const auto status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* m = res ? PQresultErrorMessage(res) : nullptr;
            error = m && *m ? std::string(m) : message(conn_);
            while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
            PQclear(res);
            ++failures;
            return false;
        }
        lastStatus_ = PQcmdStatus(res);
        if (rows && status == PGRES_TUPLES_OK) {
            const int n = PQntuples(res), columns = PQnfields(res);
            for (int r = 0; r < n; ++r) {
                Row row;
                for (int c = 0; c < columns; ++c) {
                    if (PQgetisnull(res, r, c)) {
                        row.emplace_back();
                    } else {
                        row.emplace_back(std::string(PQgetvalue(res, r, c), size_t(PQgetlength(res, r, c))));
                    }
                }
                rows->push_back(std::move(row));
            }
        }
        PQclear(res);
        return true;
    }

    // The waiting statements and these go out together (one round trip); their results come back in
    // order. A sync point between the two groups means a failed waiting statement does not make the server
    // skip the others (which matters for a ROLLBACK TO); with `oneSegment` there is none, and such a
    // failure skips them all. Within `now`, the first failure makes the server skip the rest, as if they had
    // not been sent. `firstStatus`: the first statement's command status ("COMMIT" or "ROLLBACK" for a COMMIT).
    bool runPipeline(std::vector<Statement>& now, std::string& error, bool oneSegment = false,
                     std::string* firstStatus = nullptr) {
        std::vector<const std::string*> names(now.size(), nullptr);
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i].params.empty()) continue;
            names[i] = prepared(now[i].sql, int(now[i].params.size()), error);
            if (!names[i]) return false;
        }
        auto later = std::move(later_);
        later_.clear();
        if (!PQenterPipelineMode(conn_)) {
            error = message(conn_);
            ++failures;
            return false;
        }
        bool sent = true;
        for (const auto& l : later) {
            const Texts t(l.params);
            sent = sent && PQsendQueryParams(conn_, l.sql.c_str(), int(l.params.size()), nullptr, t.values.data(),
                                             nullptr, nullptr, 0);
        }
        if (!later.empty() && !oneSegment) sent = sent && PQpipelineSync(conn_);
        for (size_t i = 0; i < now.size(); ++i) {
            const Texts t(now[i].params);
            sent = sent && (names[i] ? PQsendQueryPrepared(conn_, names[i]->c_str(), int(now[i].params.size()),
                                                           t.values.data(), nullptr, nullptr, 0)
                                     : PQsendQueryParams(conn_, now[i].sql.c_str(), 0, nullptr, nullptr, nullptr,
                                                         nullptr, 0));
        }
        sent = sent && PQpipelineSync(conn_);
        if (!sent) {
            error = message(conn_);
            ++failures;
            drainPipeline();
            return false;
        }
        std::string laterError;
        bool laterOk = true;
        for (size_t i = 0; i < later.size(); ++i) {
            if (laterOk || !oneSegment) {
                laterOk = takeOne(nullptr, laterError) && laterOk;
            } else {
                skipOne();
            }
        }
        if (!later.empty() && !oneSegment) untilSync();
        bool ok = laterOk || !oneSegment;
        if (!ok) error = laterError;
        for (auto& s : now) {
            if (ok) {
                ok = s.ran = takeOne(&s.rows, error);
                if (firstStatus && &s == &now.front()) *firstStatus = lastStatus_;
            } else {
                skipOne();
            }
        }
        untilSync();
        drainPipeline();
        if (!ok && !laterError.empty() && !oneSegment) error = laterError + "; then: " + error;
        return ok;
    }
    // The result of a statement the server skipped after an earlier one failed.
    void skipOne() {
        while (PGresult* res = PQgetResult(conn_)) {
            const bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
            PQclear(res);
            if (sync) break;
        }
    }
    // One statement's result in pipeline mode, and the empty result that ends it.
    bool takeOne(Rows* rows, std::string& error) {
        const bool ok = take(PQgetResult(conn_), rows, error);
        while (PGresult* extra = PQgetResult(conn_)) {
            if (PQresultStatus(extra) == PGRES_PIPELINE_SYNC) { // nothing came for this statement
                PQclear(extra);
                break;
            }
            PQclear(extra);
        }
        return ok;
    }
    void untilSync() {
        for (int guard = 0; guard < 1000; ++guard) {
            PGresult* res = PQgetResult(conn_);
            if (!res) continue;
            const bool sync = PQresultStatus(res) == PGRES_PIPELINE_SYNC;
            PQclear(res);
            if (sync) return;
        }
    }
    void drainPipeline() {
        if (PQexitPipelineMode(conn_)) return;
        while (PGresult* res = PQgetResult(conn_)) PQclear(res);
        PQexitPipelineMode(conn_);
    }

    PGconn* conn_;
    std::map<std::string, std::string> prepared_; // statement text -> prepared name
    std::vector<Later> later_;
    std::vector<Notice> notices_;
    std::string lastStatus_;
};

PGconn* connect(const std::string& uri, std::string& error) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        error = conn ? message(conn) : "cannot connect to PostgreSQL";
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

} // namespace

std::unique_ptr<Db> openPostgres(const std::string& uri, std::string& error) {
    PGconn* conn = connect(uri, error);
    if (!conn) return nullptr;
    // Every statement looks rows up by key. Statistics gathered while a table was small or empty (a new
    // database, or the rooms table after the last game ended) make a full scan look cheapest, and a
    // prepared statement keeps that plan while the table fills: the service thread then waits for scans
    // of every move. Index look-ups are the plan wanted at any size.
    PGresult* set = PQexec(conn, "SET enable_seqscan = off");
    const bool ok = PQresultStatus(set) == PGRES_COMMAND_OK;
    PQclear(set);
    if (!ok) {
        error = message(conn);
        PQfinish(conn);
        return nullptr;
    }
    return std::make_unique<PgDb>(conn);
}

PgListener::~PgListener() { PQfinish(static_cast<PGconn*>(conn_)); }

bool PgListener::open(const std::string& uri, std::string& error) {
    PGconn* conn = connect(uri, error);
    if (!conn) return false;
    conn_ = conn;
    PGresult* res = PQexec(conn, (std::string("LISTEN ") + kPgChannel).c_str());
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    if (!ok) error = message(conn);
    return ok;
}

int PgListener::socket() const { return PQsocket(static_cast<PGconn*>(conn_)); }

bool PgListener::drain(std::vector<std::string>& payloads) {
    auto conn = static_cast<PGconn*>(conn_);
    if (!PQconsumeInput(conn)) return false;
    while (PGnotify* n = PQnotifies(conn)) {
        payloads.emplace_back(n->extra);
        PQfreemem(n);
    }
    return true;
}

} // namespace Server
