/*
 * Stands in for the room service: an operation adds its name and arguments to a log held by the
 * test and does nothing more, so no answer comes by itself. Lines land in call order, which lets a
 * test compare a whole exchange at once. Polling through update is counted instead of logged, or
 * each poll would add a line among the others.
 */
#pragma once
// A room kit client that records every operation as one line of text; tests answer through the
// session's listener call-backs, as the kit would from its update.
#include <string>
#include <vector>

#include "platform/roomkit/RoomKit.h"

class FakeRoomClient : public RoomKit::Client {
public:
    // Not owned: it must outlive the client.
    std::vector<std::string>* log;
    int updates = 0;
    explicit FakeRoomClient(std::vector<std::string>* out) : log(out) {}

    // Joins the pairs as key=value with commas, in the container's own order; no properties give
    // an empty string.
    static std::string props(const RoomKit::Properties& p) {
        std::string s;
        for (const auto& [k, v] : p) s += (s.empty() ? "" : ",") + k + "=" + v;
        return s;
    }
    void add(std::string line) { log->push_back(std::move(line)); }

    // The three arguments are left out of the line.
    void initialize(const std::string&, const std::string&, const std::string&) override { add("initialize"); }
    void setRecoveryAllowance(int s) override { add("allowance " + std::to_string(s)); }
    void connect(const std::string& user) override { add("connect " + user); }
    void recoverConnection() override { add("recover"); }
    void disconnect() override { add("disconnect"); }
    void getRoomWithProperties(const RoomKit::Properties& p) override { add("find " + props(p)); }
    void getLiveRoomInfo(const std::string& id) override { add("info " + id); }
    void joinRoomWithProperties(const RoomKit::Properties& p) override { add("join " + props(p)); }
    void subscribeRoom(const std::string& id) override { add("subscribe " + id); }
    void unsubscribeRoom(const std::string& id) override { add("unsubscribe " + id); }
    void leaveRoom(const std::string& id) override { add("leave " + id); }
    void deleteRoom(const std::string& id) override { add("delete " + id); }
    // The turn time is written before the properties, unlike in the parameter list: create Sala
    // ana 2 1500 started=0 and so on.
    void createTurnRoom(const std::string& name, const std::string& owner, int maxUsers, const RoomKit::Properties& p,
                        int turnTime) override {
        add("create " + name + " " + owner + " " + std::to_string(maxUsers) + " " + std::to_string(turnTime) + " " +
            props(p));
    }
    void lockProperties(const RoomKit::Properties& p) override { add("lock " + props(p)); }
    void startGame() override { add("start"); }
    void sendMove(const std::string& move) override { add("move " + move); }
    void sendUpdate(const std::string& bytes) override { add("update " + bytes); }
    void update() override { ++updates; }
};
