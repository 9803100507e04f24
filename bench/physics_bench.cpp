// Cost of one physics FixedStep in a park of sport areas 30 units apart along +Z: per area a ground,
// six trigger zones, a kinematic player (capsule plus pickup trigger) walking laps through them,
// eight kinematic balls resting in slots inside a rack zone and two dynamic balls that get shot now
// and then (straight up, so they land where they were). Reports microseconds per step and heap
// allocations per step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/CountingAllocator.h"

namespace {

// Bullet's own allocations are counted with ours.
void* BulletAlloc(size_t size) {
    return sp::counting::Allocate(size);
}
void BulletFree(void* p) {
    sp::counting::Release(p);
}

}  // namespace

namespace sp {
namespace {

constexpr float kAreaSpacing = 30;  // units along +Z between areas
constexpr int kLapSteps = 600;      // a player's 12 s lap through its zones, about 3.7 units/s
constexpr size_t kShotSteps = 5;    // ten shots a second across the park

// What a game script on a zone would do with its callbacks, minus the game.
class ZoneCounter : public Script {
public:
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerStay(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
    long events = 0;
};

struct Area {
    Transform* player;
    float z;
    std::vector<Rigidbody*> shots;
};

class Park {
public:
    explicit Park(int areas) {
        btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
        engine_ = std::make_unique<Engine>();
        physics_ = &engine_->AddSystem<PhysicsWorld>(*engine_);
        for (int i = 0; i < areas; ++i) BuildArea(static_cast<float>(i) * kAreaSpacing);
        // Settle: resting balls fall asleep, buffers reach their size.
        for (int i = 0; i < 3 * kLapSteps; ++i) Step();
    }

    void Step() {
        // The game's part: walk the players, shoot a ball somewhere in the park every kShotSteps.
        float t = 6.2832f * static_cast<float>(step_ % kLapSteps) / kLapSteps;
        for (Area& a : areas_) a.player->SetPosition({7 * std::cos(t), 1.4f, a.z + 7 * std::sin(t)});
        if (step_ % kShotSteps == 0) {
            size_t shot = step_ / kShotSteps;
            Area& a = areas_[shot % areas_.size()];
            a.shots[(shot / areas_.size()) % a.shots.size()]->SetVelocity({0, 6, 0});
        }
        physics_->FixedStep(Time::kFixedStep);
        ++step_;
    }

    PhysicsWorld& physics() { return *physics_; }

private:
    SceneObject* Make(const std::string& name, glm::vec3 at) {
        SceneObject* o = engine_->scene().CreateObject(name);
        o->transform.SetPosition(at);
        return o;
    }

    void BuildArea(float z) {
        Area area{nullptr, z, {}};
        Make("ground", {0, 0, z})->AddComponent<BoxCollider>()->size = {24, 1, 24};

        // Six zones on a circle of radius 7; the first is the rack with the slots.
        for (int i = 0; i < 6; ++i) {
            float angle = 1.0472f * static_cast<float>(i);
            SceneObject* zone = Make("zone", {7 * std::cos(angle), 1.5f, z + 7 * std::sin(angle)});
            auto* box = zone->AddComponent<BoxCollider>();
            box->size = {3, 2, 3};
            box->isTrigger = true;
            zone->AddComponent<ZoneCounter>();
        }
        for (int i = 0; i < 8; ++i) {
            SceneObject* ball = Make("slot ball", {7 - 1.05f + 0.3f * static_cast<float>(i % 4), 0.75f,
                                                   z - 0.3f + 0.6f * static_cast<float>(i / 4)});
            ball->AddComponent<SphereCollider>()->radius = 0.14f;
            ball->AddComponent<Rigidbody>()->SetKinematic(true);
        }
        for (int i = 0; i < 2; ++i) {
            SceneObject* ball = Make("loose ball", {-2 + 4 * static_cast<float>(i), 0.64f, z});
            ball->AddComponent<SphereCollider>()->radius = 0.14f;
            area.shots.push_back(ball->AddComponent<Rigidbody>());
        }

        SceneObject* player = Make("player", {7, 1.4f, z});
        auto* body = player->AddComponent<CapsuleCollider>();
        body->radius = 0.4f;
        body->height = 1.8f;
        auto* reach = player->AddComponent<SphereCollider>();
        reach->radius = 1.2f;
        reach->isTrigger = true;
        player->AddComponent<Rigidbody>()->SetKinematic(true);
        area.player = &player->transform;
        areas_.push_back(area);
    }

    std::unique_ptr<Engine> engine_;
    PhysicsWorld* physics_ = nullptr;
    std::vector<Area> areas_;
    size_t step_ = 0;
};

// Time per iteration is one FixedStep (with the game's few transform writes) in microseconds.
void Run(benchmark::State& state, bool busy) {
    Park park(static_cast<int>(state.range(0)));
    // Standing still: let the last shots land and everything fall asleep first.
    if (!busy)
        for (int i = 0; i < 250; ++i) park.physics().FixedStep(Time::kFixedStep);
    long long allocationsBefore = sp::counting::allocations.load();
    for (auto _ : state) {
        if (busy)
            park.Step();
        else
            park.physics().FixedStep(Time::kFixedStep);
    }
    long long allocations = sp::counting::allocations.load() - allocationsBefore;
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["colliders"] = static_cast<double>(park.physics().ColliderCount());
    state.counters["touching_pairs"] = static_cast<double>(park.physics().TouchingPairCount());
}

// Players walking, balls being shot. 50 areas is the game's full park; the others show the cost
// per area staying flat.
void BM_PhysicsStep(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// Nothing moving: what a park costs while everyone stands still.
void BM_PhysicsStepIdle(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_PhysicsStepIdle)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sp

BENCHMARK_MAIN();
