// Render data: renderers sharing what they show, lines, the system's lists of
// live components, the main camera and its projection, and the follow rig.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDataSystem.h"

namespace sp {
namespace {

// Compares axis by axis, so eps bounds the error on each axis and not the distance between the
// points.
bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

class RenderDataTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
    // Added before a test creates its objects, so components register as they go live. Declared
    // after the engine, which it refers to and which therefore outlives the reference.
    RenderDataSystem& render = engine.AddSystem<RenderDataSystem>(engine);
};

TEST_F(RenderDataTest, CopyFromTakesMeshAndMaterialOnly) {
    MeshRenderer* ball = scene.CreateObject("ball")->AddComponent<MeshRenderer>();
    ball->mesh = "sphere";
    ball->material.colour = {1, 0.5f, 0, 1};
    ball->material.pattern = "basketball";
    ball->material.emission = {0.1f, 0, 0};
    ball->castShadows = false;

    MeshRenderer* slot = scene.CreateObject("slot")->AddComponent<MeshRenderer>();
    // The slot differs from the ball in both flags, visible here and castShadows above, so copying
    // either one along would be noticed.
    slot->visible = false;
    slot->CopyFrom(*ball);
    EXPECT_EQ(slot->mesh, "sphere");
    EXPECT_EQ(slot->material, ball->material);
    EXPECT_TRUE(slot->castShadows) << "the slot's own settings stay";
    EXPECT_FALSE(slot->visible);

    ball->material.pattern = "football";
    EXPECT_EQ(slot->material.pattern, "basketball") << "a copy, not a link";
}

TEST_F(RenderDataTest, SystemListsLiveRenderersInTheOrderTheyWentLive) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b");
    MeshRenderer* ra = a->AddComponent<MeshRenderer>();
    MeshRenderer* rb = b->AddComponent<MeshRenderer>();
    LineRenderer* line = b->AddComponent<LineRenderer>();
    EXPECT_EQ(render.meshRenderers(), (std::vector<MeshRenderer*>{ra, rb}));
    EXPECT_EQ(render.lineRenderers(), (std::vector<LineRenderer*>{line}));

    a->SetActive(false);
    EXPECT_EQ(render.meshRenderers(), (std::vector<MeshRenderer*>{rb}));
    a->SetActive(true);
    // Coming back puts a renderer at the end: the list follows when it last went live, not when it
    // was created.
    EXPECT_EQ(render.meshRenderers(), (std::vector<MeshRenderer*>{rb, ra}));
    rb->SetEnabled(false);
    EXPECT_EQ(render.meshRenderers(), (std::vector<MeshRenderer*>{ra}));

    // The line is still listed although its neighbour rb is disabled, as enabling works per
    // component. Destroy is deferred, so a frame has to pass before the list is empty.
    scene.Destroy(b);
    engine.Frame(1 / 60.0f);
    EXPECT_TRUE(render.lineRenderers().empty());
}

// Covers both orders that the fixture cannot: the renderer is live before the system exists, and
// the system is freed while the renderer is still live.
TEST(RenderDataSystemLifetime, AdoptsWhatIsLiveAndLetsGoWhenItGoesFirst) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("o");
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    auto system = std::make_unique<RenderDataSystem>(engine);
    EXPECT_EQ(system->meshRenderers(), (std::vector<MeshRenderer*>{r}));
    // The renderer must forget the system here, since going inactive below would otherwise call
    // into freed memory.
    system.reset();
    o->SetActive(false);  // must not reach the freed system
    engine.scene().DestroyImmediate(o);
}

TEST_F(RenderDataTest, LineRendererKeepsItsPoints) {
    SceneObject* o = scene.CreateObject("aim");
    LineRenderer* line = o->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 2, 4});
    line->SetPosition(2, {0, 0, 8});
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(1), glm::vec3(0, 2, 4));

    // Growing adds zero points at the end, and shrinking cuts from the end, so the indices of the
    // surviving points do not change.
    line->SetPositionCount(4);
    EXPECT_EQ(line->GetPosition(2), glm::vec3(0, 0, 8)) << "growing keeps the points";
    EXPECT_EQ(line->GetPosition(3), glm::vec3(0));
    line->SetPositionCount(2);
    EXPECT_EQ(std::vector<glm::vec3>(line->positions().begin(), line->positions().end()),
              (std::vector<glm::vec3>{{0, 0, 0}, {0, 2, 4}}));

    o->transform.SetPosition({10, 0, 0});
    EXPECT_EQ(line->WorldPosition(1), glm::vec3(0, 2, 4)) << "world-space points ignore the object";
    // The stored points stay as they were; only their reading changes. Point 1 is now local to the
    // object: (10, 0, 0) + (0, 2, 4) = (10, 2, 4).
    line->useWorldSpace = false;
    EXPECT_EQ(line->WorldPosition(1), glm::vec3(10, 2, 4));

    const glm::vec3 arc[] = {{1, 1, 1}, {2, 2, 2}};
    line->SetPositions(arc);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), glm::vec3(2, 2, 2));
}

