// Tiles of the mesh, one per area: neighbours join across their border whatever
// the order they come in, a removed tile splits the walk, and agents cope with
// tiles appearing and disappearing around and under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/engine/nav/NavTestSupport.h"

namespace sp {
namespace {

using testing::AreaFloor;
using testing::Flat;
using testing::NavFixture;

// Adds up the legs between neighbouring corners. An empty list or a single corner gives 0, because
// the loop starts at the second corner.
float Length(const std::vector<glm::vec3>& corners) {
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

class NavTileTest : public NavFixture {};

TEST_F(NavTileTest, NeighboursJoinAcrossTheBorderWhateverOrderTheyComeIn) {
    // Covers growing in either direction, a middle tile that comes last and must join both sides,
    // and a middle tile that comes first.
    const std::vector<int> orders[] = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // A fresh engine for each order, so no tile or join from the previous order can carry
        // over. The fixture's own system stays empty here.
        Engine local;
        NavigationSystem& system = local.AddSystem<NavigationSystem>(local, testing::TestNav());
        for (int area : order) {
            NavBox floor = AreaFloor(area);
            ASSERT_TRUE(system.AddTile(area, {&floor, 1}));
        }
        EXPECT_EQ(system.mesh().TileCount(), 3);
        std::vector<glm::vec3> corners;
        ASSERT_TRUE(system.CalculatePath({0, 0, -10}, {0, 0, 70}, corners))
            << "a complete walk over both borders";
        // From z = -10 to z = 70 is 80 units in a straight line, so any sidestep at a border shows
        // up as extra length.
        EXPECT_NEAR(Length(corners), 80, 0.5f) << "straight, with no detour at the borders";
    }
}

TEST_F(NavTileTest, RemovingAMiddleTileSplitsTheWalkUntilItIsBack) {
    for (int area : {0, 1, 2}) AddArea(area);
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav.CalculatePath({0, 0, 0}, {0, 0, 60}, corners));

    ASSERT_TRUE(nav.RemoveTile(1));
    // Removing an area that has no tile is reported as false.
    EXPECT_FALSE(nav.RemoveTile(1));
    EXPECT_FALSE(nav.mesh().HasTile(1));
    // False here means incomplete, not empty: the corners still hold the walk as far as it gets,
    // which is what the next checks read. Area 0 ends at z = 15.
    EXPECT_FALSE(nav.CalculatePath({0, 0, 0}, {0, 0, 60}, corners));
    ASSERT_FALSE(corners.empty());
    EXPECT_LT(corners.back().z, 15.0f) << "the partial walk ends at the gap";

    AddArea(1);
    EXPECT_TRUE(nav.CalculatePath({0, 0, 0}, {0, 0, 60}, corners));
    // The same vector is passed again with the partial walk still in it, so a length of 60 also
    // shows that the old corners are replaced, not added to.
    EXPECT_NEAR(Length(corners), 60, 0.5f);
}

TEST_F(NavTileTest, FloorsWithNoRoomToStandBuildNoTile) {
    const NavBox floor = AreaFloor(0);
    // Reaches 1 unit past the floor on every side, so no walkable rim is left around it.
    const NavBox coversAll{{-6, 0, -16}, {6, 1, 16}};
    const NavBox sliver{{-0.4f, -0.5f, -15}, {0.4f, 0, 15}};  // narrower than an agent
    struct Case {
        const char* name;
        std::vector<NavBox> floors, obstacles;
    };
    const Case cases[] = {
        {"no floor", {}, {}},
        {"floor under an obstacle", {floor}, {coversAll}},
        {"floor narrower than an agent", {sliver}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same area of the same system, so a refused build must also leave
        // nothing behind for the next case.
        EXPECT_FALSE(nav.AddTile(0, c.floors, c.obstacles));
        EXPECT_FALSE(nav.mesh().HasTile(0));
        EXPECT_EQ(nav.mesh().TileCount(), 0);
    }
}

TEST_F(NavTileTest, ObstaclesAreCutOutWithAnAgentRadiusToSpare) {
    const NavBox block{{-1, 0, -1}, {1, 1, 1}};
    AddArea(0, {block});
    const NavMeshSettings& mesh = nav.settings().mesh;
    // Recast straightens the cut's outline by up to 1.3 voxels.
    const float leastGap = mesh.agentRadius - 1.3f * mesh.cellSize;
    const float mostGap = mesh.agentRadius + 2 * mesh.cellSize;
    // Three probes lie inside the block and the last just off its corner, close enough that it too
    // must be pushed away.
    const glm::vec3 probes[] = {{0, 0, 0}, {0.9f, 0, 0.2f}, {-0.5f, 0, -0.9f}, {1.2f, 0, 1.2f}};
    for (glm::vec3 probe : probes) {
        SCOPED_TRACE(::testing::Message() << "from " << probe.x << ", " << probe.z);
        glm::vec3 onMesh;
        ASSERT_TRUE(nav.SamplePosition(probe, onMesh));
        // Distance from the block's outline along each axis, 0 while within its extent. A mesh
        // point at (1.3, 0.5) gives 0.3 and 0, so a gap of 0.3; off a corner both axes count.
        float dx = std::max(std::abs(onMesh.x) - 1, 0.0f), dz = std::max(std::abs(onMesh.z) - 1, 0.0f);
        float gap = std::sqrt(dx * dx + dz * dz);
        EXPECT_GE(gap, leastGap);
        EXPECT_LE(gap, mostGap) << "the cut is no wider than it needs";
    }
    glm::vec3 ignored;
    EXPECT_FALSE(nav.SamplePosition({0, 0, 30}, ignored)) << "nothing near where no tile is";
}

TEST_F(NavTileTest, AddingAnAreaAgainReplacesItsGeometry) {
    AddArea(0);
    glm::vec3 onMesh;
    ASSERT_TRUE(nav.SamplePosition({0, 0, 0}, onMesh));
    // On a bare floor the origin is its own nearest mesh point, which makes the shift after the
    // rebuild meaningful.
    EXPECT_LT(Flat(onMesh, {0, 0, 0}), 0.01f);

    AddArea(0, {NavBox{{-1, 0, -1}, {1, 1, 1}}});
    EXPECT_EQ(nav.mesh().TileCount(), 1);
    ASSERT_TRUE(nav.SamplePosition({0, 0, 0}, onMesh));
    // The block reaches 1 unit from the origin on each side, so a mesh point outside it is more
    // than 1 unit away.
    EXPECT_GT(Flat(onMesh, {0, 0, 0}), 1) << "the new obstacle is cut out";
}

TEST_F(NavTileTest, SixtyFourAreasInARowMakeOneWalk) {
    for (int area = 0; area < 64; ++area) AddArea(area);
    EXPECT_EQ(nav.mesh().TileCount(), 64);
    for (int area = 0; area < 64; ++area) EXPECT_GT(nav.mesh().PolygonCount(area), 0);
    std::vector<glm::vec3> corners;
    EXPECT_TRUE(nav.CalculatePath({0, 0, 0}, {0, 0, 63 * 30.0f}, corners));
    // Area 63 spans z = 1875 to 1905, so 1904.9 is just inside its far end. The next check is just
    // before area 0 begins at -15, where there is no area and the answer is -1.
    EXPECT_EQ(nav.mesh().AreaAt(63 * 30.0f + 14.9f), 63);
    EXPECT_EQ(nav.mesh().AreaAt(-15.1f), -1);
}

TEST_F(NavTileTest, AreaAddedLaterBecomesReachableAcrossItsBorder) {
    AddArea(0);
    NavAgent* agent = MakeAgent({0, 0, -10});
    const glm::vec3 inNextArea{2, 0, 40};
    EXPECT_FALSE(agent->SetDestination(inNextArea)) << "no mesh there yet";

    // The new area comes while the agent walks: its own tile is rebuilt under it.
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    Run(1);
    AddArea(1);
    EXPECT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 10));
    // The walk begun before the rebuild must still end at its own goal, with no second
    // SetDestination.
    EXPECT_LT(Flat(agent->transform().Position(), {0, 0, 10}), 0.15f);

