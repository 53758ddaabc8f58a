#pragma once
// Frame times are floats (1/60 s is not exact), so a time is reached once the clock is within a
// small fraction of a millisecond of it; without this a 1 s delay could end one frame late.
constexpr double TIME_EPSILON = 1e-5;
