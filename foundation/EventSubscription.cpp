/*
 * Ties bus registrations to the lifetime of an object. The constructors that take events go
 * through add, which registers with the bus and notes the event in events_; cancel works from that
 * list to undo it, and the destructor and move assignment both rely on cancel. handler_ is the
 * pointer the bus sees, whether it is the caller's object or the CallbackHandler held in owned_.
 */
#include "foundation/EventSubscription.h"

#include <algorithm>
#include <utility>

namespace {
class CallbackHandler : public EventManager::EventHandlerIF {
public:
    explicit CallbackHandler(EventSubscription::Callback callback) : callback_(std::move(callback)) {}
    void handle(Common::Event event, EventPayload& payload) override {
        // Calling an empty std::function would throw, so an empty call-back is skipped.
        if (callback_) callback_(event, payload);
    }

private:
    EventSubscription::Callback callback_;
};
} // namespace

EventSubscription::EventSubscription(EventManager::EventHandlerIF* handler, std::span<const Common::Event> events)
    : handler_(handler) {
    for (Common::Event e : events) add(e);
}

EventSubscription::EventSubscription(EventManager::EventHandlerIF* handler,
                                     std::initializer_list<Common::Event> events)
    : EventSubscription(handler, std::span<const Common::Event>(events.begin(), events.size())) {}

EventSubscription::EventSubscription(std::span<const Common::Event> events, Callback callback)
    : owned_(std::make_unique<CallbackHandler>(std::move(callback))) {
    // Set here and not in an initialiser, because handler_ is declared before owned_ and would be
    // initialised too early.
    handler_ = owned_.get();
    for (Common::Event e : events) add(e);
}

EventSubscription::EventSubscription(std::initializer_list<Common::Event> events, Callback callback)
    : EventSubscription(std::span<const Common::Event>(events.begin(), events.size()), std::move(callback)) {}

EventSubscription::~EventSubscription() { cancel(); }

// Moving the unique_ptr leaves the CallbackHandler at its address, so the pointer held by the bus
// stays valid and nothing is registered again.
EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : handler_(std::exchange(other.handler_, nullptr)), owned_(std::move(other.owned_)),
      events_(std::move(other.events_)) {
    other.events_.clear();
}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
        // The old registrations must go first, as replacing owned_ destroys the handler they point
        // to.
        cancel();
        handler_ = std::exchange(other.handler_, nullptr);
        owned_ = std::move(other.owned_);
        events_ = std::move(other.events_);
        other.events_.clear();
    }
    return *this;
}

void EventSubscription::add(Common::Event event) {
    if (!handler_) return;
    EventManager::getInstance()->addHandler(event, handler_);
    events_.push_back(event);
}

void EventSubscription::cancel() {
    if (handler_) {
        // removeHandler drops every registration of the handler for an event, so once per event is enough.
        std::vector<Common::Event> once = events_;
        // Sorting brings repeats together, which std::unique needs: events 5, 8, 5 become 5, 8.
        std::sort(once.begin(), once.end());
        once.erase(std::unique(once.begin(), once.end()), once.end());
        for (Common::Event e : once) EventManager::getInstance()->removeHandler(e, handler_);
    }
    handler_ = nullptr;
    // Destroyed after the removals above, so the bus is not left pointing at it.
    owned_.reset();
    events_.clear();
}
