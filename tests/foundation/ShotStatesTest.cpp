/*
 * Registers a few states under made-up screens and checks which names add() takes and what find()
 * returns for full, short, shared and unknown names.
 */
#include "foundation/ShotStates.h"

#include <gtest/gtest.h>

#include "engine/platform/Log.h"

namespace {

TEST(ShotStatesTest, NamesAreCheckedAndFoundByFullOrStateName) {
    Log::setQuiet(true);
    auto ok = [] { return true; };
    EXPECT_TRUE(ShotStates::add("zz-test", "alpha", ok));
    EXPECT_TRUE(ShotStates::add("zz-test", "beta-2", ok));
    EXPECT_TRUE(ShotStates::add("zz-other", "beta-2", ok));
    EXPECT_FALSE(ShotStates::add("zz-test", "alpha", ok)); // twice
    // Refused in turn: an empty name, a capital, a space, a slash and a letter outside ASCII.
    for (const char* bad : {"", "Alpha", "a b", "a/b", "á"}) EXPECT_FALSE(ShotStates::add("zz-test", bad, ok)) << bad;
    EXPECT_FALSE(ShotStates::add("zz-test", "gamma", nullptr));

    ASSERT_NE(ShotStates::find("zz-test-alpha"), nullptr);
    EXPECT_EQ(ShotStates::find("alpha")->fullName(), "zz-test-alpha");
    EXPECT_EQ(ShotStates::find("beta-2"), nullptr); // two screens have it
    EXPECT_EQ(ShotStates::find("zz-other-beta-2")->screen, "zz-other");
    EXPECT_EQ(ShotStates::find("nothing"), nullptr);
    // The registry may hold more than the three states added here, so the order is checked and not
    // the count.
    auto all = ShotStates::all();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const ShotState& a, const ShotState& b) { return a.fullName() < b.fullName(); }));
    Log::setQuiet(false);
}

} // namespace
