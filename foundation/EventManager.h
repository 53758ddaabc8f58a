#pragma once
// The process-wide event bus. Delivery is synchronous, in registration order, depth first: a handler
// may post further events, which are delivered completely before the outer delivery goes on.
#include <map>
#include <string>
#include <vector>

#include "foundation/Common.h"

using EventPayload = std::map<std::string, const void*>;

class EventManager {
public:
    class EventHandlerIF {
    public:
        virtual ~EventHandlerIF() = default;
        virtual void handle(Common::Event event, std::map<std::string, const void*>& payload) = 0;
    };

    static EventManager* getInstance();
    // Drops every registration, so that each test starts from a fresh bus.
    static void resetForTests();

    // Appends without a duplicate check: a handler added twice is called twice.
    void addHandler(Common::Event event, EventHandlerIF* handler);
    // Removes every registration of the handler for the event; an absent handler is ignored.
    void removeHandler(Common::Event event, EventHandlerIF* handler);

    void notify(Common::Event event);
    void notify(Common::Event event, std::map<std::string, const void*>& payload);

    // Number of registrations for an event (for tests and diagnostics).
    size_t handlerCount(Common::Event event) const;

private:
    EventManager() = default;
    std::map<Common::Event, std::vector<EventHandlerIF*>> handlers_;
};
