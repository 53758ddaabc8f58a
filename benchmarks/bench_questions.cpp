// Loading the question databases of the package's Index.json into the bank, against a bare rapidjson
// parse of the same JSON bytes, measured in the same run. Reports load/bare as "ratio" (target <= 1.5,
// and the median and p99 of the per-iteration ratios on the program's last line), and the ratio of the
// load without the time the same run spends only reading the zip entries ("ratio_after_unzip").
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions/QuizManager.h"

namespace {

struct Databases {
    std::vector<std::string> ids;
    std::vector<std::string> json; // the entry of each database, unzipped
    size_t bytes = 0;
};

// Starts the bank on a fresh writable folder and collects every database that the package really has.
const Databases& databases() {
    static Databases dbs = [] {
        Log::setQuiet(true);
        Files::resetForTests();
        QuizManager* bank = QuizManager::getInstance();
        Databases d;
        for (const std::string& id : bank->getDBs()) {
            std::string text;
            if (!Files::readZipEntry(bank->getPath(id.c_str()), id + ".json", text)) continue;
            d.ids.push_back(id);
            d.bytes += text.size();
            d.json.push_back(std::move(text));
        }
        return d;
    }();
    return dbs;
}

using Clock = std::chrono::steady_clock;

void bareParse(const Databases& d) {
    for (const std::string& text : d.json) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.IsArray());
    }
}

void unzipAll(const Databases& d) {
    QuizManager* bank = QuizManager::getInstance();
    for (const std::string& id : d.ids) {
        std::string text;
        Files::readZipEntry(bank->getPath(id.c_str()), id + ".json", text);
        benchmark::DoNotOptimize(text.data());
    }
}

void loadAll(const Databases& d) {
    QuizManager* bank = QuizManager::getInstance();
    for (const std::string& id : d.ids) bank->load(id.c_str(), 0);
    benchmark::DoNotOptimize(bank->unreadStore().size());
}

// Per-iteration load/bare ratios of the last run of the benchmark, for the last line.
std::vector<double> g_ratios;
double g_bareMs = 0;

// The last line of the program, for scripts: "bench_questions: ratio R (median), p99 P, baseline B ms".
void printLastLine() {
    if (g_ratios.empty()) return;
    std::vector<double> r = g_ratios;
    std::sort(r.begin(), r.end());
    const double median = r[r.size() / 2];
    const double p99 = r[std::min(r.size() - 1, static_cast<size_t>(std::ceil(static_cast<double>(r.size()) * 0.99)) - 1)];
    std::fflush(stdout);
    std::cout << std::flush;
    std::printf("bench_questions: ratio %.3f (median), p99 %.3f, baseline %.3f ms\n", median, p99, g_bareMs);
}

// Both measured in every iteration, alternating, so the ratio compares like with like.
void BM_LoadVersusBareParse(benchmark::State& state) {
    const Databases& d = databases();
    if (d.ids.empty()) {
        state.SkipWithError("no question database found in the package");
        return;
    }
    static const bool lastLine = std::atexit(printLastLine) == 0;
    (void)lastLine;
    g_ratios.clear();
    g_ratios.reserve(static_cast<size_t>(state.max_iterations));
    double bare = 0, unzip = 0, load = 0;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    for (auto _ : state) {
        auto t0 = Clock::now();
        bareParse(d);
        auto t1 = Clock::now();
        unzipAll(d);
        auto t2 = Clock::now();
        QuizManager::getInstance()->unloadAll(); // emptying the bank is not loading
        auto t3 = Clock::now();
        loadAll(d);
        auto t4 = Clock::now();
        bare += seconds(t0, t1);
        unzip += seconds(t1, t2);
        load += seconds(t3, t4);
        if (seconds(t0, t1) > 0) g_ratios.push_back(seconds(t3, t4) / seconds(t0, t1));
    }
    state.counters["databases"] = static_cast<double>(d.ids.size());
    state.counters["json_bytes"] = static_cast<double>(d.bytes);
    state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000 * load / static_cast<double>(state.iterations());
    state.counters["unzip_ms"] = 1000 * unzip / static_cast<double>(state.iterations());
    state.counters["ratio"] = load / bare;
    g_bareMs = 1000 * bare / static_cast<double>(state.iterations());
    state.counters["ratio_after_unzip"] = (load - unzip) / bare;
}
BENCHMARK(BM_LoadVersusBareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
