#pragma once
// The Back key (Esc on the desktop) goes to the registered delegates one by one until one takes it:
// first those of the topmost open panel (ModalLayer), then those of the panels below it, then the
// rest; within each group the latest registered first (an inner layer before the layer around it).
// Registrations changed while the key is being delivered take effect after the delivery.
#include <vector>

#include "engine/core/Ref.h"

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    // True when the delegate took the key, which then goes no further. By default it runs
    // onKeyBack and takes the key.
    virtual bool handleKeyBack() {
        onKeyBack();
        return true;
    }
    virtual void onKeyBack() {}
    virtual bool acceptsKeys() const { return true; }
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    void setDispatchEvents(bool on) { enabled_ = on; }
    bool isDispatchingEvents() const { return enabled_; }

    // True when a delegate took the key.
    bool dispatchBack();

private:
    struct Entry {
        KeypadDelegate* delegate;
        RefPtr<Ref> keep;
    };
    void applyPending();

    std::vector<Entry> delegates_;
    std::vector<Entry> toAdd_;
    std::vector<KeypadDelegate*> toRemove_;
    bool dispatching_ = false;
    bool enabled_ = true;
};
