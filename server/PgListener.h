#pragma once
// A second PostgreSQL connection that LISTENs on the room-event channel. Every instance sharing the
// database hears every room event (its own included) and hands it to the clients connected to it.
#include <string>
#include <vector>

namespace Server {

constexpr const char* kPgChannel = "brivanta_rooms";

class PgListener {
public:
    PgListener() = default;
    ~PgListener();
    PgListener(const PgListener&) = delete;
    PgListener& operator=(const PgListener&) = delete;

    bool open(const std::string& uri, std::string& error);
    // The connection's socket, to wait on for readability.
    int socket() const;
    // Reads what has arrived and appends every notice's payload; false when the connection is lost.
    bool drain(std::vector<std::string>& payloads);

private:
    void* conn_ = nullptr;
};

} // namespace Server
