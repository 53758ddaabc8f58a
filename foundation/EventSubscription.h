#pragma once
// Registrations on the event bus that end with their owner: a member of the object that handles the
// events, destroyed with it, so nobody writes addHandler/removeHandler pairs by hand.
//
//     class QuizView : public Layer, public EventManager::EventHandlerIF {
//         void handle(Common::Event event, EventPayload& payload) override;
//         EventSubscription events_{this, {Common::EVENT_QUESTION_SHOWN, Common::EVENT_CLOSE_QUIZ}};
//     };
// or, with a call-back the subscription owns:
//     EventSubscription ticks_{{Common::EVENT_TIMER_TICK}, [this](Common::Event, EventPayload&) { tick(); }};
// Declare it as the last member, so it goes first, before what the handler uses.
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "foundation/EventManager.h"

class EventSubscription {
public:
    using Callback = std::function<void(Common::Event, EventPayload&)>;

    // Subscribed to nothing.
    EventSubscription() = default;
    // Registers the handler (not owned; it must outlive this object, which is why it is usually the
    // object this is a member of) for each event, in order.
    EventSubscription(EventManager::EventHandlerIF* handler, std::span<const Common::Event> events);
    EventSubscription(EventManager::EventHandlerIF* handler, std::initializer_list<Common::Event> events);
    // Registers a call-back that this object owns for each event.
    EventSubscription(std::span<const Common::Event> events, Callback callback);
    EventSubscription(std::initializer_list<Common::Event> events, Callback callback);
    // Removes the handler from every event it was subscribed to (registrations of the same handler made
    // by hand for those events go too); from then on it is not called, even by a delivery under way.
    ~EventSubscription();

    // Moving hands the registrations over; the handler stays the same object (an owner that registers
    // itself should not be movable).
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    // Registers one more event for the same handler or call-back (ignored when subscribed to nothing).
    void add(Common::Event event);
    // Removes every registration now; the object is then subscribed to nothing.
    void cancel();
    const std::vector<Common::Event>& events() const { return events_; }

private:
    EventManager::EventHandlerIF* handler_ = nullptr;
    std::unique_ptr<EventManager::EventHandlerIF> owned_; // the call-back's handler, if any
    std::vector<Common::Event> events_;
};
