/*
 * Measures frames one at a time and condenses them into figures. begin takes a snapshot of the
 * engine counters and the thread's CPU clock, and end stores the differences as a new frame, so
 * the two calls must alternate on one thread. The stored frames then feed the summary, through
 * times and of, and the list of slowest frames.
 */
#include "app/tool/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "app/tool/BenchPaired.h"

namespace FrameStats {

Summary of(const std::vector<double>& ms) {
    Summary s;
    s.count = ms.size();
    // max_element on an empty vector returns end(), which must not be dereferenced below.
    if (ms.empty()) return s;
    s.median = BenchPaired::median(ms);
    s.p99 = BenchPaired::p99(ms);
    s.longest = *std::max_element(ms.begin(), ms.end());
    return s;
}

std::string describe(const Summary& s) {
    char line[200];
    std::snprintf(line, sizeof line, "median %.2f ms, p99 %.2f ms (%.3f of the budget), longest %.2f ms (%.3f)", s.median,
                  s.p99, ofBudget(s.p99), s.longest, ofBudget(s.longest));
    return line;
}

void Recorder::begin() {
    startWork_ = EngineStats::get();
    // The clock is read last here and first in end, so copying and subtracting the counters stays
    // out of the frame's time.
    startCpu_ = BenchPaired::threadCpuMs();
}

void Recorder::end(std::string where) {
    Frame f;
    f.ms = BenchPaired::threadCpuMs() - startCpu_;
    const EngineStats& now = EngineStats::get();
    f.work.texturesCreated = now.texturesCreated - startWork_.texturesCreated;
    f.work.textureUploads = now.textureUploads - startWork_.textureUploads;
    f.work.textRenders = now.textRenders - startWork_.textRenders;
    f.work.pictureRenders = now.pictureRenders - startWork_.pictureRenders;
    f.work.quadsDrawn = now.quadsDrawn - startWork_.quadsDrawn;
    f.where = std::move(where);
    frames_.push_back(std::move(f));
}

std::vector<double> Recorder::times() const {
    std::vector<double> out;
    out.reserve(frames_.size());
    for (const Frame& f : frames_) out.push_back(f.ms);
    return out;
}

void Recorder::printSlowest(const char* title, size_t count) const {
    std::vector<size_t> order(frames_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    count = std::min(count, order.size());
    // Sorts indices, which leaves frames_ in recorded order and moves no strings. count is clamped
    // first because the middle iterator must not pass the end: asking for 8 of 5 frames lists 5.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count), order.end(),
                      [&](size_t a, size_t b) { return frames_[a].ms > frames_[b].ms; });
    std::printf("  slowest frames, %s:\n", title);
    for (size_t i = 0; i < count; ++i) {
        const Frame& f = frames_[order[i]];
        std::printf("    %7.2f ms  texts %llu, pictures %llu, textures %llu, uploads %llu, quads %llu: %s\n", f.ms,
                    static_cast<unsigned long long>(f.work.textRenders),
                    static_cast<unsigned long long>(f.work.pictureRenders),
                    static_cast<unsigned long long>(f.work.texturesCreated),
                    static_cast<unsigned long long>(f.work.textureUploads),
                    static_cast<unsigned long long>(f.work.quadsDrawn), f.where.c_str());
    }
}

} // namespace FrameStats
