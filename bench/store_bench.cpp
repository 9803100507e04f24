// Latency of the SQLite progress store on a real file: a save happens on the frame that earns it, so the
// tail (p99) matters as much as the median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqliteStore.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace {

constexpr int kKeys = 1000;

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i)
        keys.push_back("Area" + std::to_string(i % 20) + ".Best" + std::to_string(i));
    return keys;
}

// Google Benchmark reports means; the per-call spread is what a frame budget cares about.
void ReportLatency(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    auto at = [&](double fraction) {
        auto nth =
            micros.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(micros.size() - 1));
        std::nth_element(micros.begin(), nth, micros.end());
        return *nth;
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
}

template <typename Call>
void Measure(benchmark::State& state, Call&& call) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    int i = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        call(i++);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ReportLatency(state, micros);
}

// A store on a fresh file holding every key, so a run measures the common case: a key the save
// already has (overwriting a best score, reading it back). Null, the benchmark skipped, when the
// file cannot be opened.
std::unique_ptr<sp::SqliteStore> OpenWithKeys(benchmark::State& state, const sp::testing::TempDir& dir,
                                              sp::Log& log, const std::vector<std::string>& keys) {
    auto store = sp::SqliteStore::Open(dir.File("progress.db"), log);
    if (!store) {
        state.SkipWithError("could not open the store");
        return nullptr;
    }
    for (int i = 0; i < kKeys; ++i) store->SetInt(keys[i], i);
    return store;
}

void BM_SqliteSetInt(benchmark::State& state) {
    sp::testing::TempDir dir;
    sp::Log log;
    const auto keys = Keys();
    auto store = OpenWithKeys(state, dir, log, keys);
    if (!store) return;
    Measure(state, [&](int i) { store->SetInt(keys[i % kKeys], i); });
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().text.c_str());
}
BENCHMARK(BM_SqliteSetInt)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    sp::testing::TempDir dir;
    sp::Log log;
    const auto keys = Keys();
    auto store = OpenWithKeys(state, dir, log, keys);
    if (!store) return;
    long long sum = 0;
    Measure(state, [&](int i) { sum += store->GetInt(keys[(i * 7919) % kKeys]); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SqliteGetInt)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
