// Rigid bodies: falling, resting and sleeping; kinematic bodies following their transforms; the
// kinematic switch both ways; velocities and forces; collision callbacks on both sides; settings
// and scale changed at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sp::testing {
namespace {

// Drives rigid bodies through whole engine frames and checks the poses, velocities, sleep states
// and hit logs that come out. A test builds its objects with the fixture helpers, advances with
// Step or Steps, then reads the result through the collider's transform, BodyOf and LogOf. One
// step is 0.02 s, so step counts stand for times: 50 steps are one second. Resting heights follow
// from the slab made by Ground: its top at 0.5 plus the ball's radius.
class BodyTest : public PhysicsTest {
protected:
    // A 20 x 1 x 20 slab whose top face is at y = 0.5.
    Collider* Ground() {
        Collider* g = Box("ground", {0, 0, 0}, {20, 1, 20});
        // CollisionEnterReachesBothSidesOnceWithTheOtherSide reads this tag back through the
        // ball's hit.
        g->gameObject()->tag = "Ground";
        return g;
    }
};

TEST_F(BodyTest, DroppedSphereFallsRestsOnTheBoxAndSleeps) {
    Ground();
    Collider* ball = Sphere("ball", {0, 3, 0}, 0.25f, Body::Dynamic);
    Rigidbody* rb = BodyOf(ball);

    Steps(10);
    // In 0.2 s a free fall covers about 0.2 units and reaches about 2 units/s, so both limits
    // leave room for the integrator's rounding.
    EXPECT_LT(ball->transform().Position().y, 2.9f);
    EXPECT_LT(rb->Velocity().y, -1.0f);
    EXPECT_FALSE(rb->IsSleeping());

    int sleptAt = -1;
    for (int i = 0; i < 250 && sleptAt < 0; ++i) {
        Step();
        // Step has already advanced the counter, so this is the number of frames run since the
        // start, the ten above included. The first possible value is 11, which lets -1 mean not
        // asleep yet.
        if (rb->IsSleeping()) sleptAt = step;
    }
    ASSERT_GT(sleptAt, 0) << "never fell asleep";
    EXPECT_LT(sleptAt, 200) << "a dropped ball should sleep within about three seconds";
    glm::vec3 rest = ball->transform().Position();
    // Slab top 0.5 plus radius 0.25.
    EXPECT_NEAR(rest.y, 0.75f, 0.02f);
    EXPECT_NEAR(rest.x, 0, 1e-3f);
    Steps(20);
    // Exact equality is intended: even a tiny drift in a sleeping body's transform must fail here.
    EXPECT_EQ(ball->transform().Position(), rest) << "a sleeping body stays put";
}

// The table spans -1 to 1 in X with its top at 0.5. The first ball's centre at 1.1 is past the
// edge, but its radius reaches back to 0.85, so it strikes the edge instead of missing the table.
// The second starts 0.1 below the top and 0.5 from the nearest side, so the shortest way out is
// up.
TEST_F(BodyTest, BallsOverAnEdgeRollOffAndBallsStartingInsideArePushedOnTop) {
    Box("table", {0, 0, 0}, {2, 1, 2});
    Collider* overEdge = Sphere("overEdge", {1.1f, 2, 0}, 0.25f, Body::Dynamic);  // centre beyond the edge
    Collider* sunk = Sphere("sunk", {0, 0.4f, 0.5f}, 0.25f, Body::Dynamic);       // centre inside the box
    Steps(100);
    // Edge 1 plus radius 0.25: the ball is completely clear of the table in X, and below its
    // middle in Y.
    EXPECT_GT(overEdge->transform().Position().x, 1.25f);
    EXPECT_LT(overEdge->transform().Position().y, 0);
    EXPECT_NEAR(sunk->transform().Position().y, 0.75f, 0.02f);
    // Z must stay as it was, which shows that the ball was pushed out upwards and not through a
    // side.
    EXPECT_NEAR(sunk->transform().Position().z, 0.5f, 0.01f);
}

TEST_F(BodyTest, CollisionEnterReachesBothSidesOnceWithTheOtherSide) {
    Collider* ground = Ground();
    Collider* ball = Sphere("ball", {0, 2, 0}, 0.25f, Body::Dynamic);
    ball->gameObject()->tag = "Ball";
    Steps(150);

    // References into the logs, taken after the last step. The ground has no Rigidbody, yet its
    // script must be told of the touch as well.
    const auto& ballHits = LogOf(ball)->hits;
    const auto& groundHits = LogOf(ground)->hits;
    ASSERT_EQ(ballHits.size(), 1u) << "landing and resting is one touch";
    ASSERT_EQ(groundHits.size(), 1u);
    EXPECT_EQ(ballHits[0].gameObject->tag, "Ground");
    EXPECT_EQ(ballHits[0].collider, ground);
    EXPECT_EQ(groundHits[0].collider->gameObject()->tag, "Ball");
    EXPECT_EQ(groundHits[0].gameObject, ball->gameObject());
    EXPECT_GT(ballHits[0].impulse, 0);
    // Both sides describe one contact, so the impulse is shared while the normal is flipped to
    // point at the side that receives the callback.
    EXPECT_FLOAT_EQ(ballHits[0].impulse, groundHits[0].impulse);
    EXPECT_NEAR(ballHits[0].normal.y, 1, 1e-3f) << "from the ground towards the ball";
    EXPECT_NEAR(groundHits[0].normal.y, -1, 1e-3f) << "from the ball towards the ground";
    EXPECT_NEAR(ballHits[0].point.y, 0.5f, 0.05f);
    EXPECT_NEAR(ballHits[0].point.x, 0, 0.01f);
}

TEST_F(BodyTest, BouncingBallHitsOncePerBounceAndNotWhileResting) {
    Collider* ground = Ground();
    ground->bounciness = 0.8f;
    Collider* ball = Sphere("ball", {0, 3, 0}, 0.25f, Body::Dynamic);
    ball->bounciness = 0.8f;
    float highest = 0;
    bool wentDown = false;
    for (int i = 0; i < 60; ++i) {
        Step();
        float y = ball->transform().Position().y;
        // Counts height only while the ball rises between its first and second hit; without both
        // conditions the drop from y = 3 would be taken for the bounce.
        if (LogOf(ball)->hits.size() == 1 && BodyOf(ball)->Velocity().y > 0) highest = std::max(highest, y);
        wentDown = wentDown || y < 1.0f;
    }
    EXPECT_TRUE(wentDown);
    EXPECT_GT(highest, 1.5f) << "the first bounce rises well off the ground";
    // Eight more seconds let the bounces die out, so the count taken next is final and any later
    // hit must come from resting contact.
    Steps(400);
    size_t bounces = LogOf(ball)->hits.size();
    EXPECT_GE(bounces, 2u);
    EXPECT_EQ(LogOf(ground)->hits.size(), bounces);
    Steps(100);
    EXPECT_EQ(LogOf(ball)->hits.size(), bounces) << "resting adds no touches";
}

TEST_F(BodyTest, KinematicFollowsItsTransformEvenAfterSleepingAndPushesDynamicBodies) {
    Ground();
    // The box's bottom face is at 1 - 0.5 = 0.5, level with the ground's top, so it can slide
    // along without starting inside the slab.
    Collider* pusher = Box("pusher", {-3, 1, 0}, {1, 1, 1}, Body::Kinematic);
    Collider* ball = Sphere("ball", {0, 0.75f, 0}, 0.25f, Body::Dynamic);
    Steps(150);
    EXPECT_EQ(pusher->transform().Position(), glm::vec3(-3, 1, 0)) << "no gravity on a kinematic body";
    ASSERT_TRUE(BodyOf(ball)->IsSleeping());
    // Both bodies have to be asleep here, or the moves below would not show that a changed
    // transform wakes a sleeping kinematic body.
    ASSERT_TRUE(BodyOf(pusher)->IsSleeping()) << "a kinematic body at rest sleeps too";

    // 2 units/s along +X, straight through where the ball rests.
    for (int i = 1; i <= 100; ++i) {
        pusher->transform().SetPosition({-3 + 0.04f * static_cast<float>(i), 1, 0});
        Step();
    }
    // No velocity was ever set: it has to be derived from the transform's motion, 0.04 units in
    // 0.02 s.
    EXPECT_NEAR(BodyOf(pusher)->Velocity().x, 2, 0.05f);
    EXPECT_EQ(pusher->transform().Position(), glm::vec3(1, 1, 0)) << "the body never moves its transform";
    // The pusher's centre ends at x = 1, so its front face is at 1.5 and a ball still ahead of it
    // has its centre beyond that.
    EXPECT_GT(ball->transform().Position().x, 1.5f) << "the ball was pushed ahead of the box";
    const auto& hits = LogOf(ball)->hits;
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name, "ground");
    EXPECT_EQ(hits[1].gameObject, pusher->gameObject()) << "then the pusher";
    EXPECT_NEAR(hits[1].normal.x, 1, 0.05f) << "pushed along +X";
    Steps(150);
    EXPECT_TRUE(BodyOf(pusher)->IsSleeping()) << "stopped again, it goes back to sleep";
}

