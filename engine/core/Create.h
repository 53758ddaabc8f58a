#pragma once
// One way to make any engine object: create<PauseMenu>(args...) constructs it with the arguments
// and, when the class has a `bool init()`, runs it; a failed init logs one line and gives null. The
// caller owns the result. Inside a class that has its own static create (every Scene and Layer),
// write ::create<T>(...) so the member does not hide this one.
#include <typeinfo>
#include <utility>

#include "engine/core/Ref.h"
#include "engine/platform/Log.h"

template <class T, class... Args>
RefPtr<T> create(Args&&... args) {
    RefPtr<T> object(new T(std::forward<Args>(args)...));
    if constexpr (requires(T& t) {
                      { t.init() } -> std::convertible_to<bool>;
                  }) {
        if (!object->init()) {
            Log::print("create: %s could not be initialised", typeid(T).name());
            return nullptr;
        }
    }
    return object;
}
