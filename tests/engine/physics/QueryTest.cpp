// Overlap queries: exact shapes rather than bounds, layer masks, triggers in or out, rotated boxes,
// and colliders added since the last step.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace sp::testing {
namespace {

// Checks OverlapSphere and OverlapBox against a small fixed scene of spheres and a box, comparing
// the names found with an expected list. SetUp builds the scene and runs one step, the
// parameterised test picks the query from the case's Probe, and Mask and Names turn layer names
// and found colliders into comparable values. The last test works without SetUp's scene and runs
// no step at all, to cover changes made since the last one.
enum class Probe { Sphere, Box };

struct QueryCase {
    const char* name;
    Probe probe;
    glm::vec3 center;
    glm::vec3 size;       // sphere: (radius, -, -); box: half extents
    float degreesAboutZ;  // box only
    const char* layers;   // "all", "Default" or "Ball"
    bool includeTriggers;
    std::vector<std::string> expected;  // sorted names
};

// Makes GoogleTest report a failing case by its name instead of its raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlapQueryTest : public PhysicsTest, public ::testing::WithParamInterface<QueryCase> {
protected:
    void SetUp() override {
        // a..d are spheres of radius 0.5, e a unit box. d sits on the XY diagonal, 1.7 from the
        // origin: inside the bounds of a 1.1 sphere at the origin but 1.2 from its surface.
        Sphere("a", {0, 0, 0}, 0.5f);
        // The only object moved to another layer, so a Ball mask finds b alone and a Default mask
        // leaves it out.
        Sphere("b", {1.5f, 0, 0}, 0.5f)->gameObject()->SetLayer("Ball");
        Sphere("c", {0, 0, 1.5f}, 0.5f, Body::None, true);
        Sphere("d", {1.2f, 1.2f, 0}, 0.5f, Body::Kinematic);
        Box("e", {0, 0, -1.5f}, glm::vec3(1));
        Step();
    }
    // "all" is a word of this table and not a layer, so it is handled before the scene is asked
    // for a layer of that name.
    uint32_t Mask(const std::string& layers) {
        if (layers == "all") return PhysicsWorld::kAllLayers;
        return PhysicsWorld::LayerBit(scene.Layer(layers));
    }
    static std::vector<std::string> Names(const std::vector<Collider*>& found) {
        std::vector<std::string> names;
        for (Collider* c : found) names.push_back(c->gameObject()->name);
        // The order in which a query returns colliders is not part of what is tested, so names are
        // sorted to match the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(OverlapQueryTest, FindsExactlyTheOverlappingColliders) {
    const QueryCase& q = GetParam();
    // The two nulls would crash Names if a query appended to the vector instead of replacing its
    // contents.
    std::vector<Collider*> found{nullptr, nullptr};  // stale contents are cleared
    size_t n = 0;
    if (q.probe == Probe::Sphere)
        n = physics.OverlapSphere(q.center, q.size.x, Mask(q.layers), found, q.includeTriggers);
    else
        n = physics.OverlapBox(q.center, q.size, QuatFromEuler({0, 0, q.degreesAboutZ}), Mask(q.layers),
                               found, q.includeTriggers);
    EXPECT_EQ(n, found.size());
    EXPECT_EQ(Names(found), q.expected);
}

// The 1.1 sphere reaches b, c and e, whose nearest points are 1.0 away, but not d at 1.2. The
// small box spans 0.45 to 1.05 in X, just into a (up to 0.5) and b (from 1.0). Turned 45 degrees,
// the long bar reaches d, 1.7 along the diagonal, and misses b, whose centre is 1.06 from the
// bar's axis against 0.5 + 0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapQueryTest,
    ::testing::Values(
        QueryCase{
            "SphereAllLayers", Probe::Sphere, {0, 0, 0}, {1.1f, 0, 0}, 0, "all", true, {"a", "b", "c", "e"}},
        QueryCase{"SphereWithoutTriggers",
                  Probe::Sphere,
                  {0, 0, 0},
                  {1.1f, 0, 0},
                  0,
                  "all",
                  false,
                  {"a", "b", "e"}},
        QueryCase{"SphereDefaultLayer",
                  Probe::Sphere,
                  {0, 0, 0},
                  {1.1f, 0, 0},
                  0,
                  "Default",
                  true,
                  {"a", "c", "e"}},
        QueryCase{"SphereBallLayer", Probe::Sphere, {0, 0, 0}, {1.1f, 0, 0}, 0, "Ball", true, {"b"}},
        QueryCase{"SphereInEmptySpace", Probe::Sphere, {3, 0, 0}, {0.4f, 0, 0}, 0, "all", true, {}},
        QueryCase{
            "SmallBoxBetweenTwo", Probe::Box, {0.75f, 0, 0}, {0.3f, 0.3f, 0.3f}, 0, "all", true, {"a", "b"}},
        QueryCase{"LongBarAlongX", Probe::Box, {0, 0, 0}, {2, 0.1f, 0.1f}, 0, "all", true, {"a", "b"}},
        QueryCase{
            "LongBarAlongTheDiagonal", Probe::Box, {0, 0, 0}, {2, 0.1f, 0.1f}, 45, "all", true, {"a", "d"}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, QueriesSeeCollidersAddedSinceTheLastStepAndNotDormantOnes) {
    std::vector<Collider*> found;
    Collider* fresh = Box("fresh", {5, 0, 0}, glm::vec3(1));
    // No step has run since the box was made, so the query itself must take in pending colliders.
    EXPECT_EQ(physics.OverlapSphere({5, 0, 0}, 0.2f, PhysicsWorld::kAllLayers, found), 1u);
    EXPECT_EQ(found, std::vector<Collider*>{fresh});
    // Again no step follows: deactivating must hide the collider from the very next query.
    fresh->gameObject()->SetActive(false);
    EXPECT_EQ(physics.OverlapSphere({5, 0, 0}, 0.2f, PhysicsWorld::kAllLayers, found), 0u);
}

}  // namespace
}  // namespace sp::testing
