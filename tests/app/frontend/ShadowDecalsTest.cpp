// The sun's shadows as decals: each lands on the right surface, where and as large as the sun throws
// it, and the draw order never lets a rim take a pixel a core covers.
#include "app/frontend/ShadowDecals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/frontend/MeshBuilder.h"

namespace sp {
namespace {

constexpr glm::vec3 kOverhead{0, 1, 0};

glm::mat4 Placed(glm::vec3 position, glm::vec3 scale) {
    return glm::scale(glm::translate(glm::mat4(1), position), scale);
}

// The eight corners of a box, as a caster's outline.
std::array<glm::vec3, 8> Box(glm::vec3 centre, glm::vec3 size) {
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] =
            centre + glm::vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f) * size;
    return corners;
}

// The area the first `count` indices cover, seen from above (triangles on a level plane).
float Area(const ShadowDecals& d, size_t from, size_t count) {
    float area = 0;
    for (size_t i = from; i + 2 < from + count; i += 3) {
        glm::vec3 a = d.vertices()[d.indices()[i]].position, b = d.vertices()[d.indices()[i + 1]].position,
                  c = d.vertices()[d.indices()[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x)) * 0.5f;
    }
    return area;
}

// A park in small: a floor, a raised pad on it and a thin disc (a green) on it.
ShadowDecals Park(glm::vec3 towardSun) {
    ShadowDecals d;
    d.Begin(towardSun);
    d.AddReceiver(Placed({0, 0, 0}, {40, 1, 40}), 0, 0.5f, false);          // plane, top at 0
    d.AddReceiver(Placed({5, 0.05f, 0}, {2, 0.1f, 2}), 0.5f, 0.5f, false);  // box, top at 0.1
    d.AddReceiver(Placed({-5, 0, 0}, {2, 0.02f, 2}), 0.5f, 0.5f, true);     // disc, top at 0.01
    return d;
}

