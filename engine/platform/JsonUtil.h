#pragma once
// Small rapidjson helpers. Members are walked by index: comparing rapidjson 1.1's member iterators is
// ambiguous under C++20's reversed operators, which clang rejects.
#include <rapidjson/document.h>

#include <cstring>

namespace JsonUtil {

// The value of the member named key, or null (also when v is not an object).
inline const rapidjson::Value* findMember(const rapidjson::Value& v, const char* key) {
    if (!v.IsObject()) return nullptr;
    const size_t len = std::strlen(key);
    auto members = v.MemberBegin();
    for (rapidjson::SizeType i = 0; i < v.MemberCount(); ++i) {
        const auto& name = members[i].name;
        if (name.GetStringLength() == len && std::memcmp(name.GetString(), key, len) == 0) return &members[i].value;
    }
    return nullptr;
}

// Calls f(name, value) for every member of an object, in file order.
template <typename F>
void forEachMember(const rapidjson::Value& v, F&& f) {
    if (!v.IsObject()) return;
    auto members = v.MemberBegin();
    for (rapidjson::SizeType i = 0; i < v.MemberCount(); ++i) f(members[i].name, members[i].value);
}

} // namespace JsonUtil
