/*
 * Drives the event bus with recorders that append "tag:number" to one shared log, so that the
 * order of calls can be compared as a list. Tests register handlers on the singleton, call notify
 * and look at the log, which is complete when notify returns because delivery is synchronous.
 * Handlers that add, remove, delete or notify from inside a delivery pin down the rules for
 * changes under way. The fixture resets the bus around its tests, since registrations would
 * otherwise carry over. The event names are checked separately, without the bus.
 */
#include "foundation/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Logs before it runs onHandle, so whatever a nested notify logs comes after the entry of the
// outer event. The log is borrowed and must outlive the recorder. With an empty onHandle it only
// records.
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
    // Test bodies register addresses of their own locals, which are gone by now. The reset drops
    // them before another test can notify them.
    void TearDown() override { EventManager::resetForTests(); }
    EventManager& bus() { return *EventManager::getInstance(); }
    std::vector<std::string> log;
};

TEST_F(EventManagerTest, UnregisteredEventIsIgnoredAndPayloadReachesHandler) {
    bus().notify(Common::EVENT_ROLL_REQUEST);
    Recorder a("a", &log);
    unsigned int index = 2;
    a.onHandle = [&](Common::Event, EventPayload& p) {
        // A missing key ends the lambda here, before the next line would dereference a null
        // pointer. Values travel as untyped addresses, so the cast must name the type the sender
        // stored.
        ASSERT_EQ(p.count("index"), 1u);
        EXPECT_EQ(*static_cast<const unsigned int*>(p["index"]), 2u);
        EXPECT_EQ(p.count("hasPlayed"), 1u);
        EXPECT_EQ(p["hasPlayed"], nullptr);
    };
    bus().addHandler(Common::EVENT_ANSWER_GIVEN, &a);
    // The payload holds the address of index, so index must live until notify returns. A key with
    // a null value still counts as present.
    EventPayload payload{{"index", &index}, {"hasPlayed", nullptr}};
    bus().notify(Common::EVENT_ANSWER_GIVEN, payload);
    EXPECT_EQ(log, (std::vector<std::string>{"a:24"}));
}

TEST_F(EventManagerTest, DuplicateRegistrationDeliversTwiceAndOneRemoveDropsBoth) {
    Recorder a("a", &log);
    // The bus keeps one entry for each addHandler call, so the same pointer is called twice by one
    // notify.
    bus().addHandler(Common::EVENT_TIMER_TICK, &a);
    bus().addHandler(Common::EVENT_TIMER_TICK, &a);
    bus().notify(Common::EVENT_TIMER_TICK);
    EXPECT_EQ(log.size(), 2u);
    bus().removeHandler(Common::EVENT_TIMER_TICK, &a);
    bus().removeHandler(Common::EVENT_TIMER_TICK, &a); // absent: nothing happens
    bus().notify(Common::EVENT_TIMER_TICK);
    // Still 2: the first remove took out both entries, so the second notify reached nobody.
    EXPECT_EQ(log.size(), 2u);
}

// Added handlers wait for the next delivery; removed ones are not called by the rest of this one.
TEST_F(EventManagerTest, ChangesDuringDeliveryAddLaterAndRemoveAtOnce) {
    Recorder a("a", &log), b("b", &log), late("late", &log);
    // Handlers run in the order they were added, so a acts first. It adds late, which has to wait,
    // and removes b before its turn, which leaves a:19 as the only entry.
    a.onHandle = [&](Common::Event, EventPayload&) {
        bus().addHandler(Common::EVENT_MOVE_DONE, &late);
        bus().removeHandler(Common::EVENT_MOVE_DONE, &b);
    };
    bus().addHandler(Common::EVENT_MOVE_DONE, &a);
    bus().addHandler(Common::EVENT_MOVE_DONE, &b);
    bus().notify(Common::EVENT_MOVE_DONE);
    EXPECT_EQ(log, (std::vector<std::string>{"a:19"}));
    log.clear();
    // Otherwise the second delivery would register late once more.
    a.onHandle = nullptr;
    bus().notify(Common::EVENT_MOVE_DONE);
    EXPECT_EQ(log, (std::vector<std::string>{"a:19", "late:19"}));
}