TEST_F(BodyTest, KinematicSwitchBothWays) {
    Collider* ball = Sphere("ball", {0, 10, 0}, 0.25f, Body::Kinematic);
    Rigidbody* rb = BodyOf(ball);
    Steps(10);
    EXPECT_EQ(ball->transform().Position().y, 10);

    // To dynamic: falls from rest, about g t^2 / 2 in half a second.
    rb->SetKinematic(false);
    // With g = 9.81, half a second gives 9.81 * 0.25 / 2 = 1.23 units of fall and a speed of about
    // 4.9, inside the limits below.
    Steps(25);
    float dropped = 10 - ball->transform().Position().y;
    EXPECT_GT(dropped, 1.1f);
    EXPECT_LT(dropped, 1.4f);
    EXPECT_LT(rb->Velocity().y, -4.5f);

    // Back to kinematic: stops where it is, then goes where the game puts it.
    rb->SetKinematic(true);
    // Read before any further step, so the comparison fails if leftover falling speed moves the
    // body even once after the switch.
    glm::vec3 held = ball->transform().Position();
    Steps(10);
    EXPECT_EQ(ball->transform().Position(), held);
    ball->transform().SetPosition({1, 2, 3});
    Steps(2);
    EXPECT_EQ(ball->transform().Position(), glm::vec3(1, 2, 3));
    Steps(150);
    EXPECT_TRUE(rb->IsSleeping()) << "a kinematic body at rest sleeps";

    // Dynamic again and thrown: starts from the transform's pose with the given velocity.
    rb->useGravity = false;
    rb->SetKinematic(false);
    // Comes after the switch because a kinematic body ignores a velocity given to it, as
    // ForcesAndVelocitiesLeaveKinematicBodiesAlone checks.
    rb->SetVelocity({3, 0, 0});
    Steps(50);
    // Start 1 plus 3 units/s for one second is 4. Starting from the pose held before the
    // SetPosition call would give 3.
    EXPECT_NEAR(ball->transform().Position().x, 4, 0.01f);
    EXPECT_NEAR(ball->transform().Position().y, 2, 1e-4f);
    EXPECT_NEAR(rb->Velocity().x, 3, 1e-3f);
}

