/*
 * Keeps the handlers sorted and delivers each touch by walking a copy of that list. The handlers
 * are shared pointers, so a claim recorded on the copy in touchBegan is also seen by later moves
 * and ends, which dispatchFollowUp delivers to claimers alone. depth_ counts deliveries in
 * progress, nested ones included; while it is above zero, registration changes wait in toAdd_,
 * toRemove_ and toClear_, and the outermost delivery applies them as it finishes.
 */
#include "engine/core/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Touch.h"

Point Touch::getLocationInPixels() const { return location_ * Director::getInstance()->getContentScaleFactor(); }

void TouchDispatcher::insert(std::shared_ptr<Handler> h) {
    // The order number breaks ties: with priorities 0, 0 and 5 present, a new 0 lands third,
    // before the 5.
    auto it = std::upper_bound(handlers_.begin(), handlers_.end(), h, [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
    handlers_.insert(it, std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    // Null when the delegate is not a Ref; nothing here then keeps it alive, so its owner must
    // remove it before destroying it.
    h->keep = dynamic_cast<Ref*>(delegate);
    h->priority = priority;
    h->swallows = swallows;
    h->order = nextOrder_++;
    if (depth_ > 0) {
        // The latest request wins over a removal queued earlier in the same delivery. Any old
        // entry still goes, since applyPending erases it before inserting.
        toRemove_.erase(std::remove(toRemove_.begin(), toRemove_.end(), delegate), toRemove_.end());
        toAdd_.push_back(std::move(h));
        return;
    }
    // Registering again replaces the old entry, so the delegate goes behind its ties and loses the
    // touches it had claimed.
    removeDelegate(delegate);
    insert(std::move(h));
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (depth_ > 0) {
        toAdd_.erase(std::remove_if(toAdd_.begin(), toAdd_.end(), [delegate](const auto& h) { return h->delegate == delegate; }),
                     toAdd_.end());
        toRemove_.push_back(delegate);
        return;
    }
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [delegate](const auto& h) { return h->delegate == delegate; }),
                    handlers_.end());
}

void TouchDispatcher::removeAllDelegates() {
    if (depth_ > 0) {
        toAdd_.clear();
        toRemove_.clear();
        toClear_ = true;
        return;
    }
    handlers_.clear();
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    bool present = false;
    // Answers as if the queued changes were already applied, in the order applyPending uses:
    // clear, removals, then adds.
    if (!toClear_)
        for (const auto& h : handlers_)
            if (h->delegate == delegate) present = true;
    for (const auto* d : toRemove_)
        if (d == delegate) present = false;
    for (const auto& h : toAdd_)
        if (h->delegate == delegate) present = true;
    return present;
}

void TouchDispatcher::applyPending() {
    if (toClear_) {
        handlers_.clear();
        toClear_ = false;
    }
    for (auto* d : toRemove_)
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [d](const auto& h) { return h->delegate == d; }),
                        handlers_.end());
    toRemove_.clear();
    auto adds = std::move(toAdd_);
    toAdd_.clear();
    for (auto& h : adds) {
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                       [&h](const auto& o) { return o->delegate == h->delegate; }),
                        handlers_.end());
        insert(std::move(h));
    }
}

void TouchDispatcher::touchBegan(int id, const Point& location) {
    if (!enabled_) return;
    // The cancel erases the map entry, so the lookup below makes a new one. Cancelling at the last
    // known location leaves getDelta at zero.
    if (touches_.count(id)) touchCancelled(id, touches_[id]->getLocation()); // a lost end: start over
    auto& touch = touches_[id];
    touch = std::make_unique<Touch>(id, location);
    Touch* t = touch.get();
    ++depth_;
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
        if (!h->delegate->acceptsTouches()) continue;
        if (h->delegate->onTouchBegan(t)) {
            h->claimed.insert(id);
            if (h->swallows) break;
        }
    }
    --depth_;
    if (depth_ == 0) applyPending();
}

void TouchDispatcher::dispatchFollowUp(int id, const Point& location, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    std::unique_ptr<Touch> owned;
    Touch* t = it->second.get();
    t->moveTo(location);
    if (phase != Phase::Moved) {
        owned = std::move(it->second); // keep the touch alive through the delivery
        touches_.erase(it);
    }
    ++depth_;
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
        if (!h->claimed.count(id)) continue;
        // Erased before the callback: if that begins a new touch with the same id, the new claim
        // survives.
        if (phase != Phase::Moved) h->claimed.erase(id);
        switch (phase) {
        case Phase::Moved: h->delegate->onTouchMoved(t); break;
        case Phase::Ended: h->delegate->onTouchEnded(t); break;
        case Phase::Cancelled: h->delegate->onTouchCancelled(t); break;
        }
        if (h->swallows) break;
    }
    --depth_;
    if (depth_ == 0) applyPending();
}

void TouchDispatcher::touchMoved(int id, const Point& location) { dispatchFollowUp(id, location, Phase::Moved); }
void TouchDispatcher::touchEnded(int id, const Point& location) { dispatchFollowUp(id, location, Phase::Ended); }
void TouchDispatcher::touchCancelled(int id, const Point& location) { dispatchFollowUp(id, location, Phase::Cancelled); }

void TouchDispatcher::cancelAll() {
    std::vector<std::pair<int, Point>> active;
    // Copied first, since each cancel erases its entry from touches_ and would invalidate the
    // iteration.
    for (auto& [id, t] : touches_) active.emplace_back(id, t->getLocation());
    for (auto& [id, p] : active) touchCancelled(id, p);
}
