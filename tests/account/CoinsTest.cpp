/*
 * Checks 64-bit balances kept in the settings as decimal text. Values go in through setUserU64 or
 * straight into the store or its file, and come back through getUserU64, whose second argument is
 * the result when nothing usable is stored. Damaged values are also expected to leave a line in
 * the log.
 */
#include "account/Coins.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "platform/FreshStore.h"

namespace {
class CoinsTest : public FreshStoreTest {};
constexpr unsigned long long MAX = std::numeric_limits<unsigned long long>::max();
} // namespace

TEST(CoinsText, DecimalTextOfAnyValue) {
    EXPECT_EQ(Common::U64ToString(0), "0");
    EXPECT_EQ(Common::U64ToString(120), "120");
    // The first value that no longer fits in 32 bits.
    EXPECT_EQ(Common::U64ToString(1ull << 32), "4294967296");
    EXPECT_EQ(Common::U64ToString(MAX), "18446744073709551615");
}

TEST_F(CoinsTest, FreshInstallationReadsTheDefault) {
    EXPECT_EQ(Common::getUserU64("VirtualCurrency", 0), 0u);
    EXPECT_EQ(Common::getUserU64("StartedGames", 5), 5u);
}

TEST_F(CoinsTest, WritesDecimalTextAndFlushes) {
    // Zero comes last: it must replace the largest value and read back as 0, not as the default 7.
    for (unsigned long long v : {120ull, 1ull << 32, MAX, 0ull}) {
        Common::setUserU64("VirtualCurrency", v);
        Settings::resetForTests(); // a new process: only what was flushed remains
        EXPECT_EQ(Settings::getInstance()->getString("VirtualCurrency", ""), Common::U64ToString(v));
        EXPECT_EQ(Common::getUserU64("VirtualCurrency", 7), v);
    }
}

TEST_F(CoinsTest, DamagedTextIsReadAsFarAsItsDigitsGo) {
    struct Case {
        const char* text;
        unsigned long long expected;
        bool logged;
    };
    // Leading digits count, so "42abc" gives 42. Without a digit at the start, as in "-5" or " 7",
    // the default 9 comes back. Too large a number stops at MAX. Only a clean number goes
    // unlogged.
    const Case cases[] = {
        {"42", 42, false},
        {"42abc", 42, true},
        {"abc", 9, true},
        {"-5", 9, true},
        {" 7", 9, true},
        {"99999999999999999999999", MAX, true},
    };
    for (const auto& c : cases) {
        Settings::getInstance()->setString("VirtualCurrency", c.text);
        Log::Capture log;
        EXPECT_EQ(Common::getUserU64("VirtualCurrency", 9), c.expected) << c.text;
        EXPECT_EQ(!log.lines().empty(), c.logged) << c.text;
    }
}

TEST_F(CoinsTest, ABalanceStoredAsAJsonNumberIsReadOrRefusedWithALine) {
    struct Case {
        const char* file;
        unsigned long long expected;
        bool logged;
    };
    // Whole JSON numbers are read, even beyond 32 bits; 12.5 is refused in favour of the default.
    const Case cases[] = {
        {"{\"VirtualCurrency\": 5000}", 5000, false},
        {"{\"VirtualCurrency\": 5000000000}", 5000000000ull, false},
        {"{\"VirtualCurrency\": 12.5}", 9, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Files::writeAtomic(Files::writablePath(Settings::FILE_NAME), std::string(c.file)));
        Settings* s = restart();
        Log::Capture log;
        EXPECT_EQ(Common::getUserU64("VirtualCurrency", 9), c.expected) << c.file;
        EXPECT_EQ(!log.lines().empty(), c.logged) << c.file;
        // One bad value must not turn the whole session read-only.
        EXPECT_FALSE(s->isReadOnlySession());
    }
}
