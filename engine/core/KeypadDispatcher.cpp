/*
 * Offers the Back key to registered delegates until one takes it. During a dispatch the main list
 * stays fixed: additions and removals wait in two pending lists, which applyPending merges
 * afterwards, while isRegistered already answers as if they were merged.
 */
#include "engine/core/KeypadDispatcher.h"

#include <algorithm>

#include "engine/core/ModalLayer.h"

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    // A delegate that is also a Ref is held by its entry. For any other the cast gives null, so it
    // must be removed before it is destroyed.
    Entry e{delegate, RefPtr<Ref>(dynamic_cast<Ref*>(delegate))};
    if (dispatching_) {
        toRemove_.erase(std::remove(toRemove_.begin(), toRemove_.end(), delegate), toRemove_.end());
        toAdd_.push_back(std::move(e));
    } else {
        delegates_.push_back(std::move(e));
    }
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    if (dispatching_) {
        // Also cancels an addition still waiting from this same dispatch.
        toAdd_.erase(std::remove_if(toAdd_.begin(), toAdd_.end(), [delegate](const Entry& e) { return e.delegate == delegate; }),
                     toAdd_.end());
        toRemove_.push_back(delegate);
        return;
    }
    delegates_.erase(std::remove_if(delegates_.begin(), delegates_.end(),
                                    [delegate](const Entry& e) { return e.delegate == delegate; }),
                     delegates_.end());
}

void KeypadDispatcher::removeAllDelegates() {
    if (dispatching_) {
        toAdd_.clear();
        for (auto& e : delegates_) toRemove_.push_back(e.delegate);
        return;
    }
    delegates_.clear();
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    bool present = false;
    for (const auto& e : delegates_)
        if (e.delegate == delegate) present = true;
    // Same order as applyPending: removals override the main list, then additions override
    // removals.
    for (const auto* d : toRemove_)
        if (d == delegate) present = false;
    for (const auto& e : toAdd_)
        if (e.delegate == delegate) present = true;
    return present;
}

void KeypadDispatcher::applyPending() {
    for (auto* d : toRemove_)
        delegates_.erase(std::remove_if(delegates_.begin(), delegates_.end(), [d](const Entry& e) { return e.delegate == d; }),
                         delegates_.end());
    toRemove_.clear();
    for (auto& e : toAdd_) delegates_.push_back(std::move(e));
    toAdd_.clear();
}

bool KeypadDispatcher::dispatchBack() {
    // A Back sent from inside a handler is refused, so dispatches never nest.
    if (!enabled_ || dispatching_) return false;
    dispatching_ = true;
    // Latest first, then a stable sort by panel depth (the topmost panel's delegates first).
    std::vector<std::pair<int, Entry>> order;
    // The entries are copied, so delegates held by reference outlive their handlers' changes.
    for (auto it = delegates_.rbegin(); it != delegates_.rend(); ++it)
        order.emplace_back(ModalLayer::panelDepthOf(dynamic_cast<Node*>(it->delegate)), *it);
    // With A then B registered at depth 0 and C at depth 1, the order is C, B, A.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    bool taken = false;
    for (auto& [depth, e] : order) {
        if (!e.delegate->acceptsKeys()) continue;
        if (e.delegate->handleKeyBack()) {
            taken = true;
            break;
        }
    }
    dispatching_ = false;
    applyPending();
    return taken;
}
