/*
 * Routes 64-bit counters to one of two places. While a user is logged in, the coin balance is read
 * from and written to the account document, and its local text stays untouched. Other keys, and
 * the balance when nobody is logged in, go through the settings store as decimal text, so the same
 * call can reach different storage before and after a log-in.
 */
#include "account/Coins.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "account/TGAccount.h"
#include "account/UserSession.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace Common {
namespace {
bool isBalance(const char* key) { return std::strcmp(key, VIRTUAL_CURRENCY_KEY) == 0; }
} // namespace

unsigned long long getUserU64(const char* key, unsigned long long def) {
    if (!key) return def;
    if (isUserLoggedIn() && isBalance(key)) return TGAccount::getInstance()->getVC();
    const std::string text = Settings::getInstance()->getNumberText(key, "");
    if (text.empty()) return def;
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // On overflow from_chars leaves value at 0, so the maximum has to be returned explicitly.
    if (ec == std::errc::result_out_of_range) {
        Log::print("Setting %s holds a number beyond 64 bits; read as the largest value", key);
        return std::numeric_limits<unsigned long long>::max();
    }
    if (ec != std::errc()) {
        Log::print("Setting %s holds \"%s\", not a number", key, text.c_str());
        return def;
    }
    if (ptr != end) Log::print("Setting %s holds \"%s\"; read as %llu", key, text.c_str(), value);
    return value;
}

void setUserU64(const char* key, unsigned long long value) {
    if (!key) return;
    if (isUserLoggedIn() && isBalance(key)) {
        TGAccount::getInstance()->setVC(value); // saved with the account
        return;
    }
    Settings* s = Settings::getInstance();
    s->setString(key, U64ToString(value));
    s->flush();
}

std::string U64ToString(unsigned long long value) {
    // The largest value has 20 digits, so 24 bytes suffice; to_chars writes no terminator, hence
    // the explicit end.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

} // namespace Common