    ASSERT_TRUE(agent->SetDestination(inNextArea));
    // Records the greatest z reached, to be compared with the border between the areas at z = 15.
    float furthest = agent->transform().Position().z;
    EXPECT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 15,
                         [&] { furthest = std::max(furthest, agent->transform().Position().z); }));
    EXPECT_FALSE(agent->pathPartial());
    EXPECT_LT(Flat(agent->transform().Position(), inNextArea), 0.15f);
    EXPECT_GT(furthest, 15) << "crossed into area 1";
}

TEST_F(NavTileTest, RemovingATileUnderAgentsStrandsThemWhereTheyStand) {
    AddArea(0);
    AddArea(1);
    // One agent for each way a removal can matter: standing on the tile, walking towards it, and
    // walking entirely outside it.
    NavAgent* resident = MakeAgent({0, 0, 35});
    NavAgent* traveller = MakeAgent({0, 0, -10});
    NavAgent* local = MakeAgent({-3, 0, -5});
    ASSERT_TRUE(traveller->SetDestination({0, 0, 40}));
    ASSERT_TRUE(local->SetDestination({-3, 0, 5}));
    Run(1);

    ASSERT_TRUE(nav.RemoveTile(1));
    const glm::vec3 residentAt = resident->transform().Position();
    // Read before any frame runs, so the agent is off the mesh as soon as RemoveTile returns, and
    // the crowd count drops from 3 to 2.
    EXPECT_FALSE(resident->isOnNavMesh());
    EXPECT_EQ(nav.AgentCount(), 2);
    Run(2);
    EXPECT_EQ(resident->transform().Position(), residentAt) << "stranded agents stay put";
    // The goal is on area 0, which still has its mesh, so the refusal comes from where the agent
    // stands and not from the goal.
    EXPECT_FALSE(resident->SetDestination({0, 0, 0}));

    // The traveller's destination went with the tile: it stops in area 0.
    EXPECT_FALSE(traveller->hasPath());
    EXPECT_LT(glm::length(traveller->velocity()), 0.01f);
    EXPECT_LT(traveller->transform().Position().z, 15);
    // Walks inside area 0 carry on.
    EXPECT_TRUE(RunUntil([&] { return !local->hasPath(); }, 10));
    EXPECT_LT(Flat(local->transform().Position(), {-3, 0, 5}), 0.15f);

    // The tile comes back and the stranded agent walks again.
    AddArea(1);
    // Adding the tile is enough to bring the stranded agent back: no frame has run and nothing was
    // called on the agent itself.
    EXPECT_TRUE(resident->isOnNavMesh());
    ASSERT_TRUE(resident->SetDestination({0, 0, 0}));
    EXPECT_TRUE(RunUntil([&] { return !resident->hasPath(); }, 15));
    EXPECT_LT(Flat(resident->transform().Position(), {0, 0, 0}), 0.15f);
}

}  // namespace
}  // namespace sp
