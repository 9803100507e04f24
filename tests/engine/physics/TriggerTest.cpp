// Trigger callbacks: exactly one enter, a stay per step inside, exactly one exit, for every shape
// and body kind; pairs that end silently; layers; and callbacks that tear things down mid-delivery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sp::testing {
namespace {

// The mover crosses the zone along X: after frame k it stands at X(k). Its half width plus the
// zone's is 1.25, so it overlaps from frame 10 (x = -1.05) to 17 (x = 1.05) and is out at 18.
float X(int k) {
    // The nearest positions to the 1.25 limit leave room for rounding: frame 9 stands at -1.35,
    // 0.1 outside, and frame 10 at -1.05, 0.2 inside. A change to the start, the stride or the
    // shape widths moves the frame constants below with it.
    return -4.05f + 0.3f * static_cast<float>(k);
}
constexpr int kEnterFrame = 10;
constexpr int kExitFrame = 18;
// Six more steps follow the exit at 18, so a repeated exit or a late stay would show up in the
// log.
constexpr int kLastFrame = 24;

// One row of the pass test. The rows are built by position, so the field order here is the order
// of the values in the list at the end of the suite.
struct PassCase {
    const char* name;
    ShapeKind mover;
    Body moverBody;
    bool moverTrigger;
    ShapeKind zone;
    Body zoneBody;
    bool zoneTrigger;
};

// GoogleTest finds this by argument lookup and prints the case name in failures; without it a row
// would be dumped as raw bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerPassTest : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {
protected:
    // Half width along X: 0.5 for every mover, 0.75 for every zone.
    Collider* MakeShape(const std::string& name, ShapeKind kind, float halfWidth, glm::vec3 at, Body body,
                        bool trigger) {
        // Halfwidth becomes a radius for the sphere and capsule but half of the full edge for the
        // box: 0.75 gives a box 1.5 wide. The capsule is 4 half widths tall, so its extent along X
        // is still its radius and all three shapes share the same enter and exit frames.
        switch (kind) {
            case ShapeKind::Sphere:
                return Sphere(name, at, halfWidth, body, trigger);
            case ShapeKind::Box:
                return Box(name, at, glm::vec3(2 * halfWidth), body, trigger);
            case ShapeKind::Capsule:
                return Capsule(name, at, halfWidth, 4 * halfWidth, body, trigger);
        }
        // Reached only if the kind is none of the three values above; the switch has no default.
        return nullptr;
    }
};

// Drives the mover through the zone for frames 0 to 24, then compares the whole log with one built
// from the frame constants. Comparing everything at once catches missing, doubled and misordered
// events alike.
TEST_P(TriggerPassTest, EntersOnceStaysEachStepInsideAndExitsOnce) {
    const PassCase& p = GetParam();
    MakeShape("zone", p.zone, 0.75f, {0, 0, 0}, p.zoneBody, p.zoneTrigger);
    bool dynamic = p.moverBody == Body::Dynamic;
    // A dynamic mover coasts at 15 units/s: 0.3 per step, the same track as the others.
    Collider* mover =
        MakeShape("mover", p.mover, 0.5f, {dynamic ? X(-1) : X(0), 0, 0}, p.moverBody, p.moverTrigger);
    // Gravity would pull the mover off the X axis and change when it overlaps. The start at X(-1)
    // = -4.35 makes up for the step moving the body itself: after step 0 it stands at X(0) =
    // -4.05.
    if (dynamic) {
        BodyOf(mover)->useGravity = false;
        BodyOf(mover)->SetVelocity({15, 0, 0});
    }

    for (int k = 0; k <= kLastFrame; ++k) {
        // The position is set before the step, so step k tests the overlap at X(k). A dynamic
        // mover must not be placed by hand, as its velocity carries it.
        if (!dynamic) mover->transform().SetPosition({X(k), 0, 0});
        Step();
    }
    // Checks that the coasting body really kept to the shared track, ending at 3.15; otherwise the
    // frame numbers expected below would mean nothing for it.
    if (dynamic) {
        EXPECT_NEAR(mover->transform().Position().x, X(kLastFrame), 1e-3f);
    }

    // The zone joined the world first, so its side hears each event first.
    Log expected;
    // Log entries read "step:listener.event:other", so one event on a pair makes two lines, one
    // from either side.
    auto both = [&](int k, const char* what) {
        expected.push_back(std::to_string(k) + ":zone." + what + ":mover");
        expected.push_back(std::to_string(k) + ":mover." + what + ":zone");
    };
    both(kEnterFrame, "enter");
    // Stays run from 11 to 17: the frame of the enter and the frame of the exit have no stay of
    // their own.
    for (int k = kEnterFrame + 1; k < kExitFrame; ++k) both(k, "stay");
    both(kExitFrame, "exit");
    EXPECT_EQ(log, expected);
}

