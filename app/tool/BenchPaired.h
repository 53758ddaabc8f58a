#pragma once
// Figures that hold on a shared machine: the measured work and its baseline run alternately in the same
// process (ABAB...), so both see the same neighbours, and every figure is their ratio.
#include <cstdio>
#include <functional>
#include <vector>

namespace BenchPaired {

struct Result {
    double ratioMedian = 0, ratioP99 = 0;       // of the per-pair ratios measured / baseline
    double measuredMedian = 0, measuredP99 = 0; // in the unit of the samples
    double baselineMedian = 0, baselineP99 = 0;
};

double threadCpuMs();
double wallMs();
double median(std::vector<double> v);
// The value below which 99 % of the samples lie (the largest for fewer than 100).
double p99(std::vector<double> v);

// Runs measured and baseline alternately `pairs` times; each returns the cost of its run (e.g. CPU ms).
// The order within a pair swaps every pair, so neither side always runs on a cache the other warmed.
Result alternate(int pairs, const std::function<double()>& measured, const std::function<double()>& baseline);
// The same from samples already taken in pairs.
Result fromPairs(const std::vector<double>& measured, const std::vector<double>& baseline);

// The last line of every benchmark, for scripts: "NAME: ratio R (median), p99 P, baseline B".
inline void printLastLine(const char* name, const Result& r, const char* baselineUnit) {
    std::printf("%s: ratio %.3f (median), p99 %.3f, baseline %.3f %s\n", name, r.ratioMedian, r.ratioP99,
                r.baselineMedian, baselineUnit);
}

} // namespace BenchPaired
