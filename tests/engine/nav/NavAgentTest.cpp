// Agents in the crowd: walking around obstacles and each other, arriving within
// their stopping distance, facing their walk, leaving the crowd when disabled,
// deactivated or destroyed, and rejoining where the game put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/nav/NavTestSupport.h"

namespace sp {
namespace {

using testing::AreaFloor;
using testing::Flat;
using testing::kFrame;
using testing::NavFixture;

class NavAgentTest : public NavFixture {
protected:
    // Lays area 0's floor, x from -5 to 5 and z from -15 to 15, under each test body, so starts
    // and goals must lie on it unless a refusal is wanted. If AddArea fails fatally here,
    // GoogleTest skips the body.
    void SetUp() override { AddArea(0); }
};

// Starts with no floor: the test lays its own.
class NavObstacleTest : public NavFixture {};

// Compares x and z only, so height plays no part. A point exactly on the grown edge counts as
// outside. With grow 0.5, a box from -4 to 2 in x catches centres between -4.5 and 2.5.
bool Inside(glm::vec3 p, const NavBox& b, float grow) {
    return p.x > b.min.x - grow && p.x < b.max.x + grow && p.z > b.min.z - grow && p.z < b.max.z + grow;
}

TEST_F(NavObstacleTest, WalksAroundAnObstacleNeverThroughIt) {
    // A wall across the floor, open only on the +X side (the -X gap is narrower than an agent).
    const NavBox wall{{-4, 0, -1}, {2, 1, 1}};
    // The floor runs from x = -5 to 5, so the wall leaves 1 unit on the -X side and 3 units on the
    // +X side.
    AddArea(0, {wall});
    // Starts 1.5 units above the floor, so a height near 0 can only come from the snap on joining,
    // as no frame has run yet.
    NavAgent* agent = MakeAgent({0, 1.5f, -8});
    EXPECT_NEAR(agent->transform().Position().y, 0, 0.2f) << "joining the crowd puts the object on the mesh";
    const glm::vec3 goal{0, 0, 8};
    ASSERT_TRUE(agent->SetDestination(goal));

    float walked = 0;
    // Stays hugely negative unless a frame catches the agent level with the wall, so the last
    // check fails if it never passed there.
    float widestX = -1e9f;
    glm::vec3 last = agent->transform().Position();
    bool arrived = RunUntil([&] { return !agent->hasPath(); }, 20,
                            [&] {
                                glm::vec3 p = agent->transform().Position();
                                // Half a radius of margin holds the agent's centre off the wall
                                // while allowing some cutting of the corner.
                                EXPECT_FALSE(Inside(p, wall, agent->radius * 0.5f))
                                    << "inside the wall at " << p.x << ", " << p.z;
                                walked += Flat(p, last);
                                last = p;
                                if (std::abs(p.z) < 1) widestX = std::max(widestX, p.x);
                            });

    ASSERT_TRUE(arrived);
    EXPECT_LT(Flat(agent->transform().Position(), goal), 0.15f);
    // Even with no radius, the way round the corners at (2, -1) and (2, 1) is 7.28 + 2 + 7.28 =
    // 16.56 units, so a lower figure means the wall was crossed.
    EXPECT_GT(walked, 16.5f) << "the straight line is 16 units; the way round the wall is longer";
    EXPECT_LT(walked, 17.5f) << "hugging the wall: about 16.9 units past its corner";
    EXPECT_GT(widestX, 2.0f) << "passes the wall on its open side";
}

TEST_F(NavAgentTest, TwoAgentsWalkingHeadOnPassEachOtherAndBothArrive) {
    const NavAvoidance qualities[] = {NavAvoidance::Low, NavAvoidance::Medium, NavAvoidance::High};
    for (NavAvoidance quality : qualities) {
        SCOPED_TRACE(static_cast<int>(quality));
        const glm::vec3 south{0, 0, -8}, north{0, 0, 8};
        // MakeAgent calls this before the object is activated, so each agent joins the crowd with
        // its avoidance quality already set.
        auto configure = [&](NavAgent& agent) { agent.avoidance = quality; };
        NavAgent* a = MakeAgent(south, configure);
        NavAgent* b = MakeAgent(north, configure);
        // Each agent's goal is the other's start, which puts both on the same line and forces a
        // meeting near the middle.
        ASSERT_TRUE(a->SetDestination(north));
        ASSERT_TRUE(b->SetDestination(south));

        float closest = 1e9f;
        bool arrived = RunUntil(
            [&] { return !a->hasPath() && !b->hasPath(); }, 20,
            [&] { closest = std::min(closest, Flat(a->transform().Position(), b->transform().Position())); });

        ASSERT_TRUE(arrived);
        EXPECT_LT(Flat(a->transform().Position(), north), 0.2f);
        EXPECT_LT(Flat(b->transform().Position(), south), 0.2f);
        // Centres nearer than the sum of the radii would mean overlap. Avoidance may allow a
        // little of it: two radii of 0.5 must stay 0.6 apart rather than 1.
        EXPECT_GT(closest, (a->radius + b->radius) * 0.6f) << "they step round each other, not through";
        // Both go at once, so the next quality's pair has the floor to itself.
        engine.scene().DestroyImmediate(a->gameObject());
        engine.scene().DestroyImmediate(b->gameObject());
    }
}

TEST_F(NavAgentTest, StopsWithinItsStoppingDistanceAndStays) {
    const float stoppingDistances[] = {0.0f, 1.0f, 2.5f};
    for (float stop : stoppingDistances) {
        SCOPED_TRACE(stop);
        NavAgent* agent = MakeAgent({0, 0, -10}, [&](NavAgent& a) { a.stoppingDistance = stop; });
        const glm::vec3 goal{0, 0, 10};
        ASSERT_TRUE(agent->SetDestination(goal));
        ASSERT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 20));

