// Spline paths: ends, clamping and wrapping, arc-length spacing, length, right
// vectors; and the follower moving with a lateral offset in the frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/epsilon.hpp>

#include "engine/core/Engine.h"
#include "engine/render/RenderDataSystem.h"
#include "engine/render/SplineFollower.h"
#include "engine/render/SplinePath.h"

namespace sp {
namespace {

// Samples a spline by distance along it, then lets a follower place a scene object from those
// samples. The fixture builds a new engine, scene and path for each test; the test sets the points
// and compares Evaluate's position, tangent and right vector with worked values or with a property
// that must hold. The follower tests add a render data system and move the object through
// engine.Frame, or call Apply directly. Vectors are mostly compared by component within 1e-3,
// since the samples come from float arithmetic.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

class SplineTest : public ::testing::Test {
protected:
    // The order of these members matters: scene refers into engine, and path is created through
    // scene.
    Engine engine;
    Scene& scene = engine.scene();
    SplinePath* path = scene.CreateObject("path")->AddComponent<SplinePath>();

    void Curvy() { path->SetPoints({{0, 0, 0}, {5, 0, 10}, {0, 0, 20}, {-8, 2, 25}, {-8, 0, 40}}); }
};

TEST_F(SplineTest, EndsAreTheFirstAndLastPointsAndDistanceClamps) {
    Curvy();
    // The two ends are about 40.8 apart in a straight line, so a curve joining them must be longer
    // than 40.
    ASSERT_GT(path->length(), 40);
    EXPECT_TRUE(Near(path->Evaluate(0).position, {0, 0, 0}));
    EXPECT_TRUE(Near(path->Evaluate(path->length()).position, {-8, 0, 40}));
    EXPECT_TRUE(Near(path->Evaluate(-5).position, {0, 0, 0}));
    EXPECT_TRUE(Near(path->Evaluate(path->length() + 5).position, {-8, 0, 40}));
    // The sample's own distance is clamped too, not just its position.
    EXPECT_FLOAT_EQ(path->Evaluate(1e6f).distance, path->length());
}

TEST_F(SplineTest, PassesThroughEveryControlPoint) {
    Curvy();
    // Sweep finely; each control point must be met closely somewhere.
    for (glm::vec3 control : path->points()) {
        float best = 1e9f;
        // With steps of 0.01 the nearest sample should lie about 0.005 from a control point, so
        // 0.02 leaves room for rounding.
        for (float d = 0; d <= path->length(); d += 0.01f)
            best = std::min(best, glm::distance(path->Evaluate(d).position, control));
        EXPECT_LT(best, 0.02f);
    }
}

TEST_F(SplineTest, EqualDistanceStepsAreEqualStepsAlongThePath) {
    Curvy();
    const float step = 0.5f;
    glm::vec3 previous = path->Evaluate(0).position;
    for (float d = step; d <= path->length(); d += step) {
        glm::vec3 p = path->Evaluate(d).position;
        // Chords of a gentle curve are a hair shorter than the arc.
        EXPECT_NEAR(glm::distance(previous, p), step, step * 0.01f) << "at " << d;
        previous = p;
    }
}

TEST_F(SplineTest, StraightPathIsExact) {
    // On a straight path 100 long, distance 37 must be z = 37: Evaluate takes units of length, not
    // a 0 to 1 fraction.
    path->SetPoints({{0, 0, 0}, {0, 0, 100}});
    EXPECT_NEAR(path->length(), 100, 1e-3f);
    SplineSample s = path->Evaluate(37);
    EXPECT_TRUE(Near(s.position, {0, 0, 37}));
    EXPECT_TRUE(Near(s.tangent, {0, 0, 1}));
    EXPECT_TRUE(Near(s.right, {1, 0, 0}));
}

TEST_F(SplineTest, ClosedLoopWrapsAndApproachesTheCircleThroughItsPoints) {
    std::vector<glm::vec3> ring;
    for (int i = 0; i < 12; ++i) {
        // Twelve points 30 degrees apart on a circle of radius 10. The first is not repeated at
        // the end; SetClosed joins the last back to it.
        float a = glm::two_pi<float>() * static_cast<float>(i) / 12;
        ring.push_back({10 * std::sin(a), 0, 10 * std::cos(a)});
    }
    path->SetPoints(ring);
    path->SetClosed(true);
    // The tolerance is about 0.63 on 62.83. Straight chords between the points would total 62.12,
    // which is 0.71 short, so only a properly curved path passes.
    EXPECT_NEAR(path->length(), glm::two_pi<float>() * 10, 0.01f * glm::two_pi<float>() * 10);
    EXPECT_TRUE(Near(path->Evaluate(path->length() + 3).position, path->Evaluate(3).position));
    EXPECT_TRUE(Near(path->Evaluate(-3).position, path->Evaluate(path->length() - 3).position));
    EXPECT_TRUE(Near(path->Evaluate(path->length()).position, ring[0]));
}

TEST_F(SplineTest, DegeneratePathsStillAnswer) {
    SplineSample none = path->Evaluate(3);
    EXPECT_EQ(none.position, glm::vec3(0));
    EXPECT_EQ(path->length(), 0);
    path->AddPoint({1, 2, 3});
    EXPECT_EQ(path->Evaluate(3).position, glm::vec3(1, 2, 3));
    path->AddPoint({1, 2, 3});  // two equal points: no length, no NaN
    SplineSample s = path->Evaluate(1);
    EXPECT_EQ(s.position, glm::vec3(1, 2, 3));
    // The two points give a zero-length direction, and normalizing that plainly would divide zero
    // by zero.
    EXPECT_FALSE(std::isnan(s.tangent.x));
}

struct RightCase {
    glm::vec3 travel, right;
};

// SplineTest already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second copy of that base.
class SplineRight : public SplineTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(SplineRight, RightIsHorizontalAndToTheRightOfTravel) {
    path->SetPoints({{0, 0, 0}, GetParam().travel * 10.0f});
    // The expected value is world up crossed with travel: +X gives -Z. Straight up makes that
    // product zero, so the last case expects +X instead.
    EXPECT_TRUE(Near(path->Evaluate(5).right, GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(Cases, SplineRight,
                         ::testing::Values(RightCase{{0, 0, 1}, {1, 0, 0}}, RightCase{{1, 0, 0}, {0, 0, -1}},
                                           RightCase{{0, 0, -1}, {-1, 0, 0}},
                                           RightCase{{0, 1, 1}, {1, 0, 0}},    // uphill: still level
                                           RightCase{{0, 1, 0}, {1, 0, 0}}));  // straight up: fallback

class SplineFollowerTest : public SplineTest {
protected:
    RenderDataSystem& render = engine.AddSystem<RenderDataSystem>(engine);
    SceneObject* runner = scene.CreateObject("runner");
    SplineFollower* follower = runner->AddComponent<SplineFollower>();
};

TEST_F(SplineFollowerTest, MovesAlongThePathWithItsLateralOffsetEachFrame) {
    path->SetPoints({{0, 0, 0}, {0, 0, 100}});
    follower->path = path;
    follower->speed = 10;
    follower->lateralOffset = 2;
    // 50 frames of 0.02 s at speed 10 cover 10 units.
    for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
    EXPECT_NEAR(follower->distance, 10, 1e-3f);
    EXPECT_TRUE(Near(runner->transform.Position(), {2, 0, 10}));
    EXPECT_TRUE(Near(runner->transform.Forward(), {0, 0, 1}));

    follower->lateralOffset = -1.5f;  // a swipe to the other lane
    follower->heightOffset = 1;
    engine.Frame(0.02f);
    EXPECT_TRUE(Near(runner->transform.Position(), {-1.5f, 1, 10.2f}));

    follower->follow = false;
    glm::vec3 before = runner->transform.Position();
    engine.Frame(0.02f);
    // With follow off, both the object and the distance stay put, so the position is compared
    // exactly.
    EXPECT_EQ(runner->transform.Position(), before);
    EXPECT_NEAR(follower->distance, 10.2f, 1e-3f);
}

TEST_F(SplineFollowerTest, OffsetIsSidewaysOnACurveAndTheFollowerStopsAtTheEnd) {
    Curvy();
    follower->path = path;
    follower->lateralOffset = 1.5f;
    follower->distance = 17;
    follower->Apply();
    SplineSample s = path->Evaluate(17);
    glm::vec3 offset = runner->transform.Position() - s.position;
    // The offset keeps its full 1.5 only if the right vector has unit length.
    EXPECT_NEAR(glm::length(offset), 1.5f, 1e-4f);
    EXPECT_NEAR(glm::dot(offset, s.tangent), 0, 1e-4f) << "square to the direction of travel";
    EXPECT_TRUE(Near(runner->transform.Forward(), s.tangent));

    EXPECT_FALSE(follower->reachedEnd());
    follower->speed = 1000;
    // This asks for 100 more units from 17, far past the end: the chords between the points add up
    // to only about 47.
    engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(follower->distance, path->length());
    EXPECT_TRUE(follower->reachedEnd());
}

}  // namespace
}  // namespace sp
