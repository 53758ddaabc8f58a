/*
 * Reduces cost samples to medians, 99th percentiles and per-pair ratios. alternate gathers the
 * samples by calling two functions in turn and passes them to fromPairs, which also takes samples
 * gathered elsewhere. The clocks return milliseconds, and only the difference between two readings
 * of the same clock is a cost.
 */
#include "app/tool/BenchPaired.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace BenchPaired {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double p99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, made zero-based: 120 samples give ceil(118.8) - 1 = 118, the second largest.
    return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(static_cast<double>(v.size()) * 0.99)) - 1)];
}

Result fromPairs(const std::vector<double>& measured, const std::vector<double>& baseline) {
    Result r;
    std::vector<double> ratios;
    // Pairs match by index, and a zero baseline gives no ratio. Measured 2, 9, 3 over baseline 1,
    // 3, 3 gives ratios 2, 3, 1: their median is 2, though both medians are 3.
    for (size_t i = 0; i < measured.size() && i < baseline.size(); ++i)
        if (baseline[i] > 0) ratios.push_back(measured[i] / baseline[i]);
    r.ratioMedian = median(ratios);
    r.ratioP99 = p99(ratios);
    r.measuredMedian = median(measured);
    r.measuredP99 = p99(measured);
    r.baselineMedian = median(baseline);
    r.baselineP99 = p99(baseline);
    return r;
}

Result alternate(int pairs, const std::function<double()>& measured, const std::function<double()>& baseline) {
    std::vector<double> a, b;
    a.reserve(static_cast<size_t>(pairs));
    b.reserve(static_cast<size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            a.push_back(measured());
            b.push_back(baseline());
        } else {
            b.push_back(baseline());
            a.push_back(measured());
        }
    }
    return fromPairs(a, b);
}

} // namespace BenchPaired