// Each row has a trigger on at least one side, and one row has it on both, which must still give a
// single set of events for the pair. The case name becomes part of the test name, so it may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerPassTest,
    ::testing::Values(PassCase{"KinematicSphereThroughStaticBox", ShapeKind::Sphere, Body::Kinematic, false,
                               ShapeKind::Box, Body::None, true},
                      PassCase{"MovedStaticBoxThroughStaticSphere", ShapeKind::Box, Body::None, false,
                               ShapeKind::Sphere, Body::None, true},
                      PassCase{"KinematicCapsuleThroughStaticCapsule", ShapeKind::Capsule, Body::Kinematic,
                               false, ShapeKind::Capsule, Body::None, true},
                      PassCase{"TriggerThroughTrigger", ShapeKind::Sphere, Body::None, true, ShapeKind::Box,
                               Body::None, true},
                      PassCase{"StaticCapsuleThroughKinematicTrigger", ShapeKind::Capsule, Body::None, false,
                               ShapeKind::Sphere, Body::Kinematic, true},
                      PassCase{"KinematicTriggerThroughStaticSolid", ShapeKind::Box, Body::Kinematic, true,
                               ShapeKind::Capsule, Body::None, false},
                      PassCase{"DynamicSphereThroughStaticBox", ShapeKind::Sphere, Body::Dynamic, false,
                               ShapeKind::Box, Body::None, true},
                      PassCase{"DynamicBoxThroughStaticCapsule", ShapeKind::Box, Body::Dynamic, false,
                               ShapeKind::Capsule, Body::None, true}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TeleportedFarAwayExitsAtTheNextStepAndBackEntersAgain) {
    Box("zone", {0, 0, 0}, glm::vec3(2), Body::None, true);
    Collider* ball = Sphere("ball", {0, 0, 0}, 0.5f, Body::Kinematic);
    // Steps are counted from 0, so these are steps 0 to 2 and the teleport is seen by step 3.
    Steps(3);
    Take();
    ball->transform().SetPosition({500, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"3:zone.exit:ball", "3:ball.exit:zone"}));
    // Steps 4 and 5 pass with the pair apart and must add nothing, which puts the return at step
    // 6.
    Steps(2);
    EXPECT_TRUE(Take().empty());
    ball->transform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"6:zone.enter:ball", "6:ball.enter:zone"}));
}

// Neither object has a rigidbody and only the parent is moved, so the enter shows that the step
// reads the child's world position.
TEST_F(PhysicsTest, ColliderOnAChildFollowsItsMovingParent) {
    Box("zone", {0, 0, 0}, glm::vec3(2), Body::None, true);
    SceneObject* carrier = scene.CreateObject("carrier");
    carrier->transform.SetPosition({10, 0, 0});
    SceneObject* child = scene.CreateObject("child", &carrier->transform);
    child->transform.SetLocalPosition({0, 1, 0});
    child->AddComponent<SphereCollider>()->radius = 0.25f;
    // The child is built by hand instead of through the shape helpers, so it needs its own log
    // component to report its side of the pair.
    child->AddComponent<ContactLog>(log, step);
    Steps(2);
    EXPECT_TRUE(Take().empty());
    // The child ends at y = -0.5 + 1 = 0.5, inside the zone, which reaches 1 from the origin.
    carrier->transform.SetPosition({0, -0.5f, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"2:zone.enter:child", "2:child.enter:zone"}));
}

TEST_F(PhysicsTest, CollidersOfOneObjectNeverMeetEachOther) {
    // The player's own body and pickup trigger overlap all the time; only the ball is news.
    Collider* body = Capsule("player", {0, 0, 0}, 0.4f, 1.8f, Body::Kinematic);
    auto* reach = body->gameObject()->AddComponent<SphereCollider>();
    reach->radius = 1.5f;
    reach->isTrigger = true;
    Steps(3);
    EXPECT_TRUE(Take().empty());
    // The ball spans x = 1.0 to 1.4: inside the reach of 1.5 but clear of the capsule's 0.4, so
    // only the trigger can report it.
    Sphere("ball", {1.2f, 0, 0}, 0.2f, Body::Kinematic);
    Step();
    EXPECT_EQ(Take(), (Log{"3:player.enter:ball", "3:ball.enter:player"}));
    EXPECT_EQ(body->attachedRigidbody(), BodyOf(body)) << "the solid collider carries the body";
    // A second collider on the same object does not share the body, so code that starts from a
    // trigger's collider must be ready for null here.
    EXPECT_EQ(reach->attachedRigidbody(), nullptr);
}

