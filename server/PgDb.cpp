#include <libpq-fe.h>

#include <map>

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

class PgDb : public Db {
public:
    explicit PgDb(PGconn* conn) : conn_(conn) {}
    ~PgDb() override { PQfinish(conn_); }

    bool exec(const std::string& sql, const std::vector<Param>& params, Rows* rows, std::string& error) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto v = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*v);
                values[i] = texts[i].c_str();
            } else if (auto s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
            }
        }
        // Statements with parameters are prepared once per connection and reused: parsing and planning
        // each time costs more than running them.
        PGresult* res = nullptr;
        if (params.empty()) {
            res = PQexec(conn_, sql.c_str());
        } else {
            auto it = prepared_.find(sql);
            if (it == prepared_.end()) {
                const std::string name = std::to_string(prepared_.size()).insert(0, 1, 's');
                PGresult* prep = PQprepare(conn_, name.c_str(), toDollar(sql).c_str(), int(params.size()), nullptr);
                const bool ok = PQresultStatus(prep) == PGRES_COMMAND_OK;
                PQclear(prep);
                if (!ok) {
                    error = message(conn_);
                    ++failures;
                    return false;
                }
                it = prepared_.emplace(sql, name).first;
            }
            res = PQexecPrepared(conn_, it->second.c_str(), int(params.size()), values.data(), nullptr, nullptr, 0);
        }
        const auto status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            error = message(conn_);
            PQclear(res);
            ++failures;
            return false;
        }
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

    bool begin(std::string& error) override { return exec("BEGIN", {}, nullptr, error); }
    bool commit(std::string& error) override { return exec("COMMIT", {}, nullptr, error); }
    void rollback() override {
        std::string ignored;
        exec("ROLLBACK", {}, nullptr, ignored);
    }
    bool notify(const std::string& payload, std::string& error) override {
        return exec("SELECT pg_notify(?1, ?2)", {std::string(kPgChannel), payload}, nullptr, error);
    }
    bool sharedChannel() const override { return true; }

private:
    PGconn* conn_;
    std::map<std::string, std::string> prepared_; // statement text -> prepared name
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
