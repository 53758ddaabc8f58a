#pragma once
// The JSON messages of the Brivanta service as a small value tree: no floating-point numbers, bounded
// depth, sizes and counts. Both the server and the client decode with decodeMessage and write with
// encodeMessage, so the two sides always agree on what a message may hold.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Net {

struct Value;
using Object = std::map<std::string, Value>;
using List = std::vector<Value>;
using StrMap = std::map<std::string, std::string>;

struct Value {
    std::variant<std::monostate, bool, int64_t, std::string, List, Object> v;

    Value() = default;
    Value(bool b) : v(b) {}
    Value(int i) : v(int64_t(i)) {}
    Value(int64_t i) : v(i) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(List l) : v(std::move(l)) {}
    Value(Object o) : v(std::move(o)) {}
    Value(const StrMap& m);
    Value(const std::vector<std::string>& strings);

    bool isNull() const { return std::holds_alternative<std::monostate>(v); }
    const bool* asBool() const { return std::get_if<bool>(&v); }
    const int64_t* asInt() const { return std::get_if<int64_t>(&v); }
    const std::string* asString() const { return std::get_if<std::string>(&v); }
    const List* asList() const { return std::get_if<List>(&v); }
    const Object* asObject() const { return std::get_if<Object>(&v); }
    bool operator==(const Value&) const = default;
};

// Limits a decoder enforces; anything beyond them is refused as a whole.
struct DecodeLimits {
    size_t maxBytes = 128 * 1024;
    size_t maxDepth = 4;       // the message object is depth 1
    size_t maxMembers = 256;   // per object or list
    size_t maxString = 64 * 1024;
};

// Parses text into an object. False (with a short English reason) for text that is not JSON, whose root is
// not an object, that holds a floating-point number or breaks a limit; `out` is then empty.
bool decodeMessage(const std::string& text, const DecodeLimits& limits, Object& out, std::string& error);

// The request id of a message that failed decoding on a limit (so the refusal can be matched), or 0.
int64_t peekId(const std::string& text);

// Compact JSON text of an object; members in key order.
std::string encodeMessage(const Object& message);

// Lookups that return null when the member is absent or of another type.
const std::string* getString(const Object& o, const std::string& key);
const int64_t* getInt(const Object& o, const std::string& key);
const Object* getObject(const Object& o, const std::string& key);
const List* getList(const Object& o, const std::string& key);
std::string stringOr(const Object& o, const std::string& key, const std::string& fallback = {});
int64_t intOr(const Object& o, const std::string& key, int64_t fallback);

// An object whose members are all strings as a flat map; false when another type is found.
bool toStrMap(const Object& o, StrMap& out);
// A list of strings; false when another type is found.
bool toStrings(const List& l, std::vector<std::string>& out);

} // namespace Net
