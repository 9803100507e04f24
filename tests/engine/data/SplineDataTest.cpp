// Spline paths and followers read from scene data: points as x, y, z triples,
// bounded in count and size, and a follower that runs on the path it names.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/SceneData.h"
#include "engine/render/RenderDataSystem.h"
#include "engine/render/SplinePath.h"

namespace sp {
namespace {

// Scene data builds the path and its follower: points as x, y, z triples, the follower naming its path.
TEST(SplineDataTest, ScenesBuildAPathAndAFollowerThatRunsOnIt) {
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    LoadResult loaded = SceneData::LoadString(R"({ "templates": { "T": { "children": [
        { "name": "Track", "components": [ { "type": "SplinePath", "points": [0, 0, 0, 0, 0, 10, 0, 0, 20] } ] },
        { "name": "Runner", "components": [ { "type": "SplineFollower", "path": "@Track", "speed": 5,
                                              "lateralOffset": 2 } ] } ] } } })",
                                              "track.json", registry);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    Engine engine;
    engine.AddSystem<RenderDataSystem>(engine);
    SceneObject* root = engine.scene().Instantiate(loaded.data->Get("T"));
    auto* path = root->transform.Find("Track")->gameObject()->GetComponent<SplinePath>();
    ASSERT_EQ(path->points().size(), 3u);
    EXPECT_NEAR(path->length(), 20, 1e-3f);
    for (int i = 0; i < 60; ++i) engine.Frame(1 / 60.0f);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(root->transform.Find("Runner")->Position(), glm::vec3(2, 0, 5), 0.01f)));

    const struct {
        const char* points;
        const char* error;
    } bad[] = {
        {"[0, 0, 0, 1]", "expected x, y, z of 2 to 1024 control points, found an array of 4"},
        {"[0, 0, 0]", "expected x, y, z of 2 to 1024 control points, found an array of 3"},
        {"[0, 0, 0, 0, 0, 1e9]", "expected coordinates within 100000 units, found an array of 6"},
    };
    for (const auto& b : bad) {
        LoadResult refused = SceneData::LoadString(
            std::string(R"({ "templates": { "T": { "components": [ { "type": "SplinePath", "points": )") +
                b.points + " } ] } } }",
            "track.json", registry);
        EXPECT_FALSE(refused.ok) << b.points;
        EXPECT_EQ(refused.error, std::string("track.json: /templates/T/components/0/points: ") + b.error);
    }
}

}  // namespace
}  // namespace sp