        glm::vec3 stoppedAt = agent->transform().Position();
        float gap = Flat(stoppedAt, goal);
        // The 0.1 floor is for a stopping distance of 0, where arrival still needs some tolerance:
        // the limit is then 0.11, and 2.51 for a distance of 2.5.
        EXPECT_LE(gap, std::max(stop, 0.1f) + 0.01f);
        // Catches walking on past the stopping distance: for 2.5 the gap must be at least 2.35.
        // For 0 the bound is negative and holds trivially.
        EXPECT_GE(gap, stop - 0.15f) << "stops as soon as it is within the distance";
        // Without a path the remaining distance reads exactly 0, even when the agent stopped 2.5
        // units short of its goal.
        EXPECT_EQ(agent->remainingDistance(), 0);
        Run(1);
        EXPECT_LT(Flat(agent->transform().Position(), stoppedAt), 0.01f) << "stays where it stopped";
        EXPECT_LT(glm::length(agent->velocity()), 0.01f);
        engine.scene().DestroyImmediate(agent->gameObject());
    }
}

TEST_F(NavAgentTest, RemainingDistanceFollowsThePathAndNeverExceedsItsStart) {
    NavAgent* agent = MakeAgent({0, 0, -10});
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    EXPECT_NEAR(agent->remainingDistance(), 20, 0.2f);
    Run(1);
    // 3.5 units/s, less the time spent accelerating.
    EXPECT_LT(agent->remainingDistance(), 20 - 2.5f);
    // The floor has no obstacles, so the path is one straight line and its remaining length must
    // match the flat distance to the goal.
    EXPECT_NEAR(agent->remainingDistance(), Flat(agent->transform().Position(), {0, 0, 10}), 0.05f);
}

