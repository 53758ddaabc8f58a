// Loading the question databases of the package's Index.json into the bank, against a bare rapidjson
// parse of the same JSON bytes, measured in the same run. Reports load/bare as "ratio" (target <= 1.5),
// and, because inflating the zip entries alone costs about as much as the bare parse, the ratio of the
// load without the time the same run spends only unzipping ("ratio_after_unzip").
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <chrono>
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

// Both measured in every iteration, alternating, so the ratio compares like with like.
void BM_LoadVersusBareParse(benchmark::State& state) {
    const Databases& d = databases();
    if (d.ids.empty()) {
        state.SkipWithError("no question database found in the package");
        return;
    }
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
    }
    state.counters["databases"] = static_cast<double>(d.ids.size());
    state.counters["json_bytes"] = static_cast<double>(d.bytes);
    state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000 * load / static_cast<double>(state.iterations());
    state.counters["unzip_ms"] = 1000 * unzip / static_cast<double>(state.iterations());
    state.counters["ratio"] = load / bare;
    state.counters["ratio_after_unzip"] = (load - unzip) / bare;
}
BENCHMARK(BM_LoadVersusBareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
