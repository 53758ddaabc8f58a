#pragma once
// The Brivanta service protocol: one WebSocket per client carrying JSON text messages.
//   request  {"id": N, "op": "login", ...arguments}      (N: 1 to 2^53, chosen by the client)
//   reply    {"id": N, "code": C, ...results}            (exactly one per request, in any order)
//   push     {"push": "moveCompleted", ...fields}        (room events, no id)
// Every request is checked against the table of operations below before anything else looks at it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Message.h"

namespace Net {

// Result codes. 1, 2, 4 and 9 keep the numbers the game's account and room code already relies on.
enum Code : int {
    kOk = 0,
    kRefused = 1,        // register: e-mail exists; login: wrong e-mail or password; logout: unknown session
    kNameTaken = 2,      // register: account name exists; roomConnect: name bound to another account
    kUnauthorized = 3,   // no session, or a forged or expired token
    kBadRequest = 4,     // malformed message, wrong types or lengths
    kUnknownOp = 5,
    kForbidden = 6,      // someone else's document or room state, not the owner, not a member
    kNotFound = 7,
    kNotYourTurn = 8,
    kRecovered = 9,      // roomRecover: the dropped connection's rooms and pushes are back
    kRateLimited = 10,
    kTooLarge = 11,      // size or key-count limit
    kConflict = 12,      // room full, started, not started, property locked by another user
    kBadResetToken = 13, // unknown, used or expired password-reset token
    kServerError = 14,
    kConnectionFailed = -1, // client side only: the request never got a reply
};
const char* codeName(int code);

// Limits of the arguments (bytes of UTF-8 text).
constexpr size_t kMaxMessageBytes = 96 * 1024;
constexpr size_t kMaxDocumentKeys = 128;
constexpr size_t kMaxDocumentBytes = 16 * 1024;
constexpr size_t kMaxRoomStateBytes = 64 * 1024; // Base64 text
constexpr size_t kMaxUpdateBytes = 4 * 1024;     // Base64 text
constexpr size_t kMaxMoveBytes = 1024;
constexpr size_t kMaxProperties = 16;
constexpr size_t kMaxTextBytes = 256;

struct Request {
    int64_t id = 0;
    std::string op;
    Object args; // every member but "id" and "op", already checked against the operation's table
};

// Checks a decoded message: its id, a known operation, every argument present with its type and limits,
// no unknown argument. Returns kOk, kBadRequest, kUnknownOp or kTooLarge; `error` says why in English.
// `id` is set whenever the message carried a valid one, so that even a refusal can be answered.
int validateRequest(const Object& message, Request& out, std::string& error);

// The decode limits the server applies to whole messages.
DecodeLimits requestLimits();

// The names of every operation, for tests and the fuzz target.
std::vector<std::string> operationNames();

// Standard Base64 (with padding); decode returns false on any other character or a bad length.
std::string base64Encode(const std::string& bytes);
bool base64Decode(const std::string& text, std::string& bytes);

} // namespace Net
