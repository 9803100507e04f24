// Costs of the engine core's per-frame machinery: script dispatch, routine
// resumes, tween steps, and the heap allocations of a steady idle frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "tests/support/CountingAllocator.h"

namespace sp {
namespace {

struct Counter : Script {
    int updates = 0;
    void Update() override { ++updates; }
};

struct Sleeper : Script {
    Routine Loop(float seconds) {
        while (true) co_await Seconds(seconds);
    }
};

void BM_ScriptUpdateDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i) engine.scene().CreateObject("s")->AddComponent<Counter>();
    engine.Frame(1 / 60.0f);
    for (auto _ : state) engine.scene().RunUpdate();
    state.counters["ns_per_script"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptUpdateDispatch)->Arg(10000);

// Times the scheduler pass of whole frames: with 1/60 s frames and 0.01 s waits,
// every routine resumes once per frame, so frame time / n is the cost per resume.
void BM_FrameWithResumingRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i) {
        auto* s = engine.scene().CreateObject("r")->AddComponent<Sleeper>();
        s->StartRoutine(s->Loop(0.01f));
    }
    engine.Frame(1 / 60.0f);
    for (auto _ : state) engine.Frame(1 / 60.0f);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithResumingRoutines)->Arg(10000);

void BM_TweenStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(engine.scene().CreateObject("t"));
    for (SceneObject* o : objects) engine.tweens().Move(o->transform, {0, 0, 1000}, 1e9f);
    for (auto _ : state) engine.tweens().Advance(1 / 60.0f);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStep)->Arg(10000);

// A steady idle frame: scripts updating, routines waiting, nothing created.
void BM_IdleFrameAllocations(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i) {
        auto* s = engine.scene().CreateObject("idle")->AddComponent<Sleeper>();
        s->StartRoutine(s->Loop(0.5f));
        engine.scene().CreateObject("c")->AddComponent<Counter>();
    }
    for (int i = 0; i < 120; ++i) engine.Frame(1 / 60.0f);  // settle
    long long before = sp::counting::allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        engine.Frame(1 / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(sp::counting::allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_IdleFrameAllocations);

}  // namespace
}  // namespace sp

BENCHMARK_MAIN();
