// The whole game's simulated frame: the shipped content booted headless, play
// started, spawners left to fill, then steady frames timed and their heap
// allocations counted, for 1, 10 and 50 areas; and the same with every seat's
// worker hired, so the crowd and the work loops are in the frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

#include "app/GameBoot.h"
#include "engine/store/SqliteStore.h"
#include "game/game_flow/CanvasManager.h"
#include "tests/support/CountingAllocator.h"

namespace {

void RunGame(benchmark::State& state, bool everyWorkerHired) {
    const int areas = static_cast<int>(state.range(0));
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("sp-game-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        sp::Log log;
        auto store = sp::SqliteStore::Open(sp::ProgressPath(dir.string()), log);
        store->SetInt("Level", areas - 1);
        // More than the seats: every seated worker is hired.
        if (everyWorkerHired)
            for (int area = 0; area < areas; ++area) {
                // A save holds the next worker's price beside the count, as a purchase writes them.
                store->SetInt("AiCount" + std::to_string(area), 99);
                store->SetInt("aiPrice" + std::to_string(area), 300);
            }
    }
    sp::BootOptions options;
    options.dataDir = dir.string();
    options.seed = 1;
    auto game = sp::Game::Boot(options);
    sp::Engine& engine = game->engine();
    engine.Frame(1 / 60.0f);
    sp::game::CanvasManager::instance->TapToPlayButtonClick();
    for (int i = 0; i < 60 * 30; ++i) engine.Frame(1 / 60.0f);  // spawners fill up, workers get going

    long long before = sp::counting::allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        engine.Frame(1 / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(sp::counting::allocations.load() - before) / static_cast<double>(frames);
    state.counters["objects"] = static_cast<double>(engine.scene().ObjectCount());
    game.reset();
    fs::remove_all(dir);
}
void BM_GameFrame(benchmark::State& state) {
    RunGame(state, false);
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_GameFrameEveryWorkerHired(benchmark::State& state) {
    RunGame(state, true);
}
BENCHMARK(BM_GameFrameEveryWorkerHired)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
