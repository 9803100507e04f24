// The exact overlap tests behind triggers and queries, on the cases that break naive versions:
// rotated boxes, box edges and corners, segments crossing a box, parallel and skew capsules, and
// boxes that only an edge-cross axis separates. Each case is checked just apart and just in.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/ShapeOverlap.h"

namespace sp {
namespace {

WorldShape Sphere(glm::vec3 c, float r) {
    return {ShapeKind::Sphere, c, glm::mat3(1), {r, 0, 0}};
}
WorldShape Box(glm::vec3 c, glm::vec3 half, glm::vec3 degrees = glm::vec3(0)) {
    return {ShapeKind::Box, c, glm::mat3_cast(QuatFromEuler(degrees)), half};
}
// Standing along local Y, then turned by `degrees`.
WorldShape Capsule(glm::vec3 c, float r, float halfSegment, glm::vec3 degrees = glm::vec3(0)) {
    return {ShapeKind::Capsule, c, glm::mat3_cast(QuatFromEuler(degrees)), {r, halfSegment, 0}};
}

struct OverlapCase {
    const char* name;
    WorldShape a;
    WorldShape b;
    bool overlap;
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ShapeOverlapTest, AgreesWithTheGeometryEitherWayRound) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
    EXPECT_EQ(Overlap(c.b, c.a), c.overlap);
}

const glm::vec3 kUnit(1);
constexpr float kCorner = 1.41421356f;  // a unit box's corner turned 45 degrees

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOverlapTest,
    ::testing::Values(
        OverlapCase{"SpheresApart", Sphere({0, 0, 0}, 0.5f), Sphere({1.01f, 0, 0}, 0.5f), false},
        OverlapCase{"SpheresIn", Sphere({0, 0, 0}, 0.5f), Sphere({0.99f, 0, 0}, 0.5f), true},
        OverlapCase{"SpheresTouchingDoNotOverlap", Sphere({0, 0, 0}, 0.5f), Sphere({1, 0, 0}, 0.5f), false},
        // A unit box turned 45 degrees about Y reaches kCorner along X with its edge.
        OverlapCase{"SphereNearTurnedBoxEdgeApart", Sphere({kCorner + 0.25f, 0, 0}, 0.2f),
                    Box({0, 0, 0}, kUnit, {0, 45, 0}), false},
        OverlapCase{"SphereNearTurnedBoxEdgeIn", Sphere({kCorner + 0.15f, 0, 0}, 0.2f),
                    Box({0, 0, 0}, kUnit, {0, 45, 0}), true},
        OverlapCase{"SphereInsideBox", Sphere({0.2f, 0.1f, 0}, 0.1f), Box({0, 0, 0}, kUnit), true},
        OverlapCase{"SphereOffBoxCornerApart", Sphere({1.3f, 1.3f, 1.3f}, 0.5f), Box({0, 0, 0}, kUnit),
                    false},
        OverlapCase{"SphereOffBoxCornerIn", Sphere({1.25f, 1.25f, 1.25f}, 0.5f), Box({0, 0, 0}, kUnit), true},
        // A capsule lying along X beside the box's edge along X at y = z = 1: 0.424 away.
        OverlapCase{"CapsuleBesideBoxEdgeApart", Capsule({0, 1.3f, 1.3f}, 0.4f, 2, {0, 0, 90}),
                    Box({0, 0, 0}, kUnit), false},
        OverlapCase{"CapsuleBesideBoxEdgeIn", Capsule({0, 1.3f, 1.3f}, 0.45f, 2, {0, 0, 90}),
                    Box({0, 0, 0}, kUnit), true},
        // Lying above the top face with both ends beyond the box: only the middle comes near.
        OverlapCase{"CapsuleOverBoxFaceApart", Capsule({0, 1.5f, 0}, 0.45f, 3, {0, 0, 90}),
                    Box({0, 0, 0}, kUnit), false},
        OverlapCase{"CapsuleOverBoxFaceIn", Capsule({0, 1.5f, 0}, 0.55f, 3, {0, 0, 90}),
                    Box({0, 0, 0}, kUnit), true},
        OverlapCase{"ThinCapsuleThroughBox", Capsule({0, 0, 0}, 0.01f, 5, {30, 0, 20}), Box({0, 0, 0}, kUnit),
                    true},
        // Standing off the box's corner: its lower end is 0.574 from the corner.
        OverlapCase{"CapsuleEndNearBoxCornerIn", Capsule({1.2f, 2.5f, 1.2f}, 0.6f, 1), Box({0, 0, 0}, kUnit),
                    true},
        OverlapCase{"CapsuleEndNearBoxCornerApart", Capsule({1.2f, 2.5f, 1.2f}, 0.5f, 1),
                    Box({0, 0, 0}, kUnit), false},
        OverlapCase{"ParallelCapsulesApart", Capsule({0, 0, 0}, 0.45f, 1), Capsule({1, 0.5f, 0}, 0.45f, 1),
                    false},
        OverlapCase{"ParallelCapsulesIn", Capsule({0, 0, 0}, 0.6f, 1), Capsule({1, 0.5f, 0}, 0.45f, 1), true},
        OverlapCase{"SkewCapsulesApart", Capsule({0, 0, 0}, 0.4f, 2, {0, 0, 90}),
                    Capsule({0, 0.9f, 0}, 0.4f, 2, {90, 0, 0}), false},
        OverlapCase{"SkewCapsulesIn", Capsule({0, 0, 0}, 0.4f, 2, {0, 0, 90}),
                    Capsule({0, 0.7f, 0}, 0.4f, 2, {90, 0, 0}), true},
        OverlapCase{"CapsuleTipsApart", Capsule({0, 0, 0}, 0.5f, 1), Capsule({0, 3.01f, 0}, 0.5f, 1), false},
        OverlapCase{"SphereOnCapsuleSide", Sphere({0.9f, 0.5f, 0}, 0.5f), Capsule({0, 0, 0}, 0.5f, 1), true},
        // A box turned 45 degrees about Z reaches kCorner towards the other.
        OverlapCase{"BoxCornerIntoBoxFace", Box({0, 0, 0}, kUnit), Box({2.3f, 0, 0}, kUnit, {0, 0, 45}),
                    true},
        OverlapCase{"BoxCornerShortOfBoxFace", Box({0, 0, 0}, kUnit), Box({2.5f, 0, 0}, kUnit, {0, 0, 45}),
                    false},
        // Two boxes turned 45 degrees about X and about Z, one above the other: their edges cross
        // at a height of 2 * kCorner, and only the cross axis of those edges parts them above it.
        OverlapCase{"CrossedBoxEdgesApart", Box({0, 0, 0}, kUnit, {45, 0, 0}),
                    Box({0, 2.9f, 0}, kUnit, {0, 0, 45}), false},
        OverlapCase{"CrossedBoxEdgesIn", Box({0, 0, 0}, kUnit, {45, 0, 0}),
                    Box({0, 2.75f, 0}, kUnit, {0, 0, 45}), true},
        OverlapCase{"BoxesTouchingFacesDoNotOverlap", Box({0, 0, 0}, kUnit), Box({2, 0.5f, 0}, kUnit),
                    false}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sp
