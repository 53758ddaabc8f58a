#include "foundation/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Recorder : EventManager::EventHandlerIF {
    std::string tag;
    std::vector<std::string>* log;
    std::function<void(Common::Event, EventPayload&)> onHandle;
    Recorder(std::string t, std::vector<std::string>* l) : tag(std::move(t)), log(l) {}
    void handle(Common::Event event, EventPayload& payload) override {
        log->push_back(tag + ":" + std::to_string(event));
        if (onHandle) onHandle(event, payload);
    }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { EventManager::resetForTests(); }
    void TearDown() override { EventManager::resetForTests(); }
    EventManager& bus() { return *EventManager::getInstance(); }
    std::vector<std::string> log;
};

TEST_F(EventManagerTest, UnregisteredEventIsIgnoredAndPayloadReachesHandler) {
    bus().notify(Common::EVENT_ROLL_REQUEST);
    Recorder a("a", &log);
    unsigned int index = 2;
    a.onHandle = [&](Common::Event, EventPayload& p) {
        ASSERT_EQ(p.count("index"), 1u);
        EXPECT_EQ(*static_cast<const unsigned int*>(p["index"]), 2u);
        EXPECT_EQ(p.count("hasPlayed"), 1u);
        EXPECT_EQ(p["hasPlayed"], nullptr);
    };
    bus().addHandler(Common::EVENT_ANSWER_GIVEN, &a);
    EventPayload payload{{"index", &index}, {"hasPlayed", nullptr}};
    bus().notify(Common::EVENT_ANSWER_GIVEN, payload);
    EXPECT_EQ(log, (std::vector<std::string>{"a:24"}));
}

TEST_F(EventManagerTest, DuplicateRegistrationDeliversTwiceAndOneRemoveDropsBoth) {
    Recorder a("a", &log);
    bus().addHandler(Common::EVENT_TIMER_TICK, &a);
    bus().addHandler(Common::EVENT_TIMER_TICK, &a);
    bus().notify(Common::EVENT_TIMER_TICK);
    EXPECT_EQ(log.size(), 2u);
    bus().removeHandler(Common::EVENT_TIMER_TICK, &a);
    bus().removeHandler(Common::EVENT_TIMER_TICK, &a); // absent: nothing happens
    bus().notify(Common::EVENT_TIMER_TICK);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventManagerTest, ChangesDuringDeliveryApplyToTheNextDelivery) {
    Recorder a("a", &log), b("b", &log), late("late", &log);
    a.onHandle = [&](Common::Event, EventPayload&) {
        bus().addHandler(Common::EVENT_MOVE_DONE, &late);
        bus().removeHandler(Common::EVENT_MOVE_DONE, &b);
    };
    bus().addHandler(Common::EVENT_MOVE_DONE, &a);
    bus().addHandler(Common::EVENT_MOVE_DONE, &b);
    bus().notify(Common::EVENT_MOVE_DONE);
    EXPECT_EQ(log, (std::vector<std::string>{"a:19", "b:19"}));
    log.clear();
    a.onHandle = nullptr;
    bus().notify(Common::EVENT_MOVE_DONE);
    EXPECT_EQ(log, (std::vector<std::string>{"a:19", "late:19"}));
}

TEST_F(EventManagerTest, NestedPostsAreDeliveredDepthFirst) {
    Recorder a("a", &log), b("b", &log), inner("inner", &log);
    a.onHandle = [&](Common::Event e, EventPayload&) {
        if (e == Common::EVENT_DICE_SHOWN) bus().notify(Common::EVENT_PIN_MOVED);
    };
    bus().addHandler(Common::EVENT_DICE_SHOWN, &a);
    bus().addHandler(Common::EVENT_DICE_SHOWN, &b);
    bus().addHandler(Common::EVENT_PIN_MOVED, &inner);
    bus().notify(Common::EVENT_DICE_SHOWN);
    EXPECT_EQ(log, (std::vector<std::string>{"a:27", "inner:3", "b:27"}));
}

TEST(EventNames, CoverTheCatalogue) {
    EXPECT_STREQ(Common::eventName(Common::EVENT_ROLL_REQUEST), "EVENT_ROLL_REQUEST");
    EXPECT_STREQ(Common::eventName(Common::EVENT_SOUND_YOU_WON_STAR_END), "EVENT_SOUND_YOU_WON_STAR_END");
    EXPECT_STREQ(Common::eventName(18), "EVENT_UNKNOWN");
    EXPECT_STREQ(Common::eventName(56), "EVENT_UNKNOWN");
    EXPECT_STREQ(Common::eventName(-1), "EVENT_UNKNOWN");
}

} // namespace
