// The aim line's curve for a few step counts (single-precision steps decide
// whether the end point is on it), its markers, its peak, and hide and show.
#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/AimLineManager.h"

namespace sp::game::testing {
namespace {

// Checks the aim line by building a small rig of a line renderer, an aim line manager and three
// control points, then comparing the drawn points and markers with what a step count should give.
// Build must run first in each test, since it creates the rig and runs the frame after which
// SetLine can be called. The parameterised test covers several step counts, while the others use 8
// steps to check hiding, redrawing and the single instance.
struct CurveCase {
    float vertexCount;
    int points;
    bool endsOnEndPoint;
};

// The plain TEST_F tests have no parameter, so Build takes the step count as an argument and
// leaves GetParam to the TEST_P body.
class AimLineTest : public ::testing::TestWithParam<CurveCase> {
protected:
    void Build(float vertexCount) {
        // Created inactive, so the manager's references, step count and marker prefab are all set
        // before SetActive brings it to life.
        SceneObject* o = engine.scene().CreateObject("AimLine", nullptr, false);
        line = o->AddComponent<LineRenderer>();
        aim = o->AddComponent<AimLineManager>();
        auto point = [&](glm::vec3 at) {
            SceneObject* p = engine.scene().CreateObject("Point", &o->transform);
            p->transform.SetPosition(at);
            return Ref<SceneObject>(p);
        };
        aim->startPoint = point(kStart);
        aim->peakPoint = point({0, 0, 0});
        aim->endPoint = point(kEnd);
        aim->_lineRenderer = line;
        aim->vertexCount = vertexCount;
        aim->point2YPosition = 5;
        aim->spherePrefab = &marker;
        o->SetActive(true);
        engine.Frame(1 / 60.0f);
    }

    static constexpr glm::vec3 kStart{0, 1, 0}, kEnd{8, 3, 4};
    Engine engine;
    Template marker{"Marker", true, [](SceneObject& root) { root.AddComponent<MeshRenderer>(); }};
    LineRenderer* line = nullptr;
    AimLineManager* aim = nullptr;
};

TEST_P(AimLineTest, DrawsOnePointPerStepAndAMarkerOnEachButAReachedEnd) {
    const CurveCase& c = GetParam();
    Build(c.vertexCount);
    ASSERT_EQ(aim->sphereList.size(), static_cast<size_t>(c.vertexCount)) << "made before the first frame";
    EXPECT_EQ(aim->ShownMarkers(), 0);
    aim->SetLine();
    ASSERT_EQ(line->positionCount(), c.points);
    EXPECT_EQ(line->GetPosition(0), kStart);
    float toEnd = glm::length(line->GetPosition(c.points - 1) - kEnd);
    // Steps of 1/8 add up to exactly 1, giving 9 points. Ten steps of 0.1 pass 1 in single
    // precision, so the tenth point, at about 0.9, is the last.
    if (c.endsOnEndPoint)
        EXPECT_LT(toEnd, 1e-3f) << "the last step lands on 1, or within a rounding of it";
    else
        EXPECT_GT(toEnd, 0.1f);
    // There is one marker per step: with 8 steps the ninth point, the end, has none, while with 10
    // steps each of the 10 points has one.
    EXPECT_EQ(aim->ShownMarkers(), static_cast<int>(c.vertexCount));
    for (size_t i = 0; i < aim->sphereList.size(); ++i)
        EXPECT_EQ(aim->sphereList[i]->transform.Position(), line->GetPosition(static_cast<int>(i)));
    // The middle control point: midway in X and Z, at its own height whatever the ends' heights.
    EXPECT_EQ(aim->peakPoint->transform.Position(), glm::vec3(4, 5, 2));
}

INSTANTIATE_TEST_SUITE_P(Counts, AimLineTest,
                         ::testing::Values(CurveCase{1, 2, true}, CurveCase{8, 9, true},
                                           // Ten single-precision steps of 0.1 overshoot 1.
                                           CurveCase{10, 10, false}, CurveCase{16, 17, true},
                                           CurveCase{1000, 1001, true}),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores, so the count
                             // is cast to int; as a float it would print with a decimal point.
                             return std::to_string(static_cast<int>(info.param.vertexCount));
                         });

TEST_F(AimLineTest, HiddenAndShownAgainDrawsTheSameCurve) {
    Build(8);
    aim->SetLine();
    // A copy is needed because HideLine empties the line before the comparison.
    std::vector<glm::vec3> first(line->positions().begin(), line->positions().end());
    aim->HideLine();
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_EQ(aim->ShownMarkers(), 0);
    aim->SetLine();
    EXPECT_EQ(std::vector<glm::vec3>(line->positions().begin(), line->positions().end()), first);
    EXPECT_EQ(aim->ShownMarkers(), 8);
}

TEST_F(AimLineTest, ASecondAimLineRemovesItself) {
    Build(8);
    SceneObject* other = engine.scene().CreateObject("Other");
    other->AddComponent<AimLineManager>();
    // The frame gives the second manager time to remove its whole object, not just the component,
    // while instance stays with the first.
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(AimLineManager::instance, aim);
    EXPECT_EQ(engine.scene().Find("Other"), nullptr);
}

}  // namespace
}  // namespace sp::game::testing
