// A steady crowd update makes no heap allocation: neither through operator new
// nor through Detour's allocator. Counting replaces both for this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <DetourAlloc.h>

#include "tests/engine/nav/NavTestSupport.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// Out of line, so the compiler does not pair a new expression with this free.
[[gnu::noinline]] void Release(void* p) {
    std::free(p);
}

void* DetourAllocate(size_t size, dtAllocHint) {
    return Allocate(size);
}
void DetourFree(void* p) {
    Release(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}

namespace sp {
namespace {

using testing::NavFixture;

class NavAllocationTest : public NavFixture {
protected:
    void SetUp() override { dtAllocSetCustom(DetourAllocate, DetourFree); }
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
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 400; ++frame) {
        keepWalking();
        nav.AfterUpdate(testing::kFrame);
    }
    gCounting = false;

    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(trips, 12) << "agents arrived and set off again while counted";

    // The count is live: one allocation of each kind shows.
    gCounting = true;
    int* volatile probe = new int(1);
    delete probe;
    dtFree(dtAlloc(16, DT_ALLOC_TEMP));
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 2);
}

}  // namespace
}  // namespace sp