TEST_F(NavAgentTest, FacesWhereItWalksTurningNoFasterThanItsAngularSpeed) {
    const float angularSpeeds[] = {90.0f, 360.0f};
    for (float turnRate : angularSpeeds) {
        SCOPED_TRACE(turnRate);
        // Starts facing +Z and walks to -Z: a half turn.
        NavAgent* agent = MakeAgent({0, 0, 8}, [&](NavAgent& a) { a.angularSpeed = turnRate; });
        ASSERT_TRUE(agent->SetDestination({0, 0, -10}));
        Transform& t = agent->transform();
        // Matches the starting direction: facing +Z gives atan2(0, 1) = 0, so the first step
        // measured is a real turn.
        float previousYaw = 0;
        float largestStep = 0;
        // The condition never holds, so this runs the full 3 seconds. At 90 degrees per second the
        // half turn takes 2 of them, leaving time to walk straight before the last checks.
        RunUntil([] { return false; }, 3,
                 [&] {
                     glm::vec3 f = t.Forward();
                     float yaw = glm::degrees(std::atan2(f.x, f.z));
                     // Folds the difference into -180 to 180, so crossing the seam from 179 to
                     // -179 degrees counts as 2 degrees and not 358.
                     float step = std::abs(std::remainder(yaw - previousYaw, 360.0f));
                     largestStep = std::max(largestStep, step);
                     previousYaw = yaw;
                     EXPECT_NEAR(t.Up().y, 1, 1e-4f) << "yaw only";
                 });
        EXPECT_LE(largestStep, turnRate * kFrame + 0.01f);
        glm::vec3 v = agent->velocity();
        // Must stay fatal and come before the normalize below, which has no direction to give for
        // a zero velocity.
        ASSERT_GT(glm::length(v), 1);
        EXPECT_GT(glm::dot(t.Forward(), glm::normalize(v)), 0.99f) << "faces its walk once turned";
        engine.scene().DestroyImmediate(agent->gameObject());
    }
}

TEST_F(NavAgentTest, TuningChangedWhileWalkingTakesEffect) {
    NavAgent* agent = MakeAgent({0, 0, -12}, [](NavAgent& a) {
        a.speed = 2;
        a.baseOffset = 0.5f;
    });
    ASSERT_TRUE(agent->SetDestination({0, 0, 12}));
    Run(1);
    EXPECT_NEAR(glm::length(agent->velocity()), 2, 0.05f);
    EXPECT_NEAR(agent->transform().Position().y, 0.5f, 0.2f) << "the object rides baseOffset above the mesh";
    // A plain field write with no call to announce it, so a live agent has to pick up the new
    // value by itself. At most about 7 of the 24 units are walked by the end, so both speeds are
    // read mid-walk.
    agent->speed = 5;  // an upgrade bought mid-walk
    Run(1);
    EXPECT_NEAR(glm::length(agent->velocity()), 5, 0.05f);
}

TEST_F(NavAgentTest, DisabledAgentStopsWhereItStandsAndRejoinsWhereTheGameMovedIt) {
    NavAgent* agent = MakeAgent({0, 0, -10});
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    Run(1);
    agent->SetEnabled(false);
    const glm::vec3 stoppedAt = agent->transform().Position();
    // No frame runs between disabling and these checks: the agent leaves the crowd and drops its
    // path within the SetEnabled call.
    EXPECT_EQ(nav.AgentCount(), 0);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->SetDestination({0, 0, 10})) << "a disabled agent takes no destination";
    Run(1);
    // Compared exactly, since nothing may write the position while the agent is off.
    EXPECT_EQ(agent->transform().Position(), stoppedAt);
    EXPECT_EQ(agent->velocity(), glm::vec3(0));

    // The game tweens the object somewhere (in the air) while its agent is off.
    agent->transform().SetPosition({3, 1.2f, 5});
    Run(0.5f);
    EXPECT_EQ(agent->transform().Position(), glm::vec3(3, 1.2f, 5));
    // Rejoining also happens within the call. It starts from the object's present position, not
    // from where the agent left the crowd.
    agent->SetEnabled(true);
    EXPECT_EQ(nav.AgentCount(), 1);
    glm::vec3 p = agent->transform().Position();
    EXPECT_NEAR(p.x, 3, 0.01f);
    EXPECT_NEAR(p.z, 5, 0.01f);
    EXPECT_NEAR(p.y, 0, 0.2f) << "snapped onto the mesh";
    ASSERT_TRUE(agent->SetDestination({-3, 0, -5}));
    EXPECT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 10));
    EXPECT_LT(Flat(agent->transform().Position(), {-3, 0, -5}), 0.15f);
}

