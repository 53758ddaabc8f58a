#pragma once
// Targeted touch dispatch. Handlers are asked in priority order (lower first; ties in registration
// order) whether they claim a touch when it begins. A claiming handler receives that touch's moves,
// end and cancel; a swallowing claimer keeps it from every handler after it. Registrations changed
// while a touch is being dispatched take effect after that dispatch. An open modal panel
// (ModalLayer) registers below every other priority and hands touches on to its own layers.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Touch.h"

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
    // Checked before every delivery: a layer answers whether it is running and enabled.
    virtual bool acceptsTouches() const { return true; }
};

class TouchDispatcher {
public:
    // Delegates that are also engine objects are retained while registered.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const TouchDelegate* delegate) const;

    // While disabled (during a scene transition) new touches are ignored.
    void setDispatchEvents(bool on) { enabled_ = on; }
    bool isDispatchingEvents() const { return enabled_; }

    // Touch positions in points, y up.
    void touchBegan(int id, const Point& location);
    void touchMoved(int id, const Point& location);
    void touchEnded(int id, const Point& location);
    void touchCancelled(int id, const Point& location);
    // Cancels every touch in progress (the window lost focus, the app went to the background).
    void cancelAll();

    bool isTouchActive(int id) const { return touches_.count(id) != 0; }

private:
    struct Handler {
        TouchDelegate* delegate;
        RefPtr<Ref> keep;
        int priority;
        bool swallows;
        uint64_t order;
        std::set<int> claimed;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void dispatchFollowUp(int id, const Point& location, Phase phase);
    void applyPending();
    void insert(std::shared_ptr<Handler> h);

    std::vector<std::shared_ptr<Handler>> handlers_;
    std::vector<std::shared_ptr<Handler>> toAdd_;
    std::vector<TouchDelegate*> toRemove_;
    bool toClear_ = false;
    std::map<int, std::unique_ptr<Touch>> touches_;
    int depth_ = 0;
    bool enabled_ = true;
    uint64_t nextOrder_ = 0;
};
