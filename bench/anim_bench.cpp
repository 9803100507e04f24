// Cost of the animation update for a crowd of the player's controller: 200
// rigs, half running and half idling, a quarter of them reaching with the
// right hand, and the heap allocations that update makes once it has settled.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "game/animation/CharacterControllers.h"
#include "tests/support/CountingAllocator.h"

namespace sp {
namespace {

// Holds the right hand on a point in front of the chest, as a carrier would.
struct Reach : Script {
    Animator* animator = nullptr;
    void OnAnimatorIK(int) override {
        animator->SetIKPosition(IKGoal::RightHand, transform().TransformPoint({0.15f, 1.2f, 0.4f}));
        animator->SetIKPositionWeight(IKGoal::RightHand, 1);
    }
};

struct Crowd {
    Engine engine;
    AnimatorSystem& system = engine.AddSystem<AnimatorSystem>(engine);

    explicit Crowd(int count) {
        auto controller = game::CharacterControllers::Player();
        for (int i = 0; i < count; ++i) {
            SceneObject* root = engine.scene().CreateObject("character");
            root->transform.SetPosition({static_cast<float>(i % 20), 0, static_cast<float>(i / 20) * 30.0f});
            HumanoidRig::Build(*root);
            auto* animator = root->AddComponent<Animator>(controller);
            if (i % 2 == 0) animator->Play("Run");
            if (i % 4 == 1) root->AddComponent<Reach>()->animator = animator;
        }
        // Settle: scripts start, states are entered, every buffer reaches its size.
        for (int i = 0; i < 120; ++i) engine.Frame(1 / 60.0f);
    }
};

// Time per iteration is the cost of one animation update of the whole crowd.
void BM_AnimateCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n);
    // Allocations over ten settled seconds, counted apart from the timing loop
    // so the benchmark library's own bookkeeping stays out of the figure.
    const long long before = sp::counting::allocations.load();
    for (int i = 0; i < 600; ++i) crowd.system.Animate(1 / 60.0f);
    const long long settled = sp::counting::allocations.load() - before;

    for (auto _ : state) crowd.system.Animate(1 / 60.0f);
    state.counters["ns_per_rig"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_600_updates"] = static_cast<double>(settled);
}
BENCHMARK(BM_AnimateCrowd)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sp

BENCHMARK_MAIN();
