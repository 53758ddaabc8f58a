/*
 * Runs timed call-backs for nodes from one flat vector that the call-backs may themselves change.
 * During update nothing is erased: removed entries are only marked dead, lookups skip them, and
 * compact drops them once the pass ends. Targets are raw pointers, so a node must be unscheduled
 * before it is destroyed.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Timing.h"

Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key) {
    for (auto& e : entries_)
        if (!e.dead && e.target == target && e.key == key) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key) const {
    for (const auto& e : entries_)
        if (!e.dead && e.target == target && e.key == key) return &e;
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback fn, float interval, bool paused, bool once) {
    if (!target || !fn) return;
    // An existing entry keeps its place, its elapsed time and its paused state; the paused
    // argument counts only for a new one.
    if (Entry* e = find(target, key)) {
        e->fn = std::move(fn);
        e->interval = interval;
        e->once = once;
        return;
    }
    entries_.push_back(Entry{target, key, std::move(fn), interval, 0.0, paused, once, false});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Entry* e = find(target, key)) {
        e->dead = true;
        e->fn = nullptr;
    }
    // Erasing during update would shift the indices its loop relies on.
    if (!updating_) compact();
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& e : entries_) {
        if (e.target == target && !e.dead) {
            e.dead = true;
            e.fn = nullptr;
        }
    }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::pauseTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    for (auto& e : entries_)
        if (e.target == target) e.paused = false;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Fixed up front, so entries appended by call-backs wait for the next update.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copy what we need: the call-back may add entries and reallocate the vector.
        if (entries_[i].dead || entries_[i].paused) continue;
        entries_[i].elapsed += dt;
        float fired = dt;
        if (entries_[i].interval > 0) {
            if (entries_[i].elapsed < entries_[i].interval - TIME_EPSILON) continue;
            fired = static_cast<float>(entries_[i].elapsed);
            // Keep the remainder so "every 0.5 s" stays on time; after a long stall fire once, not in a burst.
            entries_[i].elapsed -= entries_[i].interval;
            // With interval 0.5, firing at 0.6 leaves 0.1; firing at 1.3 leaves 0.8, more than a
            // whole interval, so it drops to 0. Firing early, within TIME_EPSILON, leaves a tiny
            // negative that is also set to 0.
            if (entries_[i].elapsed >= entries_[i].interval || entries_[i].elapsed < 0) entries_[i].elapsed = 0;
        }
        // The call-back may drop the last owner of its own node; this holds an owned node until
        // the call returns.
        KeepAlive keep(entries_[i].target);
        Callback fn = entries_[i].fn;
        if (entries_[i].once) {
            // Marked dead before the call, so the call-back can schedule the same key again as a
            // new entry.
            entries_[i].dead = true;
            entries_[i].fn = nullptr;
        }
        fn(fired);
    }
    updating_ = false;
    compact();
}

void Scheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

void Scheduler::clear() {
    if (updating_) {
        for (auto& e : entries_) {
            e.dead = true;
            e.fn = nullptr;
        }
    } else {
        entries_.clear();
    }
}

size_t Scheduler::count() const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (!e.dead) ++n;
    return n;
}

double Scheduler::secondsUntilNextDue() const {
    double next = -1;
    for (const auto& e : entries_) {
        if (e.dead || e.paused) continue;
        // An overdue entry counts as due now; one with interval 0 also clamps to 0 as its elapsed
        // time grows.
        double left = std::max(0.0, static_cast<double>(e.interval) - e.elapsed);
        if (next < 0 || left < next) next = left;
    }
    return next;
}
