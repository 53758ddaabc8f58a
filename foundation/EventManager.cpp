#include "foundation/EventManager.h"

#include <algorithm>

EventManager* EventManager::getInstance() {
    static EventManager* instance = new EventManager();
    return instance;
}

void EventManager::resetForTests() { getInstance()->handlers_.clear(); }

void EventManager::addHandler(Common::Event event, EventHandlerIF* handler) {
    handlers_[event].push_back(handler);
}

void EventManager::removeHandler(Common::Event event, EventHandlerIF* handler) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

void EventManager::notify(Common::Event event) {
    std::map<std::string, const void*> empty;
    notify(event, empty);
}

void EventManager::notify(Common::Event event, std::map<std::string, const void*>& payload) {
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    // A copy: handlers added during this delivery wait for the next one, removed ones still get this one.
    const std::vector<EventHandlerIF*> snapshot = it->second;
    for (EventHandlerIF* handler : snapshot) handler->handle(event, payload);
}

size_t EventManager::handlerCount(Common::Event event) const {
    auto it = handlers_.find(event);
    return it == handlers_.end() ? 0 : it->second.size();
}
