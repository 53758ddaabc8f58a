/*
 * Checks that registrations on the event bus end with the subscription that owns them, and that
 * payload entries keep their type. A subscription passes events to a handler object or to a
 * callback of its own; tests destroy, move or cancel it, then use handlerCount and further
 * notifies to see what is left. Compile-time checks refuse payload values whose address would not
 * last, and a run-time test reads typed keys back. The bus is a singleton, so the fixture resets
 * it around each test that uses it.
 */
#include "foundation/EventSubscription.h"
#include "foundation/Payload.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class EventSubscriptionTest : public ::testing::Test {
protected:
    void SetUp() override { EventManager::resetForTests(); }
    void TearDown() override { EventManager::resetForTests(); }
    EventManager& bus() { return *EventManager::getInstance(); }
};

// A screen-like owner: its subscription member ends its registrations when it goes.
struct View : EventManager::EventHandlerIF {
    std::vector<Common::Event> seen;
    // Declared after seen, so it is destroyed first: the registrations end while the rest of the
    // view still exists.
    EventSubscription subscription{this, {Common::EVENT_TURN_STARTED, Common::EVENT_CLOSE_QUIZ}};
    void handle(Common::Event event, EventPayload&) override { seen.push_back(event); }
};

TEST_F(EventSubscriptionTest, OwnerGoingAwayEndsItsRegistrations) {
    auto view = std::make_unique<View>();
    bus().notify(Common::EVENT_TURN_STARTED);
    EXPECT_EQ(view->seen, (std::vector<Common::Event>{Common::EVENT_TURN_STARTED}));
    view.reset();
    EXPECT_EQ(bus().handlerCount(Common::EVENT_TURN_STARTED), 0u);
    EXPECT_EQ(bus().handlerCount(Common::EVENT_CLOSE_QUIZ), 0u);
    // A registration left behind would be called through a freed pointer here.
    bus().notify(Common::EVENT_CLOSE_QUIZ);
}

TEST_F(EventSubscriptionTest, OwnedCallbackMovesAddsAndCancels) {
    int calls = 0;
    // Starts without registrations and takes over those of inner. It is declared after calls,
    // which its callback will refer to, so it goes first at the end of the test.
    EventSubscription outer;
    {
        EventSubscription inner({Common::EVENT_TIMER_TICK}, [&](Common::Event, EventPayload&) { ++calls; });
        // An event added later uses the same callback and moves along with the first one.
        inner.add(Common::EVENT_DICE_SHOWN);
        outer = std::move(inner);
    } // the moved-from one removes nothing
    bus().notify(Common::EVENT_TIMER_TICK);
    bus().notify(Common::EVENT_DICE_SHOWN);
    // One call came from the event given at construction and one from the added event. Had inner
    // removed them when its scope ended, this would be 0.
    EXPECT_EQ(calls, 2);
    outer.cancel();
    bus().notify(Common::EVENT_TIMER_TICK);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(bus().handlerCount(Common::EVENT_DICE_SHOWN), 0u);
}

// The scene's reaction to EVENT_CLOSE_QUIZ frees the quiz view registered after it: the delivery under
// way must not call the freed call-back (a use-after-free under ASan otherwise).
TEST_F(EventSubscriptionTest, SubscriptionEndedInsideADeliveryIsNotCalledAgain) {
    std::vector<std::string> log;
    std::unique_ptr<EventSubscription> quiz;
    // The lambda holds quiz by reference. It is still null here and is filled below, after scene
    // has registered, so that scene is called first.
    EventSubscription scene({Common::EVENT_CLOSE_QUIZ}, [&](Common::Event, EventPayload&) {
        log.push_back("scene");
        quiz.reset();
    });
    // make_unique cannot deduce a type from a bare brace list, so the initializer_list is spelt
    // out.
    quiz = std::make_unique<EventSubscription>(std::initializer_list<Common::Event>{Common::EVENT_CLOSE_QUIZ},
                                               [&](Common::Event, EventPayload&) { log.push_back("quiz"); });
    bus().notify(Common::EVENT_CLOSE_QUIZ);
    EXPECT_EQ(log, (std::vector<std::string>{"scene"}));
    EXPECT_EQ(bus().handlerCount(Common::EVENT_CLOSE_QUIZ), 1u);
}

// A payload keeps addresses: a temporary, or a value of another type converted on the way, would dangle.
template <typename K, typename V>
concept Settable = requires(EventPayload& p, K key, V&& value) { Payload::set(p, key, std::forward<V>(value)); };
// A variable of exactly the key's type is accepted, const or not, because the caller keeps it
// alive.
static_assert(Settable<Payload::Key<unsigned int>, unsigned int&>);
static_assert(Settable<Payload::Key<unsigned int>, const unsigned int&>);
// Refused from here on are a temporary, an int offered as unsigned int or as a colour, and a
// temporary std::string, whose characters would go with it.
static_assert(!Settable<Payload::Key<unsigned int>, unsigned int>);
static_assert(!Settable<Payload::Key<unsigned int>, int&>);
static_assert(!Settable<Payload::Key<Common::Color>, int&>);
static_assert(!Settable<Payload::Text, std::string>);

TEST(PayloadTest, TypedKeysReadWhatWasWrittenAndTellAbsentFromEmpty) {
    EventPayload p;
    const Common::Color color = Common::COLOR_PINK;
    const unsigned int from = 7;
    Payload::set(p, Payload::COLOR, color);
    Payload::set(p, Payload::FROM_SQUARE, from);
    Payload::set(p, Payload::NAME, "Ana");
    Payload::set(p, Payload::TO_NAME, nullptr);
    Payload::set(p, Payload::HAS_PLAYED);

    ASSERT_NE(Payload::find(p, Payload::COLOR), nullptr);
    EXPECT_EQ(*Payload::find(p, Payload::COLOR), Common::COLOR_PINK);
    EXPECT_EQ(Payload::valueOr(p, Payload::FROM_SQUARE, 0u), 7u);
    // COUNT was not set, so the fallback 3 comes back.
    EXPECT_EQ(Payload::valueOr(p, Payload::COUNT, 3u), 3u);
    EXPECT_EQ(Payload::find(p, Payload::COUNT), nullptr);
    EXPECT_STREQ(Payload::find(p, Payload::NAME), "Ana");
    EXPECT_EQ(Payload::textOr(p, Payload::TO_NAME, "-"), "-");
    // find gives null both for a missing key and for one set to null; has tells the two apart.
    EXPECT_EQ(Payload::find(p, Payload::TO_NAME), nullptr);
    EXPECT_TRUE(Payload::has(p, Payload::TO_NAME)); // present, with no value: a failed robbery
    EXPECT_TRUE(Payload::has(p, Payload::HAS_PLAYED));
    EXPECT_FALSE(Payload::has(p, Payload::LEFT_SIDE));
}

} // namespace
