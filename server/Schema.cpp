/*
 * Brings a database to the layout the server works with by running a fixed list of CREATE ... IF
 * NOT EXISTS statements in order, so a start on a database that already has them changes nothing.
 * IF NOT EXISTS looks at the name alone: a column added to a statement here does not reach a
 * database that already holds that table. Where several instances share the database, the whole
 * run is held under an advisory lock.
 */
#include "server/Db.h"

namespace Server {

bool createSchema(Db& db, std::string& error) {
    // Only TEXT and BIGINT are used, which SQLite and PostgreSQL both accept. An index has to come
    // after its table in the list, since the statements run from top to bottom.
    static const char* const statements[] = {
        "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, email TEXT NOT NULL UNIQUE,"
        " pwhash TEXT NOT NULL, display TEXT NOT NULL, created BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions (hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS sessions_user ON sessions (user_id)",
        "CREATE TABLE IF NOT EXISTS resets (hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires BIGINT NOT NULL,"
        " used BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS documents (db TEXT NOT NULL, coll TEXT NOT NULL, user_id TEXT NOT NULL,"
        " body TEXT NOT NULL, PRIMARY KEY (db, coll, user_id))",
        "CREATE TABLE IF NOT EXISTS room_names (name TEXT PRIMARY KEY, user_id TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS rooms (id TEXT PRIMARY KEY, name TEXT NOT NULL, owner TEXT NOT NULL,"
        " max_users BIGINT NOT NULL, turn_time BIGINT NOT NULL, users BIGINT NOT NULL, started BIGINT NOT NULL,"
        " turn_user TEXT NOT NULL, turn_deadline BIGINT NOT NULL, move_seq BIGINT NOT NULL, next_pos BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS rooms_deadline ON rooms (started, turn_deadline)",
        "CREATE TABLE IF NOT EXISTS room_props (room_id TEXT NOT NULL, k TEXT NOT NULL, v TEXT NOT NULL,"
        " locked_by TEXT NOT NULL, PRIMARY KEY (room_id, k))",
        "CREATE INDEX IF NOT EXISTS room_props_kv ON room_props (k, v)",
        "CREATE TABLE IF NOT EXISTS room_members (room_id TEXT NOT NULL, name TEXT NOT NULL, pos BIGINT NOT NULL,"
        " gone BIGINT NOT NULL, PRIMARY KEY (room_id, name))",
        "CREATE INDEX IF NOT EXISTS room_members_name ON room_members (name)",
        "CREATE TABLE IF NOT EXISTS room_moves (room_id TEXT NOT NULL, seq BIGINT NOT NULL, sender TEXT NOT NULL,"
        " move TEXT NOT NULL, next TEXT NOT NULL, PRIMARY KEY (room_id, seq))",
        "CREATE TABLE IF NOT EXISTS room_states (state_id TEXT PRIMARY KEY, body TEXT NOT NULL, updated BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS room_state_members (state_id TEXT NOT NULL, name TEXT NOT NULL,"
        " PRIMARY KEY (state_id, name))",
        // Which instance holds a room user, and (once dropped) since when and in which rooms, so that it
        // can recover on another instance sharing the database.
        "CREATE TABLE IF NOT EXISTS room_presences (name TEXT PRIMARY KEY, user_id TEXT NOT NULL,"
        " instance TEXT NOT NULL, recovery_hash TEXT NOT NULL, dropped BIGINT NOT NULL, subscriptions TEXT NOT NULL)",
        // Pushes a dropped room user missed, handed from the instance that kept them to the one it came back to.
        "CREATE TABLE IF NOT EXISTS room_handover (name TEXT NOT NULL, n BIGINT NOT NULL, push TEXT NOT NULL,"
        " PRIMARY KEY (name, n))",
    };
    // Several instances may start at once on one PostgreSQL: creating the tables is serialised.
    const bool shared = db.sharedChannel();
    // Waits until no other instance holds the lock. It belongs to the database session, so lock
    // and unlock must use the same number and the same connection. A failure here returns before
    // anything is held, so there is nothing to unlock.
    if (shared && !db.exec("SELECT pg_advisory_lock(7443)", {}, nullptr, error)) return false;
    bool ok = true;
    for (const char* sql : statements) {
        // The first failure ends the list but does not return, because the unlock below still has
        // to run; error keeps that statement's message for the caller.
        if (!db.exec(sql, {}, nullptr, error)) {
            ok = false;
            break;
        }
    }
    // A separate string, so that the unlock cannot overwrite the error of a failed statement; its
    // own failure does not change the result.
    std::string ignored;
    if (shared) db.exec("SELECT pg_advisory_unlock(7443)", {}, nullptr, ignored);
    return ok;
}

} // namespace Server
