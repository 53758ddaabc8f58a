/*
 * Converts between JSON text and the Value tree, with rapidjson doing the parsing and the writing.
 * Decoding parses the whole text into a rapidjson document first; convert then walks it
 * recursively, copies each node into a Value and stops at the first broken limit, whose reason
 * travels back through the error string. Encoding walks the tree the other way, through write. The
 * remaining functions read objects that are already decoded, except peekId, which parses the text
 * by itself and applies none of the limits. No state is kept between calls.
 */
#include "platform/net/Message.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Net {

// Keys of one map are already unique, so emplace drops nothing here.
Value::Value(const StrMap& m) {
    Object o;
    for (const auto& [k, s] : m) o.emplace(k, Value(s));
    v = std::move(o);
}

Value::Value(const std::vector<std::string>& strings) {
    List l;
    l.reserve(strings.size());
    for (const auto& s : strings) l.emplace_back(s);
    v = std::move(l);
}

namespace {

// Well-formed UTF-8 (no surrogates, overlong forms or code points past U+10FFFF). rapidjson checks the raw
// bytes but turns an escaped lone surrogate into bytes that are not UTF-8; such text is refused, so
// nothing the server stores or forwards breaks another client's decoder.
bool validUtf8(const char* p, size_t n) {
    // Read as unsigned so that the masks and comparisons hold where plain char is signed; a byte
    // such as 0xC3 would be negative there.
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A stray continuation byte such as 0x80, or a lead byte from 0xF8 up, ends here.
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off by the end of the
        // text does not read past n.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // Smallest code point that needs len bytes, indexed by len. C0 80 gives cp 0, below 0x80,
        // and is refused as overlong; ED A0 80 gives 0xD800 and is refused as a surrogate.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Copies one node and, by calling itself, everything below it. Only lists and objects are tested
// against maxDepth: with a limit of 2, a text in a map in the root passes although its own call
// has depth 3, while a list in that place is refused. On false, out is left as the caller passed
// it.
bool convert(const rapidjson::Value& in, const DecodeLimits& limits, size_t depth, Value& out, std::string& error) {
    if (in.IsNull()) {
        out = Value();
    } else if (in.IsBool()) {
        out = Value(in.GetBool());
    } else if (in.IsInt64()) {
        out = Value(int64_t(in.GetInt64()));
    } else if (in.IsNumber()) {
        // The integers that fit int64_t were taken above, so this refuses fractions, 1.0 included,
        // and integers past 2^63 - 1.
        error = "number out of range or not an integer";
        return false;
    } else if (in.IsString()) {
        if (in.GetStringLength() > limits.maxString) {
            error = "string too long";
            return false;
        }
        if (!validUtf8(in.GetString(), in.GetStringLength())) {
            error = "text is not UTF-8";
            return false;
        }
        out = Value(std::string(in.GetString(), in.GetStringLength()));
    } else {
        if (depth > limits.maxDepth) {
            error = "nested too deeply";
            return false;
        }
        if (in.IsArray()) {
            // The count is tested before reserve and before the elements are copied.
            if (in.Size() > limits.maxMembers) {
                error = "too many elements";
                return false;
            }
            List l;
            l.reserve(in.Size());
            for (rapidjson::SizeType i = 0; i < in.Size(); ++i) {
                Value item;
                if (!convert(in[i], limits, depth + 1, item, error)) return false;
                l.push_back(std::move(item));
            }
            out = Value(std::move(l));
        } else {
            if (in.MemberCount() > limits.maxMembers) {
                error = "too many members";
                return false;
            }
            Object o;
            auto members = in.MemberBegin();
            for (rapidjson::SizeType i = 0; i < in.MemberCount(); ++i) {
                const auto& name = members[i].name;
                if (name.GetStringLength() > limits.maxString) {
                    error = "member name too long";
                    return false;
                }
                if (!validUtf8(name.GetString(), name.GetStringLength())) {
                    error = "member name is not UTF-8";
                    return false;
                }
                Value item;
                if (!convert(members[i].value, limits, depth + 1, item, error)) return false;
                // Assignment instead of emplace lets the last of several equal names win:
                // {"a":1,"a":2} gives a = 2, though both count towards maxMembers.
                o[std::string(name.GetString(), name.GetStringLength())] = std::move(item);
            }
            out = Value(std::move(o));
        }
    }
    return true;
}

// The as... calls return pointers, so each test asks for the type and not the content: false, 0
// and empty text are still written.
void write(rapidjson::Writer<rapidjson::StringBuffer>& w, const Value& value) {
    if (value.isNull()) {
        w.Null();
    } else if (auto b = value.asBool()) {
        w.Bool(*b);
    } else if (auto i = value.asInt()) {
        w.Int64(*i);
    } else if (auto s = value.asString()) {
        w.String(s->data(), rapidjson::SizeType(s->size()));
    } else if (auto l = value.asList()) {
        w.StartArray();
        for (const auto& item : *l) write(w, item);
        w.EndArray();
    } else if (auto o = value.asObject()) {
        w.StartObject();
        for (const auto& [k, item] : *o) {
            w.Key(k.data(), rapidjson::SizeType(k.size()));
            write(w, item);
        }
        w.EndObject();
    }
}

} // namespace

bool decodeMessage(const std::string& text, const DecodeLimits& limits, Object& out, std::string& error) {
    out.clear();
    // Tested first, so that oversized text is not parsed at all.
    if (text.size() > limits.maxBytes) {
        error = "message too large";
        return false;
    }
    rapidjson::Document doc;
    // Validating UTF-8 keeps broken text out of the store and the other clients.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        error = std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    Value root;
    if (!convert(doc, limits, 1, root, error)) return false;
    // The root was checked to be an object and convert succeeded, so get_if cannot return null
    // here.
    out = std::move(*std::get_if<Object>(&root.v));
    return true;
}

std::string encodeMessage(const Object& message) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // write takes a Value, so the whole message is copied into one first.
    write(w, Value(message));
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The pointer leads into the object itself, so it holds only until that member is erased or
// replaced. The same goes for getInt, getObject and getList.
const std::string* getString(const Object& o, const std::string& key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : it->second.asString();
}
const int64_t* getInt(const Object& o, const std::string& key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : it->second.asInt();
}
const Object* getObject(const Object& o, const std::string& key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : it->second.asObject();
}
const List* getList(const Object& o, const std::string& key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : it->second.asList();
}
// A member that is present but empty is returned as it is; the fallback does not replace it.
std::string stringOr(const Object& o, const std::string& key, const std::string& fallback) {
    auto s = getString(o, key);
    return s ? *s : fallback;
}
int64_t intOr(const Object& o, const std::string& key, int64_t fallback) {
    auto i = getInt(o, key);
    return i ? *i : fallback;
}

// On false, out keeps what was copied before the bad member: {"a":"x","b":1} leaves a in it.
bool toStrMap(const Object& o, StrMap& out) {
    out.clear();
    for (const auto& [k, v] : o) {
        auto s = v.asString();
        if (!s) return false;
        out.emplace(k, *s);
    }
    return true;
}

bool toStrings(const List& l, std::vector<std::string>& out) {
    out.clear();
    for (const auto& v : l) {
        auto s = v.asString();
        if (!s) return false;
        out.push_back(*s);
    }
    return true;
}

} // namespace Net

namespace Net {

// Accepts the same id range as validateRequest, which starts at 1, so 0 is free to mean that no
// usable id was found. An id written as "5" or 5.0 also gives 0.
int64_t peekId(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return 0;
    auto it = doc.FindMember("id");
    if (it == doc.MemberEnd() || !it->value.IsInt64()) return 0;
    const int64_t id = it->value.GetInt64();
    return id >= 1 && id <= (INT64_C(1) << 53) ? id : 0;
}

} // namespace Net
