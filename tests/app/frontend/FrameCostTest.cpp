// What the renderer leaves out to save frame time must never change the picture: the sky is skipped
// only when a floor hides it, and the coarse stand-ins keep their mesh's outline.
#include <gtest/gtest.h>

#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "app/frontend/MeshBuilder.h"
#include "app/frontend/ProceduralMeshes.h"
#include "app/frontend/SceneRenderer.h"

namespace sp {
namespace {

// One view and one floor, with the answer expected. The floor is described by centre and size
// because the test scales a unit plane, so a size of 400 reaches 200 to either side of the centre.
struct CoverCase {
    const char* what;
    glm::vec3 eye, target;
    glm::vec3 floorCentre, floorSize;  // a unit plane scaled: x and z its size
    bool covered;
};

// Every false case breaks one condition for hiding the sky: corner rays must meet the floor,
// inside its edges, from above and before the far plane.
TEST(FrameCostTest, TheSkyIsLeftOutOnlyWhenOneFloorHidesEveryCorner) {
    // In the first case the eye is 20 up and tilted about 55 degrees down. With 22.5 degrees of
    // view either side, the middle of the picture sees the floor from about z = -10 to 17. The 10
    // x 10 floor ends at z = 5, so it leaves gaps.
    const CoverCase cases[] = {
        {"looking down on a park-sized floor", {0, 20, -14}, {0, 0, 0}, {0, 0, 400}, {400, 1, 1900}, true},
        {"looking at the horizon", {0, 2, -14}, {0, 2, 10}, {0, 0, 400}, {400, 1, 1900}, false},
        {"a floor smaller than the view", {0, 20, -14}, {0, 0, 0}, {0, 0, 0}, {10, 1, 10}, false},
        {"a floor beside the view", {0, 20, -14}, {0, 0, 0}, {300, 0, 0}, {100, 1, 100}, false},
        {"under the floor, looking up at it", {0, -20, -14}, {0, 0, 0}, {0, 0, 0}, {400, 1, 400}, false},
        {"a floor past the far plane", {0, 400, -14}, {0, 0, 0}, {0, 0, 0}, {4000, 1, 4000}, false},
    };
    for (const CoverCase& c : cases) {
        // The far plane at 220 matters to the last case: from 400 up, the floor lies beyond it and
        // would be clipped, leaving the sky in view.
        glm::mat4 viewProj = glm::perspective(glm::radians(45.0f), 16.0f / 9, 0.3f, 220.0f) *
                             glm::lookAt(c.eye, c.target, glm::vec3(0, 1, 0));
        glm::mat4 floor = glm::scale(glm::translate(glm::mat4(1), c.floorCentre), c.floorSize);
        EXPECT_EQ(SceneRenderer::FloorCoversScreen(glm::inverse(viewProj), glm::inverse(floor), 0), c.covered)
            << c.what;
    }
    // A box's top face is half a unit up in its own space.
    glm::mat4 viewProj = glm::perspective(glm::radians(45.0f), 16.0f / 9, 0.3f, 220.0f) *
                         glm::lookAt(glm::vec3(0, 20, -14), glm::vec3(0), glm::vec3(0, 1, 0));
    // The top lies at 10 + 30 / 2 = 25, above the eye at 20.
    glm::mat4 box = glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 10, 0)), glm::vec3(400, 30, 400));
    EXPECT_FALSE(SceneRenderer::FloorCoversScreen(glm::inverse(viewProj), glm::inverse(box), 0.5f))
        << "the camera is inside the box, under its top face";
    // Here the top is at -0.5 + 0.5 = 0, well below the eye, so the same view is covered.
    box = glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, -0.5f, 0)), glm::vec3(400, 1, 400));
    EXPECT_TRUE(SceneRenderer::FloorCoversScreen(glm::inverse(viewProj), glm::inverse(box), 0.5f));
}

TEST(FrameCostTest, CoarseStandInsKeepTheOutlineWithFewerTriangles) {
    for (std::string_view name : {"sphere", "basketball", "football", "baseball", "golfball", "capsule"}) {
        MeshBuilder full;
        PatternId pattern;
        ASSERT_TRUE(BuildNamedMesh(name, full, pattern)) << name;
        for (Detail detail : {Detail::Tiny, Detail::Small}) {
            MeshBuilder coarse;
            ASSERT_TRUE(BuildCoarseMesh(name, detail, coarse)) << name;
            EXPECT_LT(coarse.indices.size(), full.indices.size()) << name;
            // One percent of the full radius: a mesh of radius 0.5 may differ by 0.005.
            EXPECT_NEAR(coarse.BoundingRadius(), full.BoundingRadius(), full.BoundingRadius() * 0.01f)
                << name;
        }
    }
    MeshBuilder none;
    for (std::string_view name : {"hoop", "cube", "plane", "nonsense"})
        EXPECT_FALSE(BuildCoarseMesh(name, Detail::Tiny, none)) << name;
}

TEST(FrameCostTest, TheCameraStepsDownToCoarserMeshesOnlyAsTheyShrinkOnScreen) {
    // Empty meshes are enough, since only the addresses of the chosen ones are compared.
    GpuMesh coarse, small, full, tinyOnly, smallOnly;
    full.coarse = &coarse;
    full.small = &small;
    tinyOnly.coarse = &coarse;  // a tiny stand-in without a small version keeps the full mesh
    smallOnly.small = &small;
    struct Case {
        const GpuMesh* mesh;
        float pixels;
        const GpuMesh* drawn;
    };
    // The pairs 24/23 and 14/13 pin both switch points, so changing either threshold means
    // changing these rows. With no coarse mesh, a tiny object falls back to the small one.
    const Case cases[] = {
        {&full, 200, &full},       {&full, 24, &full},      {&full, 23, &small},
        {&full, 14, &small},       {&full, 13, &coarse},    {&full, 0.5f, &coarse},
        {&tinyOnly, 5, &tinyOnly}, {&smallOnly, 5, &small}, {&smallOnly, 30, &smallOnly},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneRenderer::DetailFor(*c.mesh, c.pixels), c.drawn) << c.pixels << " pixels";
}

}  // namespace
}  // namespace sp