// A view closed by another handler's reaction is destroyed there; the delivery must not call it (a
// use-after-free under ASan otherwise), nor an outer delivery of the same event.
TEST_F(EventManagerTest, HandlerDestroyedByAnotherHandlerIsNotCalled) {
    // Its destructor takes it off the bus while the object is still whole, so the entry is gone
    // before the memory is. This is what lets another handler delete it in the middle of a
    // delivery.
    struct SelfRemoving : Recorder {
        using Recorder::Recorder;
        ~SelfRemoving() override { EventManager::getInstance()->removeHandler(Common::EVENT_CLOSE_QUIZ, this); }
    };
    Recorder scene("scene", &log), after("after", &log);
    auto* view = new SelfRemoving("view", &log);
    // The inner delivery calls scene again. With nested set, that call does nothing; without it
    // the notify would recurse without end.
    bool nested = false;
    scene.onHandle = [&](Common::Event, EventPayload&) {
        if (!nested) {
            nested = true;
            bus().notify(Common::EVENT_CLOSE_QUIZ); // the view is called here, inside, once
            // The inner delivery is over at this point, but the outer one has only called scene
            // and still has the view ahead of it.
            delete view;
            view = nullptr;
        }
    };
    bus().addHandler(Common::EVENT_CLOSE_QUIZ, &scene);
    // The place between scene and after matters: the view is still due in the outer delivery when
    // scene deletes it.
    bus().addHandler(Common::EVENT_CLOSE_QUIZ, view);
    bus().addHandler(Common::EVENT_CLOSE_QUIZ, &after);
    bus().notify(Common::EVENT_CLOSE_QUIZ);
    // The outer scene comes first, then the whole inner delivery (scene, view, after), then the
    // outer after. The view's second turn, before the last entry, is skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"scene:10", "scene:10", "view:10", "after:10", "after:10"}));
    EXPECT_EQ(bus().handlerCount(Common::EVENT_CLOSE_QUIZ), 2u);
}

TEST_F(EventManagerTest, NestedPostsAreDeliveredDepthFirst) {
    Recorder a("a", &log), b("b", &log), inner("inner", &log);
    a.onHandle = [&](Common::Event e, EventPayload&) {
        // This notify returns only after inner has run, so inner:3 comes before b:27. A queue
        // would give a, b, inner instead.
        if (e == Common::EVENT_DICE_SHOWN) bus().notify(Common::EVENT_PIN_MOVED);
    };
    bus().addHandler(Common::EVENT_DICE_SHOWN, &a);
    bus().addHandler(Common::EVENT_DICE_SHOWN, &b);
    bus().addHandler(Common::EVENT_PIN_MOVED, &inner);
    bus().notify(Common::EVENT_DICE_SHOWN);
    EXPECT_EQ(log, (std::vector<std::string>{"a:27", "inner:3", "b:27"}));
}

