#pragma once
// Unsigned 64-bit counters kept in the settings store as decimal text (the store has no 64-bit type):
// the coin balance "VirtualCurrency" and counters such as "StartedGames".
#include <string>

namespace Common {

constexpr const char* VIRTUAL_CURRENCY_KEY = "VirtualCurrency";

// Empty text gives def. Text that is not a decimal number (a damaged store) is read as far as its
// leading digits go (def when there are none) and logged; a number beyond 64 bits saturates.
unsigned long long getUserU64(const char* key, unsigned long long def);
// Stores the value's decimal text and flushes the settings store at once.
void setUserU64(const char* key, unsigned long long value);
std::string U64ToString(unsigned long long value);

} // namespace Common