// No step runs between creating the ball and setting its velocities, so they must be kept until
// the first step simulates the body. Ten steps at 5 units/s then give 0.2 * 5 = 1 unit.
TEST_F(BodyTest, VelocitySetOnTheFrameOfCreationApplies) {
    Collider* ball = Sphere("ball", {0, 0, 0}, 0.25f, Body::Dynamic);
    BodyOf(ball)->useGravity = false;
    BodyOf(ball)->SetVelocity({0, 0, 5});
    BodyOf(ball)->SetAngularVelocity({0, 1, 0});
    Steps(10);
    EXPECT_NEAR(ball->transform().Position().z, 1, 1e-3f);
    EXPECT_NEAR(BodyOf(ball)->AngularVelocity().y, 1, 0.02f);
}

// One force mode with the amount that should bring the test's ball to 1 unit/s.
struct ForceCase {
    const char* name;
    ForceMode mode;
    glm::vec3 amount;
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}

class ForceTest : public BodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTest, EachModeGivesATwoKilogramBallOneUnitPerSecond) {
    Collider* ball = Sphere("ball", {0, 0, 0}, 0.25f, Body::Dynamic);
    Rigidbody* rb = BodyOf(ball);
    // Any mass other than 1 separates the modes: Force and Impulse are divided by it, Acceleration
    // and VelocityChange are not. Force gives 100 / 2 * 0.02 = 1 and Impulse gives 2 / 2 = 1.
    rb->mass = 2;
    rb->useGravity = false;
    rb->AddForce(GetParam().amount, GetParam().mode);
    Step();
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-4f);
    Step();
    // A force still applied on the second step would bring the speed to 2.
    EXPECT_NEAR(rb->Velocity().x, 1, 1e-4f) << "a force lasts one step";
}