// Every number of the catalogue has its own name, spelt as the constant; numbers outside it are unknown.
TEST(EventNames, CoverTheCatalogue) {
// The constant and its expected spelling come from the same token, so a typing slip cannot make
// them differ.
#define EVENT_ROW(e) {Common::e, #e}
    // Rows must stay in numeric order without gaps, because the loop compares row i with event
    // number i. Number 18 expects the unknown name, so a hand-written row holds its place.
    const std::pair<int, const char*> rows[] = {
        EVENT_ROW(EVENT_VC_CHANGED), EVENT_ROW(EVENT_PRIZE_RESTORED), EVENT_ROW(EVENT_PLAYER_ADDED),
        EVENT_ROW(EVENT_PIN_MOVED), EVENT_ROW(EVENT_TURN_STARTED), EVENT_ROW(EVENT_GAME_WON),
        EVENT_ROW(EVENT_ANSWER_RIGHT), EVENT_ROW(EVENT_ANSWER_WRONG), EVENT_ROW(EVENT_QUESTION_SHOWN),
        EVENT_ROW(EVENT_CHOOSE_CATEGORY), EVENT_ROW(EVENT_CLOSE_QUIZ), EVENT_ROW(EVENT_ANSWER_TIMEOUT),
        EVENT_ROW(EVENT_DICE_ROLLED), EVENT_ROW(EVENT_PRIZE_WON), EVENT_ROW(EVENT_CHOOSE_LAP_PRIZE),
        EVENT_ROW(EVENT_LAP_PRIZE_WON), EVENT_ROW(EVENT_CHOOSE_ROBBERY), EVENT_ROW(EVENT_PRIZE_ROBBED),
        {18, "EVENT_UNKNOWN"}, EVENT_ROW(EVENT_MOVE_DONE), EVENT_ROW(EVENT_FEEDBACK_DONE),
        EVENT_ROW(EVENT_ADD_PLAYER), EVENT_ROW(EVENT_CATEGORY_CHOSEN), EVENT_ROW(EVENT_ROLL_REQUEST),
        EVENT_ROW(EVENT_ANSWER_GIVEN), EVENT_ROW(EVENT_TIMER_TICK), EVENT_ROW(EVENT_LAP_PRIZE_CHOSEN),
        EVENT_ROW(EVENT_DICE_SHOWN), EVENT_ROW(EVENT_LAP_PRIZE_SHOWN), EVENT_ROW(EVENT_ROBBERY_CHOSEN),
        EVENT_ROW(EVENT_ROBBERY_SHOWN), EVENT_ROW(EVENT_SETUP_SINGLE_PLAYER), EVENT_ROW(EVENT_SETUP_MULTI_PLAYER),
        EVENT_ROW(EVENT_AUDIO_RESUME), EVENT_ROW(EVENT_AUDIO_PAUSE), EVENT_ROW(EVENT_AUDIO_STOP),
        EVENT_ROW(EVENT_SOUND_DICE), EVENT_ROW(EVENT_SOUND_DICE_END), EVENT_ROW(EVENT_SOUND_STAR),
        EVENT_ROW(EVENT_SOUND_STAR_END), EVENT_ROW(EVENT_SOUND_NPC_STAR), EVENT_ROW(EVENT_SOUND_NPC_STAR_END),
        EVENT_ROW(EVENT_SOUND_GAME_WON), EVENT_ROW(EVENT_SOUND_GAME_WON_END), EVENT_ROW(EVENT_SOUND_RIGHT),
        EVENT_ROW(EVENT_SOUND_RIGHT_END), EVENT_ROW(EVENT_SOUND_WRONG), EVENT_ROW(EVENT_SOUND_WRONG_END),
        EVENT_ROW(EVENT_SOUND_TICK_TOCK), EVENT_ROW(EVENT_SOUND_TICK_TOCK_END),
        EVENT_ROW(EVENT_SOUND_PRIZE_TIME_UP), EVENT_ROW(EVENT_SOUND_PRIZE_TIME_UP_END),
        EVENT_ROW(EVENT_SOUND_OPTION), EVENT_ROW(EVENT_SOUND_OPTION_END), EVENT_ROW(EVENT_SOUND_YOU_WON_STAR),
        EVENT_ROW(EVENT_SOUND_YOU_WON_STAR_END),
    };
#undef EVENT_ROW
    // This must be fatal: with fewer rows than EVENT_COUNT the loop would read past the array. A
    // new event therefore needs a row above.
    ASSERT_EQ(std::size(rows), size_t(Common::EVENT_COUNT));
    for (int i = 0; i < Common::EVENT_COUNT; ++i) {
        EXPECT_EQ(rows[i].first, i) << rows[i].second;
        EXPECT_STREQ(Common::eventName(i), rows[i].second) << "event " << i;
    }
    // EVENT_COUNT is one past the last number and -1 is one before the first, so both edges of the
    // range are covered.
    EXPECT_STREQ(Common::eventName(Common::EVENT_COUNT), "EVENT_UNKNOWN");
    EXPECT_STREQ(Common::eventName(-1), "EVENT_UNKNOWN");
}

} // namespace
