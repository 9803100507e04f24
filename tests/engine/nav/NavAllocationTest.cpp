// A steady crowd update makes no heap allocation: neither through operator new
// nor through Detour's allocator. Counting replaces both for this test program.
#include <gtest/gtest.h>

#include <DetourAlloc.h>

#include "tests/engine/nav/NavTestSupport.h"
#include "tests/support/CountingAllocator.h"

namespace {

// Detour's own allocations are counted with ours.
void* DetourAllocate(size_t size, dtAllocHint) {
    return sp::counting::Allocate(size);
}
void DetourFree(void* p) {
    sp::counting::Release(p);
}

}  // namespace

namespace sp {
namespace {

using testing::NavFixture;

class NavAllocationTest : public NavFixture {
protected:
    void SetUp() override {
        sp::counting::enabled = false;  // only the measured updates count
        dtAllocSetCustom(DetourAllocate, DetourFree);
    }
    void TearDown() override { dtAllocSetCustom(nullptr, nullptr); }
};

TEST_F(NavAllocationTest, SteadyUpdatesOfAWalkingCrowdAllocateNothing) {
    AddArea(0, {NavBox{{-1, 0, -1}, {1, 1, 1}}});
    AddArea(1);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 24; ++i) {
        float x = -4.2f + 1.2f * static_cast<float>(i % 8);
        float z = i < 8 ? -12.0f : i < 16 ? 0.0f : 25.0f;
        agents.push_back(MakeAgent({x, 0, z}));
    }
    // Back and forth over the border between the areas, so paths are planned during the count too.
    int trips = 0;
    auto keepWalking = [&] {
        for (size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->hasPath()) {
                float x = -4.2f + 1.2f * static_cast<float>(i % 8);
                float row = 1.5f * static_cast<float>(i / 8);
                bool north = agents[i]->transform().Position().z < 15;
                agents[i]->SetDestination({x, 0, north ? 20 + row : 10 - row});
                ++trips;
            }
    };
    for (int frame = 0; frame < 400; ++frame) {
        keepWalking();
        nav.AfterUpdate(testing::kFrame);
    }

    trips = 0;
    sp::counting::allocations = 0;
    sp::counting::enabled = true;
    for (int frame = 0; frame < 400; ++frame) {
        keepWalking();
        nav.AfterUpdate(testing::kFrame);
    }
    sp::counting::enabled = false;

    EXPECT_EQ(sp::counting::allocations.load(), 0);
    EXPECT_GT(trips, 12) << "agents arrived and set off again while counted";

    // The count is live: one allocation of each kind shows.
    sp::counting::enabled = true;
    int* volatile probe = new int(1);
    delete probe;
    dtFree(dtAlloc(16, DT_ALLOC_TEMP));
    sp::counting::enabled = false;
    EXPECT_EQ(sp::counting::allocations.load(), 2);
}

}  // namespace
}  // namespace sp
