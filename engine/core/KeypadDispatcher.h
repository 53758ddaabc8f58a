#pragma once
// The Back key (Esc on the desktop) goes to every registered delegate, in registration order.
// Registrations changed while the key is being delivered take effect after the delivery.
#include <vector>

#include "engine/core/Ref.h"

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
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

    void dispatchBack();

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
