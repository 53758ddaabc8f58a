/*
 * Checks the shape of requests against a table of operations, and supplies the code names and the
 * Base64 conversion. validateRequest takes an object that is already decoded, finds its op in the
 * table and walks that operation's field rules, handing maps to checkMap and testing Base64 by
 * decoding it. What passes has the right names, types and sizes; whether a session or room exists
 * is not decided here. requestLimits serves the decoding step that comes before. The table is
 * built on first use and only read afterwards.
 */
#include "platform/net/Protocol.h"

#include <map>

namespace Net {

// Returns string literals, so the caller frees nothing. A new code needs its own case, or it is
// reported as unknown.
const char* codeName(int code) {
    switch (code) {
        case kOk: return "ok";
        case kRefused: return "refused";
        case kNameTaken: return "name taken";
        case kUnauthorized: return "unauthorized";
        case kBadRequest: return "bad request";
        case kUnknownOp: return "unknown operation";
        case kForbidden: return "forbidden";
        case kNotFound: return "not found";
        case kNotYourTurn: return "not your turn";
        case kRecovered: return "recovered";
        case kRateLimited: return "rate limited";
        case kTooLarge: return "too large";
        case kConflict: return "conflict";
        case kBadResetToken: return "bad reset token";
        case kServerError: return "server error";
        case kConnectionFailed: return "connection failed";
        default: return "unknown code";
    }
}

namespace {

// Base64 travels as text and differs from Text in two ways: it must decode, and excess length is
// answered with kTooLarge.
enum class Kind { Text, Integer, Map, Base64 };

// One argument's rule. For a Map, max is the number of keys and min is not looked at; for Base64
// both bound the length of the encoded text.
struct Field {
    const char* name;
    Kind kind;
    int64_t min; // text: bytes; integer: value
    int64_t max;
    bool optional = false;
};

struct Operation {
    std::vector<Field> fields;
};

constexpr int64_t kText = int64_t(kMaxTextBytes);
constexpr int64_t kPassword = 4 * 128; // 128 characters of up to four UTF-8 bytes

// The defaults describe a short required name of 1 to 64 bytes. Equal bounds, as in
// text("session", 64, 64), demand an exact length.
Field text(const char* name, int64_t min = 1, int64_t max = 64, bool optional = false) {
    return Field{name, Kind::Text, min, max, optional};
}
Field room() { return text("room"); }
Field properties() { return Field{"properties", Kind::Map, 0, int64_t(kMaxProperties)}; }

// One entry per operation; an argument not listed for it is refused by validateRequest. Both names
// of login are optional, so the table accepts either, both or neither. Fields are checked in the
// order listed, which decides the error reported when several are bad.
const std::map<std::string, Operation>& operations() {
    static const std::map<std::string, Operation> table = {
        {"ping", {{}}},
        // Passwords: bytes enough for 128 characters; the server checks the count of characters.
        {"register", {{text("name"), text("email", 3, 254), text("password", 6, kPassword)}}},
        {"login", {{text("email", 1, 254, true), text("name", 1, 64, true), text("password", 0, kPassword)}}},
        {"auth", {{text("session", 64, 64)}}},
        {"logout", {{}}},
        {"setName", {{text("name", 1, kText)}}},
        {"resetRequest", {{text("email", 3, 254)}}},
        {"resetPassword", {{text("token", 64, 64), text("password", 6, kPassword)}}},
        {"docGet", {{text("db"), text("collection"), text("userId")}}},
        {"docSave", {{text("db"), text("collection"), text("userId"), Field{"doc", Kind::Map, 0, int64_t(kMaxDocumentKeys)}}}},
        {"roomConnect", {{text("name")}}},
        {"roomRecover", {{text("name"), text("recovery", 64, 64)}}},
        {"roomCreate", {{text("name"), Field{"maxUsers", Kind::Integer, 1, 16}, properties(),
                         Field{"turnTime", Kind::Integer, 0, 86400}}}},
        {"roomFind", {{properties()}}},
        {"roomInfo", {{room()}}},
        {"roomJoin", {{properties()}}},
        {"roomSubscribe", {{room()}}},
        {"roomUnsubscribe", {{room()}}},
        {"roomLeave", {{room()}}},
        {"roomDelete", {{room()}}},
        {"roomLock", {{room(), properties()}}},
        {"roomStart", {{room()}}},
        {"roomMove", {{room(), text("move", 0, int64_t(kMaxMoveBytes))}}},
        {"roomUpdate", {{room(), Field{"data", Kind::Base64, 0, int64_t(kMaxUpdateBytes)}}}},
        {"roomHistory", {{room(), Field{"after", Kind::Integer, 0, INT64_C(1) << 53}}}},
        {"stateLoad", {{text("stateId")}}},
        {"stateSave", {{text("stateId"), Field{"state", Kind::Base64, 0, int64_t(kMaxRoomStateBytes)}}}},
        {"stateDeleteOld", {{text("user")}}},
    };
    return table;
}

// Checks a map of texts under one of two regimes. In the field named doc a single value has no
// limit of its own, but keys and values together may not pass kMaxDocumentBytes; in other maps
// each value is held to kMaxTextBytes.
int checkMap(const Field& f, const Object& o, std::string& error) {
    if (o.size() > size_t(f.max)) {
        error = std::string(f.name) + ": too many keys";
        return kTooLarge;
    }
    // The regime hangs on the field's name, so renaming doc in the table would silently switch its
    // limits.
    const bool document = std::string(f.name) == "doc";
    size_t total = 0;
    for (const auto& [k, v] : o) {
        auto s = v.asString();
        if (!s) {
            error = std::string(f.name) + ": values must be text";
            return kBadRequest;
        }
        if (k.empty() || k.size() > kMaxTextBytes) {
            error = std::string(f.name) + ": key length";
            return kBadRequest;
        }
        if (!document && s->size() > kMaxTextBytes) {
            error = std::string(f.name) + ": value too long";
            return kTooLarge;
        }
        total += k.size() + s->size();
    }
    if (document && total > kMaxDocumentBytes) {
        error = "doc: too large";
        return kTooLarge;
    }
    return kOk;
}

} // namespace

DecodeLimits requestLimits() {
    DecodeLimits l;
    l.maxBytes = kMaxMessageBytes;
    l.maxDepth = 2; // arguments are flat: text, integers and one level of text maps
    // The limit holds for each object, the message itself included. The slack lets a map slightly
    // over its key limit through decoding, so that checkMap can answer it with kTooLarge.
    l.maxMembers = kMaxDocumentKeys + 8;
    l.maxString = kMaxMessageBytes; // each argument has its own, smaller limit
    return l;
}

// Checks id, then op, then the argument names, then the values. After a failure out may hold some
// arguments, and its op is still unset because that is filled in last.
int validateRequest(const Object& message, Request& out, std::string& error) {
    out = Request();
    auto id = getInt(message, "id");
    if (!id || *id < 1 || *id > (INT64_C(1) << 53)) {
        error = "id must be an integer from 1 to 2^53";
        return kBadRequest;
    }
    // Stored before the other checks, so that a later refusal can still be matched to its request.
    out.id = *id;
    auto op = getString(message, "op");
    if (!op) {
        error = "op must be text";
        return kBadRequest;
    }
    auto found = operations().find(*op);
    if (found == operations().end()) {
        error = "unknown operation";
        return kUnknownOp;
    }
    const auto& fields = found->second.fields;
    // Runs before the values are checked, so a misspelt optional argument, say emial in login, is
    // refused instead of passing unnoticed.
    for (const auto& [name, value] : message) {
        if (name == "id" || name == "op") continue;
        bool known = false;
        for (const auto& f : fields) known = known || name == f.name;
        if (!known) {
            error = "unknown argument " + name;
            return kBadRequest;
        }
    }
    for (const auto& f : fields) {
        auto it = message.find(f.name);
        if (it == message.end()) {
            if (f.optional) continue;
            error = std::string("missing ") + f.name;
            return kBadRequest;
        }
        const Value& v = it->second;
        switch (f.kind) {
            case Kind::Text:
            case Kind::Base64: {
                auto s = v.asString();
                if (!s) {
                    error = std::string(f.name) + " must be text";
                    return kBadRequest;
                }
                // Length counts UTF-8 bytes, not characters: an "é" sent as C3 A9 takes two.
                if (int64_t(s->size()) > f.max) {
                    error = std::string(f.name) + " too long";
                    return f.kind == Kind::Base64 ? kTooLarge : kBadRequest;
                }
                if (int64_t(s->size()) < f.min) {
                    error = std::string(f.name) + " too short";
                    return kBadRequest;
                }
                // Decoded only to prove that it can be; the result is dropped and args keeps the
                // encoded text, which the user of the request has to decode again.
                std::string bytes;
                if (f.kind == Kind::Base64 && !base64Decode(*s, bytes)) {
                    error = std::string(f.name) + " must be Base64";
                    return kBadRequest;
                }
                break;
            }
            case Kind::Integer: {
                auto i = v.asInt();
                if (!i || *i < f.min || *i > f.max) {
                    error = std::string(f.name) + " must be an integer from " + std::to_string(f.min) + " to " +
                            std::to_string(f.max);
                    return kBadRequest;
                }
                break;
            }
            case Kind::Map: {
                auto o = v.asObject();
                if (!o) {
                    error = std::string(f.name) + " must be an object of texts";
                    return kBadRequest;
                }
                int code = checkMap(f, *o, error);
                if (code != kOk) return code;
                break;
            }
        }
        out.args.emplace(f.name, v);
    }
    out.op = *op;
    return kOk;
}

// Names come out in the map's sorted order, not in the order the table is written.
std::vector<std::string> operationNames() {
    std::vector<std::string> names;
    for (const auto& [name, op] : operations()) names.push_back(name);
    return names;
}

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The inverse of kAlphabet, with -1 for a character outside it; '=' gives -1 too, so padding must
// be handled by the caller.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
    // "Man" is 0x4D616E, split into 19, 22, 5 and 46, which gives "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts through uint8_t stop a negative char from spreading its sign bits over the
        // neighbouring bytes.
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    // One or two bytes remain, and '=' fills the group up to four: "M" gives "TQ==", "Ma" gives
    // "TWE=".
    if (i < bytes.size()) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Needs padded text whose length is a multiple of 4; empty text succeeds with no bytes. On false,
// bytes may hold the groups decoded so far.
bool base64Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int a = sextet(text[i]), b = sextet(text[i + 1]);
        // -2 marks valid padding, -1 a bad character. '=' counts as padding only at the end of the
        // last group, and in third place only when the fourth is '=' too, so "TQ=A" is refused.
        int c = text[i + 2] == '=' && last && text[i + 3] == '=' ? -2 : sextet(text[i + 2]);
        int d = text[i + 3] == '=' && last ? -2 : sextet(text[i + 3]);
        if (a < 0 || b < 0 || c == -1 || d == -1) return false;
        uint32_t n = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c < 0 ? 0 : c) << 6 | uint32_t(d < 0 ? 0 : d);
        bytes += char(n >> 16 & 255);
        // Padding shortens the output: "TQ==" has c and d at -2 and yields the single byte "M",
        // while "TWE=" yields two.
        if (c >= 0) bytes += char(n >> 8 & 255);
        if (d >= 0) bytes += char(n & 255);
    }
    return true;
}

} // namespace Net
