// Steady physics steps make no heap allocation, neither ours nor Bullet's: a player walking laps
// through trigger zones among resting balls costs no allocation once the first lap has sized
// every buffer. Counts every operator new in this program and every Bullet allocation.
#include <gtest/gtest.h>

#include <cmath>

#include <LinearMath/btAlignedAllocator.h>

#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/CountingAllocator.h"

namespace {

// Bullet's own allocations are counted with ours.
void* CountingBulletAlloc(size_t size) {
    return sp::counting::Allocate(size);
}
void BulletFree(void* p) {
    sp::counting::Release(p);
}

}  // namespace

namespace sp::testing {
namespace {

// Counts contacts without building strings, so that delivery runs but allocates nothing itself.
class ContactCounter : public Script {
public:
    void OnTriggerEnter(Collider&) override { ++count; }
    void OnTriggerStay(Collider&) override { ++count; }
    void OnTriggerExit(Collider&) override { ++count; }
    void OnCollisionEnter(const Collision&) override { ++count; }
    long count = 0;
};

class AllocationTest : public PhysicsTest {
protected:
    AllocationTest() {
        sp::counting::enabled = false;  // only the measured steps count
        btAlignedAllocSetCustom(&CountingBulletAlloc, &BulletFree);
        addLogs = false;
    }
    ~AllocationTest() override { btAlignedAllocSetCustom(nullptr, nullptr); }
};

TEST_F(AllocationTest, SteadyStepsAllocateNothing) {
    Box("ground", {0, 0, 0}, {40, 1, 40});
    for (int i = 0; i < 6; ++i) {
        float angle = static_cast<float>(i) * 1.047f;
        Box("zone" + std::to_string(i), {6 * std::cos(angle), 1, 6 * std::sin(angle)}, {2, 2, 2}, Body::None,
            true);
    }
    for (int i = 0; i < 40; ++i)
        Sphere("ball" + std::to_string(i),
               {static_cast<float>(i % 8) - 4, 0.75f, static_cast<float>(i / 8) - 2}, 0.25f,
               i % 2 ? Body::Dynamic : Body::Kinematic);
    Collider* player = Capsule("player", {6, 1.5f, 0}, 0.4f, 1.8f, Body::Kinematic);
    auto* reach = player->gameObject()->AddComponent<SphereCollider>();
    reach->isTrigger = true;
    auto* counter = player->gameObject()->AddComponent<ContactCounter>();
    scene.ForEachObject([](SceneObject& o) {
        if (!o.GetComponent<ContactCounter>()) o.AddComponent<ContactCounter>();
    });

    // One lap is 100 steps.
    auto lap = [&] {
        for (int i = 0; i < 100; ++i) {
            float angle = 6.2832f * static_cast<float>(i) / 100.0f;
            player->transform().SetPosition({6 * std::cos(angle), 1.5f, 6 * std::sin(angle)});
            physics.FixedStep(Time::kFixedStep);
        }
    };
    for (int i = 0; i < 3; ++i) lap();
    ASSERT_GT(physics.TouchingPairCount(), 0u);
    long before = counter->count;

    sp::counting::allocations = 0;
    sp::counting::enabled = true;
    lap();
    sp::counting::enabled = false;
    EXPECT_EQ(sp::counting::allocations.load(), 0);
    EXPECT_GT(counter->count, before) << "the player met the zones on the counted lap";
}

}  // namespace
}  // namespace sp::testing
