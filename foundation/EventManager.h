#pragma once
// The process-wide event bus. Delivery is synchronous, in registration order, depth first: a handler
// may post further events, which are delivered completely before the outer delivery goes on.
#include <map>
#include <string>
#include <vector>

#include "foundation/Common.h"

// Key to a value the poster owns for the length of the notify call (foundation/Payload.h reads and writes it).
using EventPayload = std::map<std::string, const void*>;

class EventManager {
public:
    class EventHandlerIF {
    public:
        virtual ~EventHandlerIF() = default;
        virtual void handle(Common::Event event, EventPayload& payload) = 0;
    };

    static EventManager* getInstance();
    // Drops every registration, so that each test starts from a fresh bus.
    static void resetForTests();

    // Appends without a duplicate check: a handler added twice is called twice. The bus does not own
    // the handler. One added during a delivery of the event gets the next delivery, not this one.
    void addHandler(Common::Event event, EventHandlerIF* handler);
    // Removes every registration of the handler for the event; an absent handler is ignored. Takes
    // effect at once, also inside the deliveries under way: the handler is not called again, so it may
    // be destroyed right after this returns.
    void removeHandler(Common::Event event, EventHandlerIF* handler);

    // Calls every handler registered for the event when the call starts; the payload belongs to the
    // caller and lives for the call.
    void notify(Common::Event event);
    void notify(Common::Event event, EventPayload& payload);

    // Number of registrations for an event (for tests and diagnostics).
    size_t handlerCount(Common::Event event) const;

private:
    // The handlers one delivery still has to call; a removed handler's entries become null.
    struct Delivery {
        Common::Event event;
        std::vector<EventHandlerIF*> handlers;
    };

    EventManager() = default;
    std::map<Common::Event, std::vector<EventHandlerIF*>> handlers_;
    // Deliveries under way, innermost last (each lives on the stack of its notify call).
    std::vector<Delivery*> deliveries_;
};
