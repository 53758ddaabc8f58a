#pragma once
// Per-node call-backs, every frame or every n seconds. A node's call-backs are paused while the
// node is not running (outside the running scene); they fire in registration order.
#include <functional>
#include <string>
#include <vector>

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // interval 0 = every frame. Re-scheduling a key replaces its call-back and interval.
    void schedule(Node* target, const std::string& key, Callback fn, float interval, bool paused, bool once = false);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Runs every due call-back once. Call-backs added during the update wait for the next one.
    void update(float dt);
    void clear();
    size_t count() const;
    // Seconds until the next call-back that is not paused is due: 0 for one that runs every frame,
    // a negative value when none is scheduled. Lets an idle program sleep until then.
    double secondsUntilNextDue() const;

private:
    struct Entry {
        Node* target;
        std::string key;
        Callback fn;
        float interval;
        double elapsed;
        bool paused;
        bool once;
        bool dead;
    };
    Entry* find(const Node* target, const std::string& key);
    const Entry* find(const Node* target, const std::string& key) const;
    void compact();

    std::vector<Entry> entries_;
    bool updating_ = false;
};
