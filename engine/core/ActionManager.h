#pragma once
// Runs every action of every target, in the order they were added. A target's actions can be
// paused, resumed and removed together; removals during an update take effect at once (the removed
// action is not stepped again) and the storage is tidied afterwards.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Ref.h"

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();

    // The manager holds the action until it is done or removed; the target is borrowed.
    void addAction(const RefPtr<Action>& action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    // While held, new actions sit out the coming update. The director holds them during a frame's
    // scheduled call-backs, so that an action started there, like one started by an action's
    // call-back step, first counts time at the next frame.
    void holdNewActions(bool hold) { holding_ = hold; }

    void update(float dt);
    // True while an action of a target that is not paused is running (the frame loop is busy).
    bool hasRunningActions() const;

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions; // null slots are removed actions
        bool paused = false;
        bool dead = false;
    };
    Entry* entryFor(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    bool updating_ = false;
    bool holding_ = false;
    std::unordered_set<const Action*> held_; // added while holding; skipped by the coming update
};