// Each gives a 2 kg body 1 unit/s along X within one 0.02 s step.
INSTANTIATE_TEST_SUITE_P(Modes, ForceTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, {100, 0, 0}},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, {50, 0, 0}},
                                           ForceCase{"Impulse", ForceMode::Impulse, {2, 0, 0}},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, {1, 0, 0}}),
                         [](const ::testing::TestParamInfo<ForceCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(BodyTest, ForcesAndVelocitiesLeaveKinematicBodiesAlone) {
    Collider* box = Box("box", {0, 0, 0}, glm::vec3(1), Body::Kinematic);
    Rigidbody* rb = BodyOf(box);
    rb->SetVelocity({5, 0, 0});
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    Steps(5);
    EXPECT_EQ(box->transform().Position(), glm::vec3(0));
    // The velocity is dropped, not merely left unused: it reads back as zero.
    EXPECT_EQ(rb->Velocity(), glm::vec3(0));
}

TEST_F(BodyTest, SleepAndWakeUp) {
    Collider* ball = Sphere("ball", {0, 5, 0}, 0.25f, Body::Dynamic);
    Rigidbody* rb = BodyOf(ball);
    Steps(5);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    float y = ball->transform().Position().y;
    Steps(10);
    EXPECT_EQ(ball->transform().Position().y, y) << "asleep in mid-air until woken";
    rb->WakeUp();
    Steps(10);
    // Even from rest, 0.2 s of falling covers about 0.2 units, so the limit holds whether or not
    // sleeping cleared the earlier speed.
    EXPECT_LT(ball->transform().Position().y, y - 0.1f);
}

TEST_F(BodyTest, ShapeAndScaleChangesAtRunTimeResizeTheBody) {
    Ground();
    auto* ball = Sphere("ball", {0, 0.75f, 0}, 0.25f, Body::Dynamic);
    Steps(20);
    EXPECT_NEAR(ball->transform().Position().y, 0.75f, 0.02f);

    // A plain field write with no call to announce it, so the stepping code has to notice the new
    // radius. The rest height becomes 0.5 + 0.5.
    ball->radius = 0.5f;  // now it sinks into the ground: pushed up to rest on its new size
    Steps(60);
    EXPECT_NEAR(ball->transform().Position().y, 1.0f, 0.02f);

    // Scale 2 times radius 0.5 gives 1, so the rest height is 0.5 + 1.
    ball->transform().SetLocalScale(glm::vec3(2));  // radius 1 in world units
    Steps(60);
    EXPECT_NEAR(ball->transform().Position().y, 1.5f, 0.02f);
}

// A ball as the game builds it: a pickup trigger, a solid sphere switched on when it is thrown and
// a kinematic body. The body's shape passes to the solid with the throw's velocity, in either order.
TEST_F(BodyTest, ThrownBallHandsItsBodyToTheSolidSphereWithItsVelocity) {
    for (bool solidFirst : {true, false}) {
        SceneObject* ball = scene.CreateObject(solidFirst ? "solidFirst" : "throwFirst");
        // The first ball is still in the scene on the second pass; 10 units in Z keep the two
        // apart.
        ball->transform.SetPosition({0, 5, solidFirst ? 0.0f : 10.0f});
        auto* pickup = ball->AddComponent<SphereCollider>();
        pickup->isTrigger = true;
        pickup->radius = 1;
        auto* solid = ball->AddComponent<SphereCollider>();
        solid->radius = 0.25f;
        solid->SetEnabled(false);
        auto* rb = ball->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->useGravity = false;
        Steps(2);
        EXPECT_EQ(pickup->attachedRigidbody(), rb) << "with no solid, the trigger carries the body";

        auto enable = [&] { solid->SetEnabled(true); };
        auto thrown = [&] {
            // Made dynamic first, since a velocity set on a kinematic body is lost.
            rb->SetKinematic(false);
            rb->SetVelocity({2, 0, 0});
        };
        if (solidFirst) {
            enable();
            thrown();
        } else {
            // The harder order: the velocity is given while the trigger still carries the body, so
            // it must survive the change of shape.
            thrown();
            enable();
        }
        Steps(25);
        EXPECT_EQ(solid->attachedRigidbody(), rb);
        // The body is carried by one collider at a time, so the trigger has to let go once the
        // solid takes over.
        EXPECT_EQ(pickup->attachedRigidbody(), nullptr);
        // 2 units/s for 25 steps of 0.02 s is 1 unit.
        EXPECT_NEAR(ball->transform.Position().x, 1, 0.01f) << ball->name;
        EXPECT_NEAR(rb->Velocity().x, 2, 0.01f) << ball->name;
    }
}

TEST_F(BodyTest, GravityCanBeTurnedOffPerBodyAndChangedForTheWorld) {
    Collider* floating = Sphere("floating", {0, 5, 0}, 0.25f, Body::Dynamic);
    BodyOf(floating)->useGravity = false;
    Collider* falling = Sphere("falling", {3, 5, 0}, 0.25f, Body::Dynamic);
    Steps(20);
    EXPECT_EQ(floating->transform().Position().y, 5);
    EXPECT_LT(falling->transform().Position().y, 4.5f);

    physics.SetGravity({0, 9.81f, 0});
    // Clears the roughly 3.9 units/s of downward speed. Ten steps of upward gravity add only about
    // 2, so without this the ball would still be sinking at the check.
    BodyOf(falling)->SetVelocity({0, 0, 0});
    float y = falling->transform().Position().y;
    Steps(10);
    EXPECT_GT(falling->transform().Position().y, y) << "gravity now points up";
    EXPECT_EQ(floating->transform().Position().y, 5);
}

// The collider stays in place without its body: it reports no attachedRigidbody and gravity no
// longer moves it. Enabling the body again must restore both.
TEST_F(BodyTest, DisablingTheRigidbodyMakesItsColliderStatic) {
    Collider* ball = Sphere("ball", {0, 5, 0}, 0.25f, Body::Dynamic);
    Steps(5);
    EXPECT_EQ(ball->attachedRigidbody(), BodyOf(ball));
    BodyOf(ball)->SetEnabled(false);
    float y = ball->transform().Position().y;
    Steps(10);
    EXPECT_EQ(ball->transform().Position().y, y);
    EXPECT_EQ(ball->attachedRigidbody(), nullptr);
    BodyOf(ball)->SetEnabled(true);
    Steps(10);
    EXPECT_LT(ball->transform().Position().y, y - 0.1f);
}

}  // namespace
}  // namespace sp::testing
