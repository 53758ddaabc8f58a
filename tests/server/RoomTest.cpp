// The room service: a whole two-player game, every refusal, turn time-outs and connection recovery.
#include <algorithm>
#include <thread>

#include "Fixture.h"

using namespace TestServer;

namespace {

class RoomTest : public ServerSuite {
protected:
    static std::string uniqueName(const std::string& base) {
        static int n = 0;
        return base + "-" + std::to_string(++n) + "-" + std::to_string(getpid());
    }
    // Creates a two-player room through `owner` and has every player join and subscribe.
    static std::string openRoom(SyncClient& owner, const std::string& stateId, std::vector<SyncClient*> players,
                                int turnTime = 1500) {
        auto created = owner.call("roomCreate", {{"name", "TestRoomName-1"},
                                                 {"maxUsers", int(players.size())},
                                                 {"properties", Net::StrMap{{"stateId", stateId}, {"started", "0"}}},
                                                 {"turnTime", turnTime}});
        EXPECT_EQ(created.code, Net::kOk) << created.error;
        const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
        for (SyncClient* p : players) {
            auto joined = p->call("roomJoin", {{"properties", Net::StrMap{{"stateId", stateId}, {"started", "0"}}}});
            EXPECT_EQ(joined.code, Net::kOk) << joined.error;
            EXPECT_EQ(p->call("roomSubscribe", {{"room", room}}).code, Net::kOk);
        }
        return room;
    }
};

TEST_F(RoomTest, TwoPlayersPlayAWholeGame) {
    const std::string an = uniqueName("ana"), bn = uniqueName("beto");
    auto ana = roomUser(an);
    auto beto = roomUser(bn);
    auto carla = roomUser(uniqueName("carla"));
    const std::string stateId = uniqueName("0123456789abcdef");

    auto found = ana->call("roomFind", {{"properties", Net::StrMap{{"stateId", stateId}}}});
    EXPECT_EQ(Net::getList(found.fields, "rooms")->size(), 0u);
    const std::string room = openRoom(*ana, stateId, {ana.get(), beto.get()});
    found = carla->call("roomFind", {{"properties", Net::StrMap{{"started", "0"}, {"stateId", stateId}}}});
    ASSERT_EQ(Net::getList(found.fields, "rooms")->size(), 1u);
    EXPECT_EQ(*Net::getList(found.fields, "rooms")->at(0).asString(), room);
    // Every wanted pair must hold, whichever the look-up starts from.
    for (const auto& wanted : {Net::StrMap{{"started", "1"}, {"stateId", stateId}},
                               Net::StrMap{{"started", "0"}, {"stateId", stateId + "-other"}},
                               Net::StrMap{{"stateId", stateId}, {"name", "TestRoomName-1"}}}) {
        found = carla->call("roomFind", {{"properties", wanted}});
        EXPECT_EQ(Net::getList(found.fields, "rooms")->size(), 0u);
    }
    // Full: a third player finds no open room.
    EXPECT_EQ(carla->call("roomJoin", {{"properties", Net::StrMap{{"stateId", stateId}}}}).code, Net::kNotFound);
    EXPECT_GE(ana->waitPush("userJoined"), 0);

    auto info = carla->call("roomInfo", {{"room", room}});
    ASSERT_EQ(info.code, Net::kOk);
    const Net::Object& r = *Net::getObject(info.fields, "room");
    EXPECT_EQ(Net::stringOr(r, "owner"), an);
    EXPECT_EQ(*Net::getList(r, "users"), (Net::List{Net::Value(an), Net::Value(bn)}));

    // Only the owner starts or deletes; a property locked by the owner stays the owner's.
    EXPECT_EQ(beto->call("roomStart", {{"room", room}}).code, Net::kForbidden);
    EXPECT_EQ(beto->call("roomDelete", {{"room", room}}).code, Net::kForbidden);
    EXPECT_EQ(carla->call("roomSubscribe", {{"room", room}}).code, Net::kForbidden);
    EXPECT_EQ(ana->call("roomLock", {{"room", room}, {"properties", Net::StrMap{{"started", "1"}}}}).code, Net::kOk);
    EXPECT_EQ(beto->call("roomLock", {{"room", room}, {"properties", Net::StrMap{{"started", "0"}}}}).code,
              Net::kConflict);
    EXPECT_EQ(ana->call("roomMove", {{"room", room}, {"move", "0 1"}}).code, Net::kConflict); // not started
    auto started = ana->call("roomStart", {{"room", room}});
    ASSERT_EQ(started.code, Net::kOk);
    EXPECT_EQ(ana->call("roomStart", {{"room", room}}).code, Net::kConflict);
    const int gs = beto->waitPush("gameStarted");
    ASSERT_GE(gs, 0);
    EXPECT_EQ(Net::stringOr(beto->pushes[size_t(gs)].fields, "turn"), an);

    // Moves: only the user on turn; every subscriber hears sender, move and next user.
    EXPECT_EQ(beto->call("roomMove", {{"room", room}, {"move", "0 5"}}).code, Net::kNotYourTurn);
    EXPECT_EQ(carla->call("roomMove", {{"room", room}, {"move", "0 5"}}).code, Net::kNotYourTurn);
    const size_t before = beto->pushes.size();
    ASSERT_EQ(ana->call("roomMove", {{"room", room}, {"move", "0 4 2 -1 -1 37 3 -1 0"}}).code, Net::kOk);
    const int mc = beto->waitPush("moveCompleted", before);
    ASSERT_GE(mc, 0);
    const auto& move = beto->pushes[size_t(mc)].fields;
    EXPECT_EQ(Net::stringOr(move, "sender"), an);
    EXPECT_EQ(Net::stringOr(move, "move"), "0 4 2 -1 -1 37 3 -1 0");
    EXPECT_EQ(Net::stringOr(move, "next"), bn);
    EXPECT_GE(ana->waitPush("moveCompleted"), 0); // the sender hears it too

    // An update keeps the turn.
    ASSERT_EQ(beto->call("roomUpdate", {{"room", room}, {"data", Net::base64Encode("0 6")}}).code, Net::kOk);
    const int up = ana->waitPush("update");
    ASSERT_GE(up, 0);
    EXPECT_EQ(Net::stringOr(ana->pushes[size_t(up)].fields, "data"), Net::base64Encode("0 6"));
    EXPECT_EQ(carla->call("roomUpdate", {{"room", room}, {"data", ""}}).code, Net::kForbidden);
    ASSERT_EQ(beto->call("roomMove", {{"room", room}, {"move", "0 -1 1"}}).code, Net::kOk);
    auto history = ana->call("roomHistory", {{"room", room}, {"after", 0}});
    ASSERT_EQ(Net::getList(history.fields, "moves")->size(), 2u);
    EXPECT_EQ(carla->call("roomHistory", {{"room", room}, {"after", 0}}).code, Net::kForbidden);

    // Room state: members only.
    const std::string state = Net::base64Encode(std::string("\x00\x01state", 7));
    EXPECT_EQ(ana->call("stateSave", {{"stateId", stateId}, {"state", state}}).code, Net::kOk);
    auto loaded = beto->call("stateLoad", {{"stateId", stateId}});
    EXPECT_EQ(loaded.code, Net::kOk);
    EXPECT_EQ(Net::stringOr(loaded.fields, "state"), state);
    EXPECT_EQ(carla->call("stateLoad", {{"stateId", stateId}}).code, Net::kForbidden);
    EXPECT_EQ(carla->call("stateSave", {{"stateId", stateId}, {"state", state}}).code, Net::kForbidden);
    EXPECT_EQ(carla->call("stateLoad", {{"stateId", "never-saved"}}).code, Net::kNotFound);

    // Leaving a started game keeps the player listed as left; the owner deletes the room.
    const size_t anaBefore = ana->pushes.size();
    EXPECT_EQ(beto->call("roomLeave", {{"room", room}}).code, Net::kOk);
    EXPECT_GE(ana->waitPush("userLeft", anaBefore), 0);
    info = ana->call("roomInfo", {{"room", room}});
    EXPECT_EQ(*Net::getList(*Net::getObject(info.fields, "room"), "left"), (Net::List{Net::Value(bn)}));
    EXPECT_EQ(ana->call("roomDelete", {{"room", room}}).code, Net::kOk);
    EXPECT_GE(ana->waitPush("roomDeleted"), 0);
    EXPECT_EQ(ana->call("roomInfo", {{"room", room}}).code, Net::kNotFound);

    // The state of a game whose room is gone is an old game: its players may delete theirs.
    EXPECT_EQ(ana->call("stateDeleteOld", {{"user", bn}}).code, Net::kForbidden);
    auto deleted = ana->call("stateDeleteOld", {{"user", an}});
    EXPECT_EQ(Net::intOr(deleted.fields, "deleted", -1), 1);
    EXPECT_EQ(beto->call("stateLoad", {{"stateId", stateId}}).code, Net::kNotFound);
}

// Quotes double in the notice's JSON: 14 such properties make a room event of about 11 KB, more than
// PostgreSQL's notices carry. There the change is refused as a storage error and nothing of it stays or is
// told; alone, the server takes it.
TEST_F(RoomTest, ARoomEventTooLargeToShareIsNeverReportedDone) {
    auto ana = roomUser(uniqueName("ana"));
    auto beto = roomUser(uniqueName("beto"));
    const std::string room = openRoom(*ana, uniqueName("0123456789abcdef"), {ana.get(), beto.get()});
    Net::StrMap big;
    for (int i = 0; i < 14; ++i) big[std::to_string(i) + std::string(250, 'k')] = std::string(256, '"');
    const size_t before = beto->pushes.size();
    auto locked = ana->call("roomLock", {{"room", room}, {"properties", big}});
    auto info = ana->call("roomInfo", {{"room", room}});
    ASSERT_EQ(info.code, Net::kOk);
    const size_t kept = Net::getObject(*Net::getObject(info.fields, "room"), "properties")->size();
    if (onPostgres()) {
        EXPECT_EQ(locked.code, Net::kServerError);
        EXPECT_EQ(kept, 2u); // stateId and started only
    } else {
        EXPECT_EQ(locked.code, Net::kOk) << locked.error;
        EXPECT_EQ(kept, 16u);
    }
    // The room goes on: the next change is the next event the other player hears.
    EXPECT_EQ(ana->call("roomLock", {{"room", room}, {"properties", Net::StrMap{{"started", "1"}}}}).code, Net::kOk);
    const int changed = beto->waitPush("propertiesChanged", before);
    ASSERT_GE(changed, 0);
    EXPECT_EQ(Net::getObject(beto->pushes[size_t(changed)].fields, "properties")->size(), onPostgres() ? 1u : 14u);
}

TEST_F(RoomTest, RoomNamesBelongToOneAccountAndNeedALogIn) {
    const std::string name = uniqueName("dora");
    auto dora = roomUser(name);
    auto other = connected();
    EXPECT_EQ(other->call("roomConnect", {{"name", name}}).code, Net::kUnauthorized);
    loggedIn(*other);
    EXPECT_EQ(other->call("roomConnect", {{"name", name}}).code, Net::kNameTaken);
    EXPECT_EQ(other->call("roomFind", {{"properties", Net::StrMap{}}}).code, Net::kUnauthorized); // not connected
}

// Seats and the turn order: joining twice changes nothing, a seat freed before the start is taken again
// at the end, a player who left a started game is skipped and keeps their seat on coming back, the turn
// wraps round the table and stays with a player left alone.
TEST_F(RoomTest, TheTurnGoesRoundTheSeatsSkippingPlayersWhoLeft) {
    const std::string an = uniqueName("ines"), bn = uniqueName("juan"), cn = uniqueName("kika");
    auto a = roomUser(an);
    auto b = roomUser(bn);
    auto c = roomUser(cn);
    const std::string stateId = uniqueName("seats");
    const Net::StrMap props{{"stateId", stateId}};
    const std::string room = openRoom(*a, stateId, {a.get(), b.get(), c.get()}, 0);
    auto users = [&] {
        auto info = a->call("roomInfo", {{"room", room}});
        const Net::Object& r = *Net::getObject(info.fields, "room");
        return std::make_pair(*Net::getList(r, "users"), *Net::getList(r, "left"));
    };
    auto names = [](std::initializer_list<std::string> list) {
        Net::List out;
        for (const auto& n : list) out.emplace_back(n);
        return out;
    };

    // Joining again takes no seat and tells nobody: the next thing the owner hears is the update after it.
    const size_t before = a->pushes.size();
    ASSERT_EQ(b->call("roomJoin", {{"properties", props}}).code, Net::kOk);
    ASSERT_EQ(b->call("roomUpdate", {{"room", room}, {"data", ""}}).code, Net::kOk);
    const int up = a->waitPush("update", before);
    ASSERT_GE(up, 0);
    for (size_t i = before; i < size_t(up); ++i) EXPECT_NE(Net::stringOr(a->pushes[i].fields, "push"), "userJoined");
    EXPECT_EQ(users().first, names({an, bn, cn}));
    // Before the start a leaver's seat is freed; joining again sits at the end.
    ASSERT_EQ(b->call("roomLeave", {{"room", room}}).code, Net::kOk);
    ASSERT_EQ(b->call("roomJoin", {{"properties", props}}).code, Net::kOk);
    EXPECT_EQ(users().first, names({an, cn, bn}));

    ASSERT_EQ(a->call("roomStart", {{"room", room}}).code, Net::kOk);
    struct Step {
        SyncClient* mover;
        std::string next;
    };
    auto play = [&](std::vector<Step> steps) {
        for (const auto& s : steps) {
            auto moved = s.mover->call("roomMove", {{"room", room}, {"move", "m"}});
            ASSERT_EQ(moved.code, Net::kOk) << moved.error;
            EXPECT_EQ(Net::stringOr(moved.fields, "next"), s.next);
        }
    };
    play({{a.get(), cn}, {c.get(), bn}, {b.get(), an}}); // round the table, back to the first seat
    // A player who left a started game is skipped.
    ASSERT_EQ(c->call("roomLeave", {{"room", room}}).code, Net::kOk);
    play({{a.get(), bn}, {b.get(), an}});
    // Leaving on turn passes it on.
    const size_t heard = b->pushes.size();
    ASSERT_EQ(a->call("roomLeave", {{"room", room}}).code, Net::kOk);
    // (b's own last move may still be on its way: a push comes after its batch's replies.)
    int passed = b->waitPush("moveCompleted", heard);
    while (passed >= 0 && Net::stringOr(b->pushes[size_t(passed)].fields, "reason") != "left")
        passed = b->waitPush("moveCompleted", size_t(passed) + 1);
    ASSERT_GE(passed, 0);
    EXPECT_EQ(Net::stringOr(b->pushes[size_t(passed)].fields, "reason"), "left");
    EXPECT_EQ(Net::stringOr(b->pushes[size_t(passed)].fields, "next"), bn);
    play({{b.get(), bn}}); // alone: the turn stays
    // Coming back to a started game keeps the old seat.
    ASSERT_EQ(c->call("roomJoin", {{"properties", props}}).code, Net::kOk);
    EXPECT_EQ(users(), std::make_pair(names({cn, bn}), names({an})));
    play({{b.get(), cn}, {c.get(), bn}});
    EXPECT_EQ(a->call("roomMove", {{"room", room}, {"move", "m"}}).code, Net::kNotYourTurn);

    // The record holds every pass, numbered one by one.
    auto history = b->call("roomHistory", {{"room", room}, {"after", 0}});
    const Net::List& moves = *Net::getList(history.fields, "moves");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {an, cn}, {cn, bn}, {bn, an}, {an, bn}, {bn, an}, {an, bn}, {bn, bn}, {bn, cn}, {cn, bn}};
    ASSERT_EQ(moves.size(), expected.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        const Net::Object& m = *moves[i].asObject();
        EXPECT_EQ(Net::intOr(m, "seq", -1), int64_t(i + 1));
        EXPECT_EQ(std::make_pair(Net::stringOr(m, "sender"), Net::stringOr(m, "next")), expected[i]) << "move " << i + 1;
    }
}

