#pragma once
// Actions that happen at once: visibility switches and call-back steps of a sequence.
#include <functional>

#include "engine/core/Action.h"

class Show : public ActionInstant {
public:
    static RefPtr<Show> create() { return RefPtr<Show>(new Show()); }
    void update(float) override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create() { return RefPtr<Hide>(new Hide()); }
    void update(float) override;
};

// Removes the target from its parent (with clean-up).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create() { return RefPtr<RemoveSelf>(new RemoveSelf()); }
    void update(float) override;
};

class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    static RefPtr<CallFunc> create(std::function<void()> fn) { return RefPtr<CallFunc>(new CallFunc(std::move(fn))); }
    void update(float) override;

protected:
    std::function<void()> fn_;
};

// Passes the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn) {
        return RefPtr<CallFuncN>(new CallFuncN(std::move(fn)));
    }
    void update(float) override;

protected:
    std::function<void(Node*)> fn_;
};

// Passes the node and a value fixed when the step was made.
class CallFuncND : public ActionInstant {
public:
    CallFuncND(std::function<void(Node*, void*)> fn, void* data) : fn_(std::move(fn)), data_(data) {}
    static RefPtr<CallFuncND> create(std::function<void(Node*, void*)> fn, void* data) {
        return RefPtr<CallFuncND>(new CallFuncND(std::move(fn), data));
    }
    void update(float) override;

protected:
    std::function<void(Node*, void*)> fn_;
    void* data_;
};
