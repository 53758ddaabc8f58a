#pragma once
// The frame figures of the benchmarks that run the game screen (bench game, speech bench): the 60 Hz
// budget, one frame's cost on the main thread, the summary every one of them prints (median, p99,
// longest) and a trace of the slowest frames with the expensive work counted in each, so a spike
// can be put down to its cause (a text rasterised, a picture rendered, a texture made or uploaded).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EngineStats.h"

namespace FrameStats {

constexpr double BUDGET_MS = 1000.0 / 60;
inline double ofBudget(double ms) { return ms / BUDGET_MS; }

struct Summary {
    double median = 0, p99 = 0, longest = 0; // ms
    size_t count = 0;
};
// The figures of a run's frame times (ms); zeros for no frames.
Summary of(const std::vector<double>& ms);
// "median 1.23 ms, p99 4.56 ms (0.274 of the budget), longest 7.89 ms (0.473)".
std::string describe(const Summary& s);

// Times frames on the main thread's CPU clock and keeps, for each, what the engine counted during it.
// Owned by the benchmark; begin() and end() bracket one frame, on the main thread.
class Recorder {
public:
    struct Frame {
        double ms = 0;
        std::string where;     // the caller's note ("question 3, frame 17")
        EngineStats work;      // the counters' increase during the frame
    };
    void begin();
    // Ends the frame begun last; `where` says which it was, for the trace.
    void end(std::string where);
    const std::vector<Frame>& frames() const { return frames_; }
    std::vector<double> times() const;
    Summary summary() const { return of(times()); }
    // Prints the `count` slowest frames, slowest first, with their counters: the frame-time trace.
    void printSlowest(const char* title, size_t count) const;

private:
    std::vector<Frame> frames_;
    double startCpu_ = 0;
    EngineStats startWork_;
};

} // namespace FrameStats
