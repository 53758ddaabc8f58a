/*
 * Steps actions target by target, using a list that keeps the order of adding and an index that
 * finds a target's entry. While update() walks the list, removals only empty slots or mark entries
 * dead, so its positions stay valid; compact() then frees the storage, or does so at once outside
 * an update. Targets are borrowed pointers, so a node's actions must be removed before the node is
 * destroyed.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

ActionManager::~ActionManager() = default;

ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = index_.find(target);
    // A dead entry counts as absent, so adding to a target just cleared during an update makes a
    // fresh entry.
    return it == index_.end() || it->second->dead ? nullptr : it->second;
}

void ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = entryFor(target);
    if (!e) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        // Only a new entry takes the paused argument; an existing one keeps its own state.
        fresh->paused = paused;
        e = fresh.get();
        entries_.push_back(std::move(fresh));
        index_[target] = e;
    }
    e->actions.emplace_back(action);
    if (holding_) held_.insert(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looks up the original target because stop() clears the current one.
    Entry* e = entryFor(action->getOriginalTarget());
    if (!e) return;
    for (auto& a : e->actions) {
        if (a == action) {
            // Holds a reference across stop(), since emptying the slot may release the last other
            // one.
            RefPtr<Action> keep = a;
            a = nullptr;
            keep->stop();
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Entry* e = entryFor(target);
    if (!e) return;
    for (auto& a : e->actions) {
        // Only the first match, the one added earliest, is removed.
        if (a && a->getTag() == tag) {
            RefPtr<Action> keep = a;
            a = nullptr;
            keep->stop();
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* e = entryFor(target);
    if (!e) return;
    std::vector<RefPtr<Action>> old;
    // The list is taken out and the entry marked dead before any stop() runs, so code reached from
    // there no longer finds these actions.
    old.swap(e->actions);
    e->dead = true;
    for (auto& a : old)
        if (a) a->stop();
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    // Targets are copied first because each removal may compact entries_.
    std::vector<const Node*> targets;
    for (auto& e : entries_)
        if (!e->dead) targets.push_back(e->target);
    for (const Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = entryFor(target);
    if (!e) return nullptr;
    for (const auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = entryFor(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](const RefPtr<Action>& a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(const Node* target) {
    if (Entry* e = entryFor(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* e = entryFor(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* e = entryFor(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries and actions added during this update start on the next one.
    const size_t nTargets = entries_.size();
    for (size_t i = 0; i < nTargets; ++i) {
        Entry* e = entries_[i].get();
        if (e->dead || e->paused) continue;
        KeepAlive keep(e->target);
        const size_t nActions = e->actions.size();
        for (size_t j = 0; j < nActions; ++j) {
            // Checked before each action, as the previous step may have paused or cleared the
            // target.
            if (e->dead || e->paused) break;
            // This reference keeps the action alive through its own step, even if the step removes
            // it; the index stays usable when the vector grows.
            RefPtr<Action> a = e->actions[j];
            if (!a || held_.count(a.get())) continue;
            a->step(dt);
            // The step may have removed the action (a call-back stopping its own node).
            if (e->dead || j >= e->actions.size() || e->actions[j] != a) continue;
            if (a->isDone()) {
                e->actions[j] = nullptr;
                a->stop();
            }
        }
    }
    updating_ = false;
    // A hold lasts for one update, even for actions whose target was paused during it.
    held_.clear();
    compact();
}

void ActionManager::compact() {
    for (auto& e : entries_) {
        if (e->dead) continue;
        // std::remove keeps the order of the remaining actions, and so the order of stepping.
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        // An emptied entry is dropped, but a paused one is kept so the pause survives new actions.
        if (e->actions.empty() && !e->paused) e->dead = true;
    }
    auto dead = [](const std::unique_ptr<Entry>& e) { return e->dead; };
    for (auto& e : entries_)
        if (e->dead) {
            auto it = index_.find(e->target);
            // The index may already lead to a newer entry for the same target, which must stay
            // findable.
            if (it != index_.end() && it->second == e.get()) index_.erase(it);
        }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
}

bool ActionManager::hasRunningActions() const {
    for (const auto& e : entries_) {
        if (e->dead || e->paused) continue;
        for (const auto& a : e->actions)
            if (a) return true;
    }
    return false;
}