TEST(ShadowDecalsTest, AShadowLandsOnTheHighestSurfaceBelowItsCaster) {
    struct Case {
        const char* what;
        glm::vec3 caster;
        bool lands;
        float height;
    };
    const Case cases[] = {
        {"over the open floor", {0, 1, 0}, true, 0},
        {"over the pad", {5, 1, 0}, true, 0.1f},
        {"beside the pad", {7.5f, 1, 0}, true, 0},
        {"standing on the floor beside the pad's top", {5, 0.1f, 0}, true, 0},
        {"resting on the pad", {5, 0.2f, 0}, true, 0.1f},
        {"over the disc", {-5, 1, 0}, true, 0.01f},
        {"inside the disc's square but outside its circle", {-5.85f, 1, 0.85f}, true, 0},
        {"beyond every surface", {100, 1, 0}, false, 0},
    };
    for (const Case& c : cases) {
        ShadowDecals d = Park(kOverhead);
        auto box = Box(c.caster, glm::vec3(0.2f));
        EXPECT_EQ(d.AddCaster(box), c.lands) << c.what;
        if (!c.lands) {
            EXPECT_TRUE(d.vertices().empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(d.vertices().empty()) << c.what;
        // Just above the surface, every vertex alike.
        for (const ShadowDecals::Vertex& v : d.vertices())
            EXPECT_NEAR(v.position.y, c.height + ShadowDecals::kLift, 1e-5f) << c.what;
    }
}

TEST(ShadowDecalsTest, TheSunThrowsTheShadowAwayFromItAndStretchesIt) {
    // A unit cube whose centre stands 2 above the floor.
    auto cube = Box({0, 2, 0}, glm::vec3(1));
    {
        ShadowDecals d = Park(kOverhead);
        ASSERT_TRUE(d.AddCaster(cube));
        d.Finish();
        EXPECT_NEAR(Area(d, 0, d.cores()), 1.0f, 1e-4f);  // straight down: the cube's own footprint
        for (size_t i = 0; i < d.cores(); ++i) {
            glm::vec3 p = d.vertices()[d.indices()[i]].position;
            EXPECT_LE(std::abs(p.x), 0.5f + 1e-5f);
            EXPECT_LE(std::abs(p.z), 0.5f + 1e-5f);
        }
    }
    {
        // The sun up and to +x at 45 degrees: the shadow falls toward -x, by each point's height,
        // and covers the top and one side: 2 x 1.
        ShadowDecals d = Park({1, 1, 0});
        ASSERT_TRUE(d.AddCaster(cube));
        d.Finish();
        EXPECT_NEAR(Area(d, 0, d.cores()), 2.0f, 1e-3f);
        for (size_t i = 0; i < d.cores(); ++i) {
            glm::vec3 p = d.vertices()[d.indices()[i]].position;
            EXPECT_GE(p.x, -3.0f - 1e-4f);
            EXPECT_LE(p.x, -1.0f + 1e-4f);
        }
    }
}

TEST(ShadowDecalsTest, AnOutlineFadesOutOverARimThatWidensWithHeight) {
    for (float height : {0.5f, 3.0f}) {
        ShadowDecals d = Park(kOverhead);
        auto cube = Box({0, height, 0}, glm::vec3(1));
        ASSERT_TRUE(d.AddCaster(cube));
        d.Finish();
        float width = d.rim + d.rimPerHeight * height;
        float reach = 0;
        for (const ShadowDecals::Vertex& v : d.vertices()) {
            float out = std::max(std::abs(v.position.x), std::abs(v.position.z)) - 0.5f;
            if (v.darkness == 0) {
                EXPECT_NEAR(out, width, 1e-4f) << height;  // the rim's outer edge, square corners kept
            } else {
                EXPECT_FLOAT_EQ(v.darkness, d.darkness);
                EXPECT_NEAR(out, 0, 1e-4f);
            }
            reach = std::max(reach, out);
        }
        EXPECT_NEAR(reach, width, 1e-4f) << height;
    }
}

TEST(ShadowDecalsTest, ABlobMeasuresTheTrueShadowOfItsSphereOrCapsule) {
    // Under a low, slanted sun: the shadow of every point of a sphere's rim square to the sun must
    // lie exactly at the blob's radius in the blob's own frame, and that of the centre at 0.
    const glm::vec3 sun = glm::normalize(glm::vec3(-0.45f, 0.8f, -0.35f));
    const float radius = 0.5f;
    struct Shape {
        glm::vec3 a, b;
    };
    for (Shape shape : {Shape{{1, 2, 1}, {1, 2, 1}}, Shape{{1, 2.5f, 1}, {2, 1.2f, 0.5f}}}) {
        ShadowDecals d = Park(sun);
        ASSERT_TRUE(d.AddBlob(shape.a, shape.b, radius));
        ASSERT_EQ(d.vertices().size(), 4u);
        const auto& v = d.vertices();
        const glm::vec3 stadium = v[0].shape;
        // The quad maps its frame to the floor affinely: solve a floor point's frame position.
        glm::vec2 o(v[0].position.x, v[0].position.z), e1 = glm::vec2(v[1].position.x, v[1].position.z) - o,
                                                       e2 = glm::vec2(v[3].position.x, v[3].position.z) - o;
        glm::vec2 l0 = v[0].local, f1 = v[1].local - l0, f2 = v[3].local - l0;
        auto frame = [&](glm::vec3 p) {
            glm::vec2 q = glm::vec2(p.x, p.z) - o;
            float det = e1.x * e2.y - e1.y * e2.x;
            float s = (q.x * e2.y - q.y * e2.x) / det, t = (e1.x * q.y - e1.y * q.x) / det;
            return l0 + f1 * s + f2 * t;
        };
        auto distance = [&](glm::vec2 l) {
            return glm::length(glm::vec2(std::max(std::abs(l.x) - stadium.x, 0.0f), l.y));
        };
        auto ground = [&](glm::vec3 p) { return p - sun * (p.y / sun.y); };
        EXPECT_NEAR(stadium.y, radius, 1e-6f);
        EXPECT_NEAR(distance(frame(ground((shape.a + shape.b) * 0.5f))), 0, 1e-4f);
        glm::vec3 across = glm::normalize(glm::cross(sun, glm::vec3(0, 1, 0))), up = glm::cross(across, sun);
        for (int i = 0; i < 12; ++i) {
            float t = 6.2831853f * static_cast<float>(i) / 12;
            glm::vec3 rim = std::cos(t) * across + std::sin(t) * up;
            // A rim point at either end: the one further out of the stadium is on its outline.
            float da = distance(frame(ground(shape.a + rim * radius)));
            float db = distance(frame(ground(shape.b + rim * radius)));
            EXPECT_LE(std::min(da, db), radius + 1e-3f) << i;
            EXPECT_GE(std::max(da, db), radius - 1e-3f) << i;
        }
    }
}

TEST(ShadowDecalsTest, CoresComeBeforeEveryRimInTheDrawOrder) {
    ShadowDecals d = Park(kOverhead);
    auto one = Box({0, 1, 0}, glm::vec3(1)), two = Box({3, 1, 0}, glm::vec3(1));
    ASSERT_TRUE(d.AddCaster(one));
    ASSERT_TRUE(d.AddBlob({1, 1, 1}, {1, 2, 1}, 0.2f));
    ASSERT_TRUE(d.AddCaster(two));
    d.Finish();
    // Two square cores (2 triangles each), then one blob quad, then two rims of 4 quads each.
    EXPECT_EQ(d.blobStart(), 12u);
    EXPECT_EQ(d.cores(), 18u);
    EXPECT_EQ(d.indices().size(), 18u + 2 * 4 * 6);
    for (size_t i = 0; i < d.indices().size(); ++i) {
        ASSERT_LT(d.indices()[i], d.vertices().size());
        const ShadowDecals::Vertex& v = d.vertices()[d.indices()[i]];
        bool blob = v.shape.y > 0;
        EXPECT_EQ(blob, i >= d.blobStart() && i < d.cores()) << i;
        if (i < d.blobStart()) {
            EXPECT_GT(v.darkness, 0) << "an outline's core fades nowhere";
        }
    }
}

TEST(ShadowDecalsTest, DegenerateOrBrokenCastersCastNothing) {
    ShadowDecals d = Park(kOverhead);
    const float nan = std::nanf(""), infinity = INFINITY;
    std::array<glm::vec3, 2> two{glm::vec3(0, 1, 0), glm::vec3(1, 1, 0)};
    std::array<glm::vec3, 3> upright{glm::vec3(0, 1, 0), glm::vec3(0, 2, 0), glm::vec3(0, 3, 0)};
    auto broken = Box({0, 1, 0}, glm::vec3(1));
    broken[3].x = nan;
    EXPECT_FALSE(d.AddCaster(two));
    EXPECT_FALSE(d.AddCaster(upright));  // a pole seen straight down along the sun: no area
    EXPECT_FALSE(d.AddCaster(broken));
    EXPECT_FALSE(d.AddBlob({0, 1, 0}, {0, 1, 0}, 0));
    EXPECT_FALSE(d.AddBlob({0, 1, 0}, {infinity, 1, 0}, 0.5f));
    EXPECT_FALSE(d.AddBlob({0, 1, 0}, {0, 1, 0}, nan));
    d.Finish();
    EXPECT_TRUE(d.indices().empty());
    // A tilted receiver takes no shadows: the decals lie level.
    ShadowDecals tilted;
    tilted.Begin(kOverhead);
    tilted.AddReceiver(glm::rotate(glm::mat4(1), 0.3f, glm::vec3(1, 0, 0)) * Placed({0, 0, 0}, {40, 1, 40}),
                       0, 0.5f, false);
    EXPECT_TRUE(tilted.receivers().empty());
}

TEST(ShadowDecalsTest, ACapsuleKeepsTheShadersRoundEndsUnderAnyScale) {
    glm::mat4 limb = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1), {1, 2, 3}), glm::radians(90.0f), glm::vec3(0, 0, 1)),
        glm::vec3(0.2f, 1.0f, 0.4f));
    glm::vec3 a, b;
    float radius;
    ShadowDecals::CapsuleEnds(limb, a, b, radius);
    EXPECT_NEAR(radius, 0.1f, 1e-6f);  // half the thinner cross scale
    // Laid along -x by the turn, its end spheres 1 - 2 * 0.1 apart.
    EXPECT_NEAR(glm::length(a - b), 0.8f, 1e-5f);
    EXPECT_NEAR(glm::length((a + b) * 0.5f - glm::vec3(1, 2, 3)), 0, 1e-5f);
    EXPECT_NEAR(std::abs(a.x - b.x), 0.8f, 1e-5f);
    // Shorter than it is thick: a sphere.
    ShadowDecals::CapsuleEnds(Placed({0, 0, 0}, {1, 0.5f, 1}), a, b, radius);
    EXPECT_EQ(a, b);
    EXPECT_FLOAT_EQ(radius, 0.5f);
}

TEST(ShadowDecalsTest, AMeshOutlineKeepsItsExtremePointsOnly) {
    MeshBuilder box, sphere;
    box.AddBox({0, 0.5f, 0}, {2, 1, 4});
    sphere.AddSphere({0, 0, 0}, 0.5f, 18, 12);
    std::vector<glm::vec3> corners = ShadowDecals::OutlinePoints(box.vertices);
    EXPECT_EQ(corners.size(), 8u);
    for (glm::vec3 p : corners) {
        EXPECT_FLOAT_EQ(std::abs(p.x), 1);
        EXPECT_TRUE(p.y == 0 || p.y == 1);
        EXPECT_FLOAT_EQ(std::abs(p.z), 2);
    }
    std::vector<glm::vec3> round = ShadowDecals::OutlinePoints(sphere.vertices);
    EXPECT_GE(round.size(), 14u);
    EXPECT_LE(round.size(), 26u);
    for (glm::vec3 p : round) EXPECT_NEAR(glm::length(p), 0.5f, 1e-4f);
    EXPECT_TRUE(ShadowDecals::OutlinePoints({}).empty());
}

}  // namespace
}  // namespace sp
