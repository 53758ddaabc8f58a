/*
 * Keeps a list of handlers per event and calls them directly from notify. Each notify walks its
 * own copy of the list, kept on its stack and linked into deliveries_ while it runs, so that
 * removeHandler and resetForTests can reach the copies that nested calls are still walking.
 */
#include "foundation/EventManager.h"

#include <algorithm>

EventManager* EventManager::getInstance() {
    static EventManager* instance = new EventManager();
    return instance;
}

void EventManager::resetForTests() {
    EventManager* bus = getInstance();
    bus->handlers_.clear();
    // Emptied, not unlinked: a loop under way stops at its next size check, and its notify still
    // finds its own entry to erase.
    for (Delivery* d : bus->deliveries_) d->handlers.clear();
}

void EventManager::addHandler(Common::Event event, EventHandlerIF* handler) {
    handlers_[event].push_back(handler);
}

void EventManager::removeHandler(Common::Event event, EventHandlerIF* handler) {
    // Entries are blanked in place, since erasing them would shift the rest and make a running
    // loop skip a handler.
    for (Delivery* d : deliveries_)
        if (d->event == event) std::replace(d->handlers.begin(), d->handlers.end(), handler, static_cast<EventHandlerIF*>(nullptr));
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

void EventManager::notify(Common::Event event) {
    EventPayload empty;
    notify(event, empty);
}

void EventManager::notify(Common::Event event, EventPayload& payload) {
    auto it = handlers_.find(event);
    if (it == handlers_.end() || it->second.empty()) return;
    // A copy, so handlers added meanwhile wait for the next delivery; removals mark it (removeHandler).
    Delivery delivery{event, it->second};
    deliveries_.push_back(&delivery);
    for (size_t i = 0; i < delivery.handlers.size(); ++i)
        if (EventHandlerIF* handler = delivery.handlers[i]) handler->handle(event, payload);
    deliveries_.erase(std::find(deliveries_.begin(), deliveries_.end(), &delivery));
}

size_t EventManager::handlerCount(Common::Event event) const {
    auto it = handlers_.find(event);
    return it == handlers_.end() ? 0 : it->second.size();
}