// Ways of leaving a zone without moving out of it, and how to come back (if there is one).
struct LeaveCase {
    const char* name;
    // Receives the scene as well, since destroying goes through it, while switching off works on
    // the object or collider alone.
    std::function<void(Scene&, Collider& zone, Collider& mover)> leave;
    // Empty where the object is destroyed: there is nothing to bring back, and the test must not
    // touch the freed collider again.
    std::function<void(Collider& zone, Collider& mover)> comeBack;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerLeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerLeaveTest, PairEndsSilentlyAndAReturnIsAFreshEnter) {
    const LeaveCase& p = GetParam();
    Collider* zone = Box("zone", {0, 0, 0}, glm::vec3(2), Body::None, true);
    Collider* mover = Sphere("mover", {0.3f, 0, 0}, 0.5f, Body::Kinematic);
    Steps(3);
    ASSERT_EQ(Take(), (Log{"0:zone.enter:mover", "0:mover.enter:zone", "1:zone.stay:mover",
                           "1:mover.stay:zone", "2:zone.stay:mover", "2:mover.stay:zone"}));

    // From here on zone or mover may be dangling, depending on the case; only comeBack, given
    // where both survive, uses them again.
    p.leave(scene, *zone, *mover);
    Steps(3);
    Log after = Take();
    for (const std::string& entry : after) EXPECT_EQ(entry.find("exit"), std::string::npos) << entry;
    // A deferred destroy still lives through the frame it was asked in; then all is quiet.
    for (const std::string& entry : after)
        EXPECT_EQ(entry.rfind("3:", 0), 0u) << "only frame 3 may speak: " << entry;

    // The empty function tests false, which ends the destroy cases here.
    if (!p.comeBack) return;
    p.comeBack(*zone, *mover);
    Steps(2);
    // Which side hears first follows the order the colliders (re)joined the world.
    Log back = Take();
    // Sorting makes the check independent of which side speaks first. Plain text order also keeps
    // the steps in order, since 6 and 7 are single digits.
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back,
              (Log{"6:mover.enter:zone", "6:zone.enter:mover", "7:mover.stay:zone", "7:zone.stay:mover"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerLeaveTest,
    ::testing::Values(
        LeaveCase{"MoverDeactivated",
                  [](Scene&, Collider&, Collider& m) { m.gameObject()->SetActive(false); },
                  [](Collider&, Collider& m) { m.gameObject()->SetActive(true); }},
        LeaveCase{"MoverColliderDisabled", [](Scene&, Collider&, Collider& m) { m.SetEnabled(false); },
                  [](Collider&, Collider& m) { m.SetEnabled(true); }},
        LeaveCase{"ZoneDeactivated", [](Scene&, Collider& z, Collider&) { z.gameObject()->SetActive(false); },
                  [](Collider& z, Collider&) { z.gameObject()->SetActive(true); }},
        LeaveCase{"ZoneColliderDisabled", [](Scene&, Collider& z, Collider&) { z.SetEnabled(false); },
                  [](Collider& z, Collider&) { z.SetEnabled(true); }},
        LeaveCase{"MoverDestroyed", [](Scene& s, Collider&, Collider& m) { s.Destroy(m.gameObject()); },
                  nullptr},
        LeaveCase{"MoverDestroyedImmediately",
                  [](Scene& s, Collider&, Collider& m) { s.DestroyImmediate(m.gameObject()); }, nullptr},
        LeaveCase{"ZoneDestroyed", [](Scene& s, Collider& z, Collider&) { s.Destroy(z.gameObject()); },
                  nullptr}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// The pair has to end at the moment of deactivation. If a step merely compared overlaps with the
// step before, it would find both unchanged and report a stay.
TEST_F(PhysicsTest, SwitchedOffAndOnBetweenTwoStepsIsAFreshEnterWithoutExit) {
    Box("zone", {0, 0, 0}, glm::vec3(2), Body::None, true);
    Collider* mover = Sphere("mover", {0, 0, 0}, 0.5f, Body::Kinematic);
    Steps(2);
    Take();
    mover->gameObject()->SetActive(false);
    mover->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"2:zone.enter:mover", "2:mover.enter:zone"}));
}

TEST_F(PhysicsTest, CallbacksThatDeactivateOrDestroyDuringDeliveryAreSafe) {
    Collider* zone = Box("zone", {0, 0, 0}, glm::vec3(4), Body::None, true);
    Collider* first = Sphere("first", {10, 0, 0}, 0.3f, Body::Kinematic);
    Collider* second = Sphere("second", {10, 0, 0}, 0.3f, Body::Kinematic);
    Collider* third = Sphere("third", {10, 0, 0}, 0.3f, Body::Kinematic);
    Collider* fourth = Sphere("fourth", {10, 0, 0}, 0.3f, Body::Kinematic);
    // Fetched up front, because the callback frees the object while the step is still delivering
    // events.
    SceneObject* thirdObject = third->gameObject();
    // Runs inside the zone's own enter callback, before the other side of the same pair is told,
    // so every change made here can still cancel a delivery that is due.
    LogOf(zone)->onEnter = [&](Collider& other) {
        if (&other == first) other.gameObject()->SetActive(false);
        if (&other == second) scene.DestroyImmediate(thirdObject);
        if (&other == fourth) other.SetEnabled(false);  // its scripts stay live, its pair is over
    };
    Step();
    Take();
    // All four arrive in the same step; the zone's side of each pair hears first.
    for (Collider* c : {first, second, third, fourth}) c->transform().SetPosition({0, 0, 0});
    Step();
    // Second does hear its enter, as the callback for it harms only third. The four balls also
    // overlap one another, but none is a trigger and all are kinematic, so those pairs log
    // nothing.
    EXPECT_EQ(Take(), (Log{"1:zone.enter:first", "1:zone.enter:second", "1:second.enter:zone",
                           "1:zone.enter:fourth"}))
        << "first went dormant, third was freed and fourth lost its collider before their turn";
    // Only second still has a live pair. First and fourth get no exit, just as in the silent
    // endings above.
    Steps(2);
    EXPECT_EQ(Take(),
              (Log{"2:zone.stay:second", "2:second.stay:zone", "3:zone.stay:second", "3:second.stay:zone"}));
    EXPECT_FALSE(first->gameObject()->activeSelf());
}

TEST_F(PhysicsTest, LayerMatrixKeepsBallsAwayFromThePlayerAndLayerChangesTakeEffectNextStep) {
    int player = scene.Layer("Player");
    int ball = scene.Layer("Ball");
    // Set as (ball, player) and read back as (player, ball), so the check below covers the order
    // of the arguments too.
    physics.SetLayersCollide(ball, player, false);
    EXPECT_FALSE(physics.LayersCollide(player, ball)) << "the matrix is symmetric";
    EXPECT_TRUE(physics.LayersCollide(ball, ball));

    Collider* reach = Sphere("reach", {0, 0, 0}, 1.5f, Body::Kinematic, true);
    reach->gameObject()->layer = player;
    Collider* taken = Sphere("taken", {0.5f, 0, 0}, 0.2f, Body::Kinematic);
    taken->gameObject()->SetLayer("Ball");
    // Stays on the default layer throughout and serves as the control: its pair must go on
    // undisturbed while taken changes layers.
    Sphere("loose", {-0.5f, 0, 0}, 0.2f, Body::Kinematic);
    Step();
    EXPECT_EQ(Take(), (Log{"0:reach.enter:loose", "0:loose.enter:reach"}));

    taken->gameObject()->SetLayer("Default");
    Step();
    EXPECT_EQ(Take(),
              (Log{"1:reach.enter:taken", "1:taken.enter:reach", "1:reach.stay:loose", "1:loose.stay:reach"}))
        << "exits go first, then enters, then stays";
    // Unlike a disabled collider, a pair parted by its layers does get an exit on both sides,
    // because both colliders are still live.
    taken->gameObject()->SetLayer("Ball");
    Step();
    EXPECT_EQ(Take(),
              (Log{"2:reach.exit:taken", "2:taken.exit:reach", "2:reach.stay:loose", "2:loose.stay:reach"}));
    // Changing the matrix works like changing a layer: the overlap is already there, so the next
    // step reports an enter without any movement.
    physics.SetLayersCollide(ball, player, true);
    Step();
    EXPECT_EQ(Take(), (Log{"3:reach.enter:taken", "3:taken.enter:reach", "3:reach.stay:loose",
                           "3:loose.stay:reach"}));
}

TEST_F(PhysicsTest, LayerMatrixAlsoLetsSolidsPassThrough) {
    int ground = scene.Layer("Ground");
    int ball = scene.Layer("Ball");
    physics.SetLayersCollide(ball, ground, false);
    Box("ground", {0, 0, 0}, {20, 1, 20})->gameObject()->layer = ground;
    Collider* ghost = Sphere("ghost", {-2, 2, 0}, 0.25f, Body::Dynamic);
    ghost->gameObject()->layer = ball;
    Collider* solid = Sphere("solid", {2, 2, 0}, 0.25f, Body::Dynamic);
    // At 0.02 s per step this is 1.2 seconds, time enough to fall and come to rest.
    Steps(60);
    // The slab's underside is at -0.5, so a centre below -1 has gone right through it. The solid
    // ball rests at 0.5 + 0.25 = 0.75, the slab's top plus its radius.
    EXPECT_LT(ghost->transform().Position().y, -1.0f);
    EXPECT_NEAR(solid->transform().Position().y, 0.75f, 0.03f);
    EXPECT_TRUE(LogOf(ghost)->hits.empty());
    // One hit in all: lying on the ground must not count as hitting it again.
    EXPECT_EQ(LogOf(solid)->hits.size(), 1u);
}

}  // namespace
}  // namespace sp::testing