TEST_F(RoomTest, ATurnNotPlayedInTimePassesOn) {
    const std::string an = uniqueName("eva"), bn = uniqueName("fede");
    auto a = roomUser(an);
    auto b = roomUser(bn);
    const std::string room = openRoom(*a, uniqueName("timeout"), {a.get(), b.get()}, 1);
    ASSERT_EQ(a->call("roomStart", {{"room", room}}).code, Net::kOk);
    const int mc = b->waitPush("moveCompleted");
    ASSERT_GE(mc, 0);
    EXPECT_EQ(Net::stringOr(b->pushes[size_t(mc)].fields, "reason"), "timeout");
    EXPECT_EQ(Net::stringOr(b->pushes[size_t(mc)].fields, "next"), bn);
    EXPECT_EQ(a->call("roomMove", {{"room", room}, {"move", "late"}}).code, Net::kNotYourTurn);
}

// An owner may start as soon as it hears a join (the quick match does): the joiner hears the start and
// the first move even before its own subscribe request.
TEST_F(RoomTest, AJoinerHearsAStartMadeBeforeItSubscribes) {
    const std::string an = uniqueName("ines"), bn = uniqueName("juan");
    auto a = roomUser(an);
    auto b = roomUser(bn);
    const std::string stateId = uniqueName("joinrace");
    const Net::StrMap props{{"stateId", stateId}, {"started", "0"}};
    auto created = a->call("roomCreate", {{"name", "TestRoomName-1"}, {"maxUsers", 2}, {"properties", props}, {"turnTime", 1500}});
    ASSERT_EQ(created.code, Net::kOk) << created.error;
    const std::string room = Net::stringOr(*Net::getObject(created.fields, "room"), "id");
    ASSERT_EQ(a->call("roomJoin", {{"properties", props}}).code, Net::kOk);
    ASSERT_EQ(b->call("roomJoin", {{"properties", props}}).code, Net::kOk);
    ASSERT_GE(a->waitPush("userJoined"), 0);
    ASSERT_EQ(a->call("roomStart", {{"room", room}}).code, Net::kOk);
    ASSERT_EQ(a->call("roomMove", {{"room", room}, {"move", "0 4 2 -1 -1 37 3 -1 0"}}).code, Net::kOk);
    const int gs = b->waitPush("gameStarted");
    ASSERT_GE(gs, 0);
    const int mc = b->waitPush("moveCompleted", size_t(gs));
    ASSERT_GE(mc, 0);
    EXPECT_EQ(Net::stringOr(b->pushes[size_t(mc)].fields, "sender"), an);
    // Subscribing afterwards changes nothing and sends nothing twice.
    EXPECT_EQ(b->call("roomSubscribe", {{"room", room}}).code, Net::kOk);
    ASSERT_EQ(a->call("roomUpdate", {{"room", room}, {"data", Net::base64Encode("x")}}).code, Net::kOk);
    ASSERT_GE(b->waitPush("update", size_t(mc)), 0);
    auto updates = [&] { return std::count_if(b->pushes.begin(), b->pushes.end(), [](const Net::Push& p) { return p.kind == "update"; }); };
    b->pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(updates(), 1);
}