TEST_F(NavAgentTest, DeactivatedOrDestroyedObjectsLeaveTheCrowd) {
    NavAgent* hidden = MakeAgent({-2, 0, 0});
    NavAgent* doomed = MakeAgent({2, 0, 0});
    SceneObject* parent = engine.scene().CreateObject("parent");
    NavAgent* child = MakeAgent({0, 0, 5});
    // Parented once live, so the child later leaves the crowd through its parent's deactivation
    // and not its own.
    child->transform().SetParent(&parent->transform);
    EXPECT_EQ(nav.AgentCount(), 3);
    for (NavAgent* a : {hidden, doomed, child}) ASSERT_TRUE(a->SetDestination({0, 0, -10}));
    Run(0.5f);

    hidden->gameObject()->SetActive(false);
    parent->SetActive(false);
    // Both deactivations count at once, without a frame, which leaves only the doomed agent.
    EXPECT_EQ(nav.AgentCount(), 1);
    // Destroy is given frames to take effect before the count is read again. The doomed pointer
    // must not be used after this.
    engine.scene().Destroy(doomed->gameObject());
    Run(0.5f);
    EXPECT_EQ(nav.AgentCount(), 0);

    // Back in the crowd where it was hidden, without its old destination.
    glm::vec3 hiddenAt = hidden->transform().Position();
    hidden->gameObject()->SetActive(true);
    EXPECT_EQ(nav.AgentCount(), 1);
    EXPECT_FALSE(hidden->hasPath());
    Run(0.5f);
    EXPECT_LT(Flat(hidden->transform().Position(), hiddenAt), 0.01f);
}

TEST_F(NavAgentTest, StoppedAgentHoldsItsPathUntilResumed) {
    NavAgent* agent = MakeAgent({0, 0, -10});
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    Run(0.5f);
    agent->SetStopped(true);
    glm::vec3 heldAt = agent->transform().Position();
    Run(1);
    EXPECT_LT(Flat(agent->transform().Position(), heldAt), 0.01f);
    // Stopping differs from disabling: the path survives, so resuming needs no new SetDestination.
    EXPECT_TRUE(agent->hasPath());
    agent->SetStopped(false);
    EXPECT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 10));
    EXPECT_LT(Flat(agent->transform().Position(), {0, 0, 10}), 0.15f);
}

TEST_F(NavAgentTest, MovingTheObjectByHandWarpsTheAgentAndKeepsItsDestination) {
    NavAgent* agent = MakeAgent({0, 0, -10});
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    Run(0.5f);
    agent->transform().SetPosition({3, 0, 6});
    // One frame lets the crowd notice the moved transform. The 0.2 tolerance below leaves room for
    // the step walked in that same frame.
    engine.Frame(kFrame);
    EXPECT_LT(Flat(agent->transform().Position(), {3, 0, 6}), 0.2f) << "carries on from where it was put";
    // From (3, 6) the goal is 5 units away. From the old spot it would be over 18, too far for 5
    // seconds at 3.5 units per second, so arriving in time proves the warp.
    EXPECT_TRUE(RunUntil([&] { return !agent->hasPath(); }, 5));
    EXPECT_LT(Flat(agent->transform().Position(), {0, 0, 10}), 0.15f);

    // Warp refuses a point far from any mesh and leaves the agent where it is.
    glm::vec3 before = agent->transform().Position();
    EXPECT_FALSE(agent->Warp({0, 0, 100}));
    EXPECT_EQ(agent->transform().Position(), before);
    EXPECT_TRUE(agent->Warp({-3, 0, 0}));
    EXPECT_LT(Flat(agent->transform().Position(), {-3, 0, 0}), 0.01f);
}

TEST_F(NavAgentTest, DestinationFarFromTheMeshIsRefused) {
    NavAgent* agent = MakeAgent({0, 0, 0});
    // This point lies 25 units past the floor's end at z = 15, and the next one 15 units past its
    // side at x = 5.
    EXPECT_FALSE(agent->SetDestination({0, 0, 40}));
    EXPECT_FALSE(agent->SetDestination({20, 0, 0}));
    EXPECT_FALSE(agent->hasPath());
    // Near the mesh is close enough: the nearest mesh point becomes the destination.
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    // The destination reads back as the mesh point chosen, not the point asked for, so 6 comes
    // back as less than 5.
    EXPECT_LT(agent->destination().x, 5);
}

}  // namespace
}  // namespace sp
