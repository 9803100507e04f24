// Latency of the SQLite progress store on a real file: a save happens on the frame that earns it, so the
// tail (p99) matters as much as the median.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqliteStore.h"

namespace {

class ScratchDir {
public:
    ScratchDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("sp-store-bench-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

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

void BM_SqliteSetInt(benchmark::State& state) {
    ScratchDir dir;
    sp::Log log;
    auto store = sp::SqliteStore::Open(dir.File("progress.db"), log);
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    const auto keys = Keys();
    // Each run starts with the keys present, so it measures the common case: overwriting a best score.
    for (int i = 0; i < kKeys; ++i) store->SetInt(keys[i], i);
    Measure(state, [&](int i) { store->SetInt(keys[i % kKeys], i); });
    if (!log.lines().empty()) state.SkipWithError(log.lines().front().text.c_str());
}
BENCHMARK(BM_SqliteSetInt)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    ScratchDir dir;
    sp::Log log;
    auto store = sp::SqliteStore::Open(dir.File("progress.db"), log);
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    const auto keys = Keys();
    for (int i = 0; i < kKeys; ++i) store->SetInt(keys[i], i);
    long long sum = 0;
    Measure(state, [&](int i) { sum += store->GetInt(keys[(i * 7919) % kKeys]); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SqliteGetInt)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
