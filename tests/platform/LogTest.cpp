/*
 * Checks that nested log captures work as a stack: a line goes to the innermost live capture
 * alone, and the outer one collects again once the inner is destroyed.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureCollectsFormattedLinesAndRestores) {
    Log::setQuiet(true);
    {
        Log::Capture outer;
        {
            Log::Capture inner;
            Log::print("Path %s", "a/b.zip");
            Log::print("Buffer Size %d\n", 12);
            ASSERT_EQ(inner.lines().size(), 2u);
            EXPECT_EQ(inner.lines()[0], "Path a/b.zip");
            // The trailing newline is dropped.
            EXPECT_EQ(inner.lines()[1], "Buffer Size 12");
        }
        Log::print("after");
        EXPECT_EQ(outer.lines().size(), 1u);
        EXPECT_TRUE(outer.contains("after"));
    }
    Log::setQuiet(false);
}