// A raw connection that logs in and connects as a room user, to drop it without the library's help.
struct RawUser {
    RawSocket socket;
    int next = 1;
    Net::Object call(const std::string& op, Net::Object args) {
        args["id"] = next++;
        args["op"] = op;
        socket.send(Net::encodeMessage(args));
        while (auto text = socket.receive()) {
            Net::Object m;
            std::string error;
            Net::decodeMessage(*text, Net::DecodeLimits{}, m, error);
            if (!m.count("push")) return m;
        }
        return {};
    }
};

TEST_F(RoomTest, ADroppedUserRecoversItsRoomAndMissedMovesWithinTheAllowance) {
    const std::string an = uniqueName("gala"), bn = uniqueName("hugo");
    auto a = roomUser(an);
    auto b = connected();
    const Account acc = loggedIn(*b);
    std::string recovery;
    {
        auto r = b->call("roomConnect", {{"name", bn}});
        recovery = Net::stringOr(r.fields, "recovery");
    }
    const std::string room = openRoom(*a, uniqueName("recover"), {a.get(), b.get()});
    ASSERT_EQ(a->call("roomStart", {{"room", room}}).code, Net::kOk);
    b->client->disconnect(); // b drops; the server keeps its room user for the allowance (3 s here)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(a->call("roomMove", {{"room", room}, {"move", "0 3"}}).code, Net::kOk);

    RawUser raw;
    ASSERT_TRUE(raw.socket.open(server_->port()));
    EXPECT_EQ(Net::intOr(raw.call("auth", {{"session", acc.session}}), "code", -1), Net::kOk);
    EXPECT_EQ(Net::intOr(raw.call("roomRecover", {{"name", bn}, {"recovery", std::string(64, 'f')}}), "code", -1),
              Net::kNotFound);
    auto recovered = raw.call("roomRecover", {{"name", bn}, {"recovery", recovery}});
    EXPECT_EQ(Net::intOr(recovered, "code", -1), Net::kRecovered);
    EXPECT_GE(Net::intOr(recovered, "missed", 0), 1);
    // The missed pushes follow in order: the start, then the move.
    bool sawMove = false;
    for (int i = 0; i < 5 && !sawMove; ++i) {
        auto text = raw.socket.receive();
        ASSERT_TRUE(text.has_value());
        sawMove = text->find("\"move\":\"0 3\"") != std::string::npos;
    }
    EXPECT_TRUE(sawMove);
}

TEST_F(RoomTest, AUserWhoDoesNotComeBackLeavesItsRooms) {
    const std::string an = uniqueName("ines"), bn = uniqueName("juan");
    auto a = roomUser(an);
    auto b = roomUser(bn);
    const std::string room = openRoom(*a, uniqueName("gone"), {a.get(), b.get()});
    const size_t before = a->pushes.size();
    b.reset(); // the connection ends for good
    const int left = a->waitPush("userLeft", before);
    ASSERT_GE(left, 0);
    EXPECT_EQ(Net::stringOr(a->pushes[size_t(left)].fields, "user"), bn);
    auto info = a->call("roomInfo", {{"room", room}});
    EXPECT_EQ(Net::getList(*Net::getObject(info.fields, "room"), "users")->size(), 1u); // not started: seat freed
}

} // namespace
