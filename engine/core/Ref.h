#pragma once
// Reference counting for engine objects. A new object starts with no owner (count 0); the first
// RefPtr or parent that retains it becomes its owner, and the last release deletes it.
#include <concepts>
#include <cstddef>
#include <utility>

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() const { ++refCount_; }
    void release() const {
        if (--refCount_ <= 0) delete this;
    }
    int referenceCount() const { return refCount_; }

private:
    mutable int refCount_ = 0;
};

template <class T>
class RefPtr {
public:
    // Conversions follow the pointers': RefPtr<Sprite> becomes RefPtr<Node>, never the other way
    // round and never between unrelated types.
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
        requires std::convertible_to<U*, T*>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <class U>
        requires std::convertible_to<U*, T*>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    RefPtr& operator=(const RefPtr<U>& o) {
        reset(o.get());
        return *this;
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    RefPtr& operator=(RefPtr<U>&& o) noexcept {
        T* old = p_;
        p_ = o.detach();
        if (old) old->release();
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset(nullptr);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    // Gives up ownership without releasing (used by converting moves).
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

    // A borrowed pointer, valid while this RefPtr holds the object. Asking a temporary for it
    // (Sprite::create(...).get()) would dangle at once, so that does not compile.
    T* get() const& { return p_; }
    T* get() const&& = delete;
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Borrowing a raw pointer is fine from a held RefPtr; from a temporary it would dangle, so
    // that conversion is refused at compile time too.
    operator T*() const& { return p_; }
    operator T*() const&& = delete;

    template <class U>
    bool operator==(const RefPtr<U>& o) const { return p_ == o.get(); }
    bool operator==(T* p) const { return p_ == p; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Holds an object alive across a call-back that might drop its last owner. An object that nobody
// owns yet (count 0) is left alone, so a singleton made with plain `new` is never deleted by it.
class KeepAlive {
public:
    explicit KeepAlive(const Ref* r) : r_(r && r->referenceCount() > 0 ? r : nullptr) {
        if (r_) r_->retain();
    }
    ~KeepAlive() {
        if (r_) r_->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    const Ref* r_;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}