TEST_F(RenderDataTest, MainCameraIsTheFirstLiveOneTagged) {
    SceneObject* minimap = scene.CreateObject("minimap");
    // Created first and live, so it would be picked if the tag were not looked at.
    minimap->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), nullptr) << "untagged cameras are not main";

    SceneObject* first = scene.CreateObject("first");
    first->tag = "MainCamera";
    Camera* a = first->AddComponent<Camera>();
    SceneObject* second = scene.CreateObject("second");
    second->tag = "MainCamera";
    Camera* b = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), a);
    // Two ways of dropping out are tried: disabling the component here, and deactivating the whole
    // object below. Either passes the role to the next tagged camera, or to none.
    a->SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), b);
    second->SetActive(false);
    EXPECT_EQ(Camera::Main(engine), nullptr);
}

// No render data system is added, so there is no list of live cameras to consult and Main has to
// manage without one.
TEST(CameraWithoutSystem, MainIsFoundByLookingThroughTheScene) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("cam");
    o->tag = "MainCamera";
    Camera* c = o->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), c);
}

TEST_F(RenderDataTest, CameraYawAndProjection) {
    SceneObject* o = scene.CreateObject("cam");
    Camera* cam = o->AddComponent<Camera>();
    o->transform.SetEulerAngles({0, 90, 0});  // looking along +X
    EXPECT_NEAR(cam->Yaw(), 90, 1e-3f);
    // The pitch of 50 degrees is there to show that looking down does not disturb the yaw.
    o->transform.SetEulerAngles({50, 270, 0});
    EXPECT_NEAR(cam->Yaw(), 270, 1e-3f);

    // The glm constructor takes w first, so this is the identity rotation.
    o->transform.SetPositionAndRotation({0, 0, 0}, glm::quat(1, 0, 0, 0));  // looking along +Z
    const glm::vec2 screen{1280, 720};
    glm::vec3 ahead = cam->WorldToScreenPoint({0, 0, 10}, screen);
    EXPECT_TRUE(Near(ahead, {640, 360, 10})) << "straight ahead is the centre, 10 units deep";
    glm::vec3 right = cam->WorldToScreenPoint({2, 0, 10}, screen);
    glm::vec3 up = cam->WorldToScreenPoint({0, 2, 10}, screen);
    // Screen coordinates grow to the right and upwards, with (0, 0) at the lower left; z carries
    // the depth in world units and turns negative behind the camera.
    EXPECT_GT(right.x, 640);
    EXPECT_NEAR(right.y, 360, 1e-3f);
    EXPECT_GT(up.y, 360);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}, screen).z, 0) << "behind the camera";

    // At the edge of the vertical field of view: the top of the screen.
    float half = glm::radians(cam->fieldOfView / 2);
    // The field of view is the full vertical angle in degrees. A point 10 * tan(half) up at depth
    // 10 lies on its upper edge: 360 + 360 = 720.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 10 * std::tan(half), 10}, screen).y, 720, 0.05f);
}

TEST_F(RenderDataTest, NarrowScreensKeepTheHorizontalViewBelowTheKeptAspect) {
    SceneObject* o = scene.CreateObject("cam");
    Camera* cam = o->AddComponent<Camera>();
    // Below this aspect the horizontal view is held at what 16:9 would show, and the vertical view
    // grows instead. In the line below, the multiplication by 16 comes first and in floating
    // point; a bracketed 16 / 9 would be integer division and give 1.
    cam->keepWidthBelowAspect = 16.0f / 9.0f;
    // The point at the right edge of a 1280x720 view, 10 units ahead.
    float halfWidth = 10 * std::tan(glm::radians(cam->fieldOfView / 2)) * 16 / 9;
    struct Case {
        glm::vec2 screen;
        bool keepsWidth;  // false: the vertical view is kept, so the edge point leaves the screen
    };
    // The first screen sits exactly on the limit, where both rules agree. 720x1280 and 1000x1000
    // are narrower and keep the edge point on their right edge. 2560x1080 has an aspect of 2.37,
    // so the point falls at 1280 + 1280 * 1.78 / 2.37 = 2240, well inside.
    for (Case c : {Case{{1280, 720}, true}, Case{{720, 1280}, true}, Case{{1000, 1000}, true},
                   Case{{2560, 1080}, false}}) {
        glm::vec3 edge = cam->WorldToScreenPoint({halfWidth, 0, 10}, c.screen);
        if (c.keepsWidth)
            EXPECT_NEAR(edge.x, c.screen.x, 0.05f) << c.screen.x << "x" << c.screen.y;
        else
            EXPECT_LT(edge.x, c.screen.x - 1) << "wider than the kept aspect: the vertical view rules";
        EXPECT_NEAR(edge.y, c.screen.y / 2, 0.05f);
    }
    // Zero switches the rule off. On 720x1280 the point then lands near 360 + 360 * 1.78 / 0.5625
    // = 1498, beyond twice the width.
    cam->keepWidthBelowAspect = 0;
    EXPECT_GT(cam->WorldToScreenPoint({halfWidth, 0, 10}, {720, 1280}).x, 720 * 2)
        << "off: portrait sees narrow";
}

TEST_F(RenderDataTest, CameraFollowFramesBetweenTargetAndFocusAndZoomsAlongTheOffset) {
    SceneObject* player = scene.CreateObject("player");
    SceneObject* rig = scene.CreateObject("camera");
    CameraFollow* follow = rig->AddComponent<CameraFollow>();
    follow->target = player;
    follow->offset = {0, 10, -10};
    // Without smoothing a single frame reaches the final position, so the cases do not depend on
    // one another.
    follow->smoothing = 0;
    player->transform.SetPosition({2, 0, 0});
    // Expected is target + weight * (focus - target) + lead + zoom * offset. For the last case:
    // (2, 0, 10) + (1, 0, 3) + (0, 20, -20) = (3, 20, -7). The odd inputs are covered too: a
    // weight of 7 acts as 1, and a zoom of 0 acts as 1, so the camera does not collapse onto the
    // target.
    struct Case {
        glm::vec3 focus;
        float weight, zoom;
        glm::vec3 lead;
        glm::vec3 expected;
    };
    // The lead moves the framed point whatever the focus and is not zoomed.
    for (Case c : {Case{{0, 0, 20}, 0, 1, {}, {2, 10, -10}}, Case{{2, 0, 20}, 0.5f, 1, {}, {2, 10, 0}},
                   Case{{2, 0, 20}, 1, 2, {}, {2, 20, 0}}, Case{{2, 0, 20}, 7, 1, {}, {2, 10, 10}},
                   Case{{0, 0, 0}, 0, 0, {}, {2, 10, -10}}, Case{{0, 0, 0}, 0, 1, {0, 0, 4}, {2, 10, -6}},
                   Case{{2, 0, 20}, 0.5f, 2, {1, 0, 3}, {3, 20, -7}}}) {
        follow->focusPoint = c.focus;
        follow->focusWeight = c.weight;
        follow->zoom = c.zoom;
        follow->lead = c.lead;
        engine.Frame(1 / 60.0f);
        EXPECT_TRUE(Near(rig->transform.Position(), c.expected))
            << c.weight << " " << c.zoom << " " << c.lead.z;
        // The view direction is the reverse of the offset, whatever point is framed. Zoom only
        // scales the offset, so it cannot tilt the camera.
        EXPECT_TRUE(Near(rig->transform.Forward(), glm::normalize(glm::vec3(0, -1, 1)))) << "the angle stays";
    }
}

TEST_F(RenderDataTest, CameraFollowSnapsOrEasesAfterItsTargetAndAimsAlongTheOffset) {
    SceneObject* player = scene.CreateObject("player");
    SceneObject* rig = scene.CreateObject("camera");
    CameraFollow* follow = rig->AddComponent<CameraFollow>();
    follow->target = player;
    follow->offset = {0, 10, -10};

    // Places the rig at once, without a frame and without easing, although smoothing is still at
    // its default.
    follow->SnapToTarget();
    EXPECT_TRUE(Near(rig->transform.Position(), {0, 10, -10}));
    EXPECT_TRUE(Near(rig->transform.Forward(), glm::normalize(glm::vec3(0, -1, 1))));
    EXPECT_NEAR(rig->transform.EulerAngles().x, 45, 1e-2f) << "pitched down 45 degrees";

    // Eases: partway after a frame, there after a couple of seconds, via the engine's frames.
    player->transform.SetPosition({0, 0, 30});
    engine.Frame(1 / 60.0f);
    float z = rig->transform.Position().z;
    // The goal is z = 30 - 10 = 20, so one frame must end strictly between the old -10 and 20:
    // moving, but not there yet.
    EXPECT_GT(z, -10);
    EXPECT_LT(z, 20);
    // Three seconds of frames, in which the gap of up to 30 units has to shrink below 0.01.
    for (int i = 0; i < 180; ++i) engine.Frame(1 / 60.0f);
    EXPECT_TRUE(Near(rig->transform.Position(), {0, 10, 20}, 1e-2f));
    EXPECT_TRUE(Near(rig->transform.Forward(), glm::normalize(glm::vec3(0, -1, 1))));

    follow->smoothing = 0;
    player->transform.SetPosition({5, 0, 0});
    engine.Frame(1 / 60.0f);
    EXPECT_TRUE(Near(rig->transform.Position(), {5, 10, -10})) << "no smoothing snaps";
}

}  // namespace
}  // namespace sp
