// The side scenes' scripts on small scenes written for each test: the runner's
// animation calls and finish fill, obstacles spawned and opened, the launcher and
// its projectiles, the demo character's keys and the rolled ball.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "content/GameComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/SceneData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderDataSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/side_modes/AnimationSystem.h"
#include "game/side_modes/AnimatorDisplay.h"
#include "game/side_modes/FinishPlatform.h"
#include "game/side_modes/Launcher.h"
#include "game/side_modes/ObstacleDisplay.h"
#include "game/side_modes/PlayerController.h"
#include "game/side_modes/Projectile.h"

namespace sp::game::testing {
namespace {

// The registry is filled once, on the first call, and the same const instance then serves each
// load in this file. Both the engine's and the game's component types must be registered, because
// the scenes below mix them.
const ComponentRegistry& Registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        RegisterEngineComponents(r);
        RegisterGameComponents(r);
        return r;
    }();
    return registry;
}

// The templates text is pasted straight in front of the "Scene" key, so when it isn't empty it
// must end with a comma, as the template constants below do. Scene children are given without a
// trailing comma.
LoadResult Load(const std::string& sceneChildren, const std::string& templates = "") {
    const std::string text =
        R"({ "templates": { )" + templates + R"( "Scene": { "children": [ )" + sceneChildren + " ] } } }";
    return SceneData::LoadString(text, "test.json", Registry());
}

// A small scene, instantiated; every test writes the objects it needs.
class SideScene {
public:
    SideScene() {
        engine.AddSystem<PhysicsWorld>(engine);
        engine.AddSystem<UiSystem>(engine);
        engine.AddSystem<AnimatorSystem>(engine);
        engine.AddSystem<RenderDataSystem>(engine);
    }
    // The EXPECT reports the loader's message, and the returned bool lets the caller's ASSERT_TRUE
    // end the test before it touches a root that was never set. The loaded data is kept in a
    // member, so it outlives this call and stays around while the scene runs.
    bool Build(const std::string& sceneChildren, const std::string& templates = "") {
        LoadResult loaded = Load(sceneChildren, templates);
        EXPECT_TRUE(loaded.ok) << loaded.error;
        if (!loaded.ok) return false;
        data = std::move(loaded.data);
        root = engine.scene().Instantiate(data->Get("Scene"));
        return true;
    }
    // Paths start below the root, as in "Group/Points/P1". The result of the lookup is
    // dereferenced unchecked, so the path has to exist.
    SceneObject* Find(std::string_view path) const { return root->transform.Find(path)->gameObject(); }
    template <class T>
    T* Get(std::string_view path) const {
        return Find(path)->GetComponent<T>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1 / 60.0f);
    }
    // Rounds up to whole frames: 0.98 s is 58.8 and runs 59. The small amount taken off keeps a
    // product that lands a hair above a whole number from costing one more frame, so 1.5 s stays
    // at 90.
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s * 60 - 1e-4f))); }
    int CountNamed(std::string_view name) {
        int n = 0;
        engine.scene().ForEachObject([&](SceneObject& o) { n += o.name == name; });
        return n;
    }

    Engine engine;
    std::unique_ptr<SceneData> data;
    SceneObject* root = nullptr;
};

// Each shipped side scene loads with every rule kept and has its root.
TEST(SideScenesTest, TheShippedSideScenesLoad) {
    for (const char* scene : {"versus", "runner", "demo"}) {
        LoadResult loaded =
            SceneData::LoadFile(std::string(SP_CONTENT_DIR) + "/side_modes/" + scene + ".json", Registry());
        // Stops here on a failed load, because the next line reads through the loaded data.
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_NE(loaded.data->Find("Scene"), nullptr) << scene;
    }
}

// ---- AnimatorDisplay ----

const char* kRunner = R"({ "name": "Runner", "components": [ { "type": "HumanoidRig" },
    { "type": "Animator", "controller": "player" }, { "type": "AnimatorDisplay" } ] })";

// The flags that are set, by name.
std::string Flags(const AnimatorDisplay& a) {
    // The names are joined in a fixed order with spaces, so comparing with one name also proves
    // that the other flags are clear: two set flags would read "idle jump", and none gives an
    // empty string.
    std::string on;
    const std::pair<bool, const char*> flags[] = {
        {a.isIdle, "idle"},   {a.isWalk, "walk"},     {a.isRun, "run"},
        {a.isJump, "jump"},   {a.isAttack, "attack"}, {a.isSlide, "slide"},
        {a.isDodge, "dodge"}, {a.isBlock, "block"},   {a.isFly, "fly"}};
    for (const auto& [set, name] : flags)
        if (set) on += on.empty() ? name : std::string(" ") + name;
    return on;
}

TEST(AnimatorDisplayTest, ForwardMovementFiresRunAndSetsAtMostOneFlagBySpeed) {
    SideScene s;
    ASSERT_TRUE(s.Build(kRunner));
    auto* display = s.Get<AnimatorDisplay>("Runner");
    auto* animator = s.Get<Animator>("Runner");
    const struct {
        float speed;
        const char* flag;
    } cases[] = {{0, "idle"}, {1, "walk"}, {1.99f, "walk"}, {-1, "walk"}, {2, "run"}, {2.5f, ""}, {7, ""}};
    // The table sits on the edges of the ranges: 1.99 still walks, exactly 2 runs, and 2.5 and 7
    // set no flag at all, though the Run trigger fires for them too. A speed of -1 counts as
    // walking.
    for (const auto& c : cases) {
        display->StartFly(1);  // some other flag first: each call starts from a clear set
        // No frame runs inside this loop, so a trigger set by the previous case would still be
        // there. Resetting it makes the check below speak for this call alone.
        animator->ResetTrigger("Run");
        display->ForwardMovement(c.speed);
        EXPECT_EQ(Flags(*display), c.flag) << "speed " << c.speed;
        EXPECT_TRUE(animator->IsTriggerSet("Run")) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(animator->GetFloat("yDir"), c.speed);
    }
}

TEST(AnimatorDisplayTest, EachActionSetsItsFlagTriggerAndBlendValue) {
    SideScene s;
    ASSERT_TRUE(s.Build(kRunner));
    auto* d = s.Get<AnimatorDisplay>("Runner");
    auto* animator = s.Get<Animator>("Runner");
    const struct {
        // A pointer to the member function lets one loop drive the six actions, which share the
        // same signature.
        void (AnimatorDisplay::*start)(float);
        const char* action;
        const char* flag;
    } cases[] = {
        {&AnimatorDisplay::StartJump, "Jump", "jump"},    {&AnimatorDisplay::StartAttack, "Attack", "attack"},
        {&AnimatorDisplay::StartSlide, "Slide", "slide"}, {&AnimatorDisplay::StartDodge, "Dodge", "dodge"},
        {&AnimatorDisplay::StartBlock, "Block", "block"}, {&AnimatorDisplay::StartFly, "Fly", "fly"}};
    // The value grows by 0.1 per case, from 0.1 to 0.6, so an action that passed on a fixed or
    // earlier value would not match.
    float value = 0.1f;
    for (const auto& c : cases) {
        // Leaves the idle flag set, so the action has something to clear; if it didn't, the flags
        // would read "idle jump" instead of "jump".
        d->ForwardMovement(0);
        (d->*c.start)(value);
        EXPECT_EQ(Flags(*d), c.flag);
        EXPECT_TRUE(animator->IsTriggerSet(c.action)) << c.action;
        // The blend parameter's name is the trigger's name with "Float" added, so "Jump" goes with
        // "JumpFloat".
        EXPECT_FLOAT_EQ(animator->GetFloat(std::string(c.action) + "Float"), value) << c.action;
        value += 0.1f;
    }
    // A named state clears every flag and sets none.
    d->StartState("Spin", 0.75f);
    // The last case of the loop left the fly flag set, so an empty result shows that StartState
    // cleared it.
    EXPECT_EQ(Flags(*d), "");
    EXPECT_TRUE(animator->IsTriggerSet("Spin"));
    EXPECT_FLOAT_EQ(animator->GetFloat("SpinFloat"), 0.75f);
}

// ---- FinishPlatform ----

TEST(FinishPlatformTest, FillIsThePlayersShareOfThePlatformsZWithinZeroAndOne) {
    // NaN compares false with everything, so an ordinary clamp to the range from 0 to 1 can let it
    // through. The last case expects an empty fill for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float player, platform, fill;
    } cases[] = {
        {5, 10, 0.5f}, {0, 10, 0},  {10, 10, 1}, {15, 10, 1},  // past the platform: full, not more
        {-3, 10, 0},                                           // behind the start: empty, not negative
        {5, 0, 0},                                             // a platform at the start: no division by zero
        {-5, 0, 0},    {5, -10, 0},  // a platform behind the start has no way to fill
        {nan, 10, 0},
    };
    // The expected fill is player divided by platform, held within 0 and 1: 5 / 10 gives 0.5,
    // while 15 / 10 would be 1.5 and is cut to 1. With a platform at or behind the start the
    // result is 0 even where the plain quotient would be positive, as for -5 and 0 or for two
    // values that make no sense as a distance.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(FinishPlatform::Fill(c.player, c.platform), c.fill)
            << c.player << " / " << c.platform;
}

// ---- ObstacleDisplay ----

const char* kObstacleTemplates = R"(
    "Cone": { "components": [ { "type": "MeshRenderer", "mesh": "cone" } ] },
    "Crate": { "components": [ { "type": "MeshRenderer", "mesh": "cube" } ] }, )";

// Builds a player 50 units behind a group at the origin, with three spawn points at x -2, 0 and 2
// and a detect distance of 10. The given fields follow a comma inside the component, so at least
// one field must be passed. An occupied middle point gets a child named Rock before any spawning
// happens.
std::string Obstacles(const std::string& fields, bool occupiedMiddle) {
    return R"({ "name": "Player", "position": [0, 0, -50] },
      { "name": "Group", "position": [0, 0, 0], "components": [ { "type": "ObstacleDisplay",
          "_playerDisplay": "@Player", "spawnPositions": "@Group/Points", "spawnDetectDistance": 10, )" +
           fields + R"( } ],
        "children": [ { "name": "Points", "children": [
          { "name": "P0", "position": [-2, 0, 0] },
          { "name": "P1", "position": [0, 0, 0])" +
           (occupiedMiddle ? R"(, "children": [ { "name": "Rock" } ])" : "") + R"( },
          { "name": "P2", "position": [2, 0, 0] } ] } ] })";
}

TEST(ObstacleDisplayTest, RandomSpawnSkipsOccupiedPointsAndOpensOnceWhenThePlayerComesNear) {
    SideScene s;
    ASSERT_TRUE(
        s.Build(Obstacles(R"("spawnObjectPrefabList": ["#Cone", "#Crate"], "randomSpawn": true)", true),
                kObstacleTemplates));
    // One frame gives the component its chance to spawn before the list is checked.
    s.Frames(1);
    auto* group = s.Get<ObstacleDisplay>("Group");
    // Three points less the one holding the rock leaves two obstacles.
    ASSERT_EQ(group->obstacleObjectList.size(), 2u) << "one obstacle per free point";
    EXPECT_EQ(s.Find("Group/Points/P1")->transform.ChildCount(), 1)
        << "the occupied point keeps only its rock";
    for (const char* point : {"Group/Points/P0", "Group/Points/P2"}) {
        // The child count is asserted first because GetChild(0) below relies on there being a
        // child.
        ASSERT_EQ(s.Find(point)->transform.ChildCount(), 1) << point;
        SceneObject* obstacle = s.Find(point)->transform.GetChild(0)->gameObject();
        EXPECT_FALSE(obstacle->activeSelf()) << "made closed";
        EXPECT_EQ(obstacle->transform.Position(), s.Find(point)->transform.Position());
    }
    // Far away: closed. Near: open. Gone again: still open.
    s.Frames(5);
    EXPECT_FALSE(group->allObjectOpen);
    // At z -9 the player is 9 units from the group, just inside the detect distance of 10; at the
    // starting z of -50 it was well outside.
    s.Find("Player")->transform.SetPosition({0, 0, -9});
    s.Frames(1);
    EXPECT_TRUE(group->allObjectOpen);
    for (const auto& o : group->obstacleObjectList) EXPECT_TRUE(o->activeSelf());
    // Now 50 units away on the far side, so the player is out of range again and an obstacle that
    // followed the distance would close.
    s.Find("Player")->transform.SetPosition({0, 0, 50});
    s.Frames(5);
    for (const auto& o : group->obstacleObjectList)
        EXPECT_TRUE(o->activeSelf()) << "obstacles never close again";
}

TEST(ObstacleDisplayTest, InOrderEachTemplateTakesItsPointAndDirectOpenShowsThemAtOnce) {
    SideScene s;
    ASSERT_TRUE(
        s.Build(Obstacles(R"("spawnObjectPrefabList": ["#Crate", "#Cone"], "directOpenObject": true)", false),
                kObstacleTemplates));
    s.Frames(1);
    auto* group = s.Get<ObstacleDisplay>("Group");
    ASSERT_EQ(group->obstacleObjectList.size(), 2u);
    // The list names Crate first although Cone is declared first among the templates, so the names
    // show that the order of the list decides: Crate goes to P0, Cone to P1, and P2 is left over
    // with no template to take it.
    EXPECT_EQ(group->obstacleObjectList[0]->name, "Crate");
    EXPECT_EQ(group->obstacleObjectList[0]->transform.Parent(), &s.Find("Group/Points/P0")->transform);
    EXPECT_EQ(group->obstacleObjectList[1]->name, "Cone");
    EXPECT_EQ(group->obstacleObjectList[1]->transform.Parent(), &s.Find("Group/Points/P1")->transform);
    EXPECT_EQ(s.Find("Group/Points/P2")->transform.ChildCount(), 0);
    for (const auto& o : group->obstacleObjectList) EXPECT_TRUE(o->activeSelf());
    EXPECT_FALSE(group->allObjectOpen) << "shown from the start, not opened by distance";
}

TEST(ObstacleDisplayTest, InOrderWithFewerPointsThanTemplatesIsRefusedAtLoad) {
    const std::string three = R"("spawnObjectPrefabList": ["#Crate", "#Cone", "#Crate", "#Cone"])";
    // Load is used instead of SideScene::Build, since Build would record a test failure for the
    // refusal that is expected here. Four templates meet only three points.
    LoadResult loaded = Load(Obstacles(three, false), kObstacleTemplates);
    EXPECT_FALSE(loaded.ok);
    // The whole message is compared, so a change to its wording has to be made here too. In the
    // path, children/1 is the Group, because Player comes before it as child 0, and components/0
    // is its ObstacleDisplay.
    EXPECT_EQ(
        loaded.error,
        "test.json: /templates/Scene/children/1/components/0/spawnPositions: expected an object with at "
        "least "
        "one child (spawn point) per template of spawnObjectPrefabList (4) when randomSpawn is false, found "
        "\"@Group/Points\"");
    // At random, every free point takes one, however many templates there are.
    EXPECT_TRUE(Load(Obstacles(three + R"(, "randomSpawn": true)", false), kObstacleTemplates).ok);
}

// ---- Launcher and Projectile ----

const char* kShots = R"(
    "Floating": { "components": [ { "type": "Rigidbody", "useGravity": false },
                                  { "type": "SphereCollider", "radius": 0.2 } ] },
    "Falling": { "components": [ { "type": "Rigidbody" }, { "type": "SphereCollider", "radius": 0.2 },
                                 { "type": "Projectile", "Explosion": "#Explosion", "destroy": 0.5 } ] },
    "Explosion": { "components": [ { "type": "ParticleSystem", "burstCount": 5, "rate": 0, "looping": false } ] }, )";

// The floor is centred at y -0.5 with a height scale of 1, which puts the top of a unit box at y
// 0, so the height given is the launcher's height above the floor. The prefab is a template name
// without its leading "#", which is added here.
std::string LauncherScene(const char* prefab, float height) {
    return R"({ "name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40],
                "components": [ { "type": "BoxCollider" } ] },
              { "name": "Launcher", "position": [0, )" +
           std::to_string(height) + R"(, 0], "components": [
                { "type": "Launcher", "prefab": "#)" +
           prefab + R"(", "time": 1.5, "Speed": 5 } ] })";
}

TEST(LauncherTest, KeepsAtMostOneBodyAliveAndLaunchesAgainOnceItHasGone) {
    SideScene s;
    ASSERT_TRUE(s.Build(LauncherScene("Floating", 3), kShots));
    auto* launcher = s.Get<Launcher>("Launcher");
    // 0.98 s runs 59 frames, just short of a second. The further 0.05 s adds 3, which brings the
    // total to 62 frames, or about 1.03 s, and so past the first try.
    s.Seconds(0.98f);
    EXPECT_EQ(launcher->launchCount(), 0) << "the first try comes after a second";
    s.Seconds(0.05f);
    ASSERT_EQ(launcher->launchCount(), 1);
    Rigidbody* body = launcher->launched();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->transform().Parent(), &s.Find("Launcher")->transform);
    s.Frames(2);
    EXPECT_GT(body->transform().Position().z, 0.1f) << "sent off along +Z";
    // A body that never lands keeps the launcher from firing again.
    s.Seconds(1.5f * 3);
    // Three whole repeat periods have gone by, so a launcher that ignored its living body would
    // have a count of about 4 by now.
    EXPECT_EQ(launcher->launchCount(), 1);
    s.engine.scene().Destroy(body->gameObject());
    // One full period is enough wherever in the cycle the body was destroyed, because a try falls
    // due once every 1.5 s. The old body pointer must not be used from here on.
    s.Seconds(1.5f);
    EXPECT_EQ(launcher->launchCount(), 2) << "the next repeat after the body has gone";
}

TEST(LauncherTest, AnInactiveLauncherLaunchesNothingAndKeepsTrying) {
    SideScene s;
    ASSERT_TRUE(s.Build(LauncherScene("Floating", 3), kShots));
    auto* launcher = s.Get<Launcher>("Launcher");
    s.Frames(1);  // started: its repeats are set
    s.Find("Launcher")->SetActive(false);
    // Four seconds cover the tries due at about 1, 2.5 and 4 seconds, and none of them may launch
    // while the object is inactive.
    s.Seconds(1 + 1.5f * 2);
    EXPECT_EQ(launcher->launchCount(), 0);
    s.Find("Launcher")->SetActive(true);
    // The repeats were not cancelled by the inactive spell, so the next try, at about 5.5 seconds,
    // comes within one period of switching the launcher back on.
    s.Seconds(1.5f);
    EXPECT_EQ(launcher->launchCount(), 1);
}

TEST(ProjectileTest, ExplodesOnItsFirstContactAndTheExplosionGoesAfterItsTime) {
    SideScene s;
    ASSERT_TRUE(s.Build(LauncherScene("Falling", 1), kShots));
    auto* launcher = s.Get<Launcher>("Launcher");
    // 62 frames take the scene just past the first try at one second, so the projectile is checked
    // while it is still falling.
    s.Seconds(1.02f);
    ASSERT_EQ(launcher->launchCount(), 1);
    ASSERT_NE(launcher->launched(), nullptr);
    // It lands within a second and goes at once, leaving its explosion.
    int frames = 0;
    // launched() turns null once the projectile is gone, which ends the loop. The limit of 60
    // frames keeps a projectile that never lands from hanging the test, and since it is shorter
    // than the 1.5 s between launches, a second projectile can't be mistaken for the first.
    while (launcher->launched() && frames < 60) {
        s.Frames(1);
        ++frames;
    }
    ASSERT_EQ(launcher->launched(), nullptr) << "the projectile never landed";
    EXPECT_EQ(s.CountNamed("Explosion"), 1);
    // The explosion's time is 0.5 s. These 27 frames stop just before it, and the 6 frames run
    // below reach 0.55 s, just after it.
    s.Seconds(0.45f);
    EXPECT_EQ(s.CountNamed("Explosion"), 1);
    s.Seconds(0.1f);
    EXPECT_EQ(s.CountNamed("Explosion"), 0) << "the explosion goes after `destroy` seconds";
}

// ---- Demo character and ball ----

TEST(AnimationSystemTest, ActsOnKeysAndResetsPastZ50OnlyWhileItMayAct) {
    SideScene s;
    ASSERT_TRUE(
        s.Build(R"({ "name": "Character", "position": [0, 0, 60], "components": [ { "type": "HumanoidRig" },
        { "type": "Animator", "controller": "demo" }, { "type": "AnimationSystem" } ] })"));
    auto* system = s.Get<AnimationSystem>("Character");
    auto* animator = s.Get<Animator>("Character");
    s.Frames(1);
    // Not allowed to act: keys ignored, position kept.
    s.engine.input().PressKey(Key::Space);
    s.Frames(1);
    EXPECT_FALSE(animator->IsTriggerSet("Attack"));
    // z 60 is past the limit of 50, so the position would have been reset if the character were
    // allowed to act.
    EXPECT_FLOAT_EQ(system->transform().Position().z, 60);
    // The release gets a frame of its own, so the Space press in the loop below counts as a new
    // one and not as the same key still held.
    s.engine.input().ReleaseKey(Key::Space);
    s.Frames(1);
    // Allowed: each key its trigger, and the position back at the origin.
    system->canDoAction = true;
    const struct {
        Key key;
        const char* trigger;
    } keys[] = {{Key::Space, "Attack"}, {Key::Up, "Jump"}, {Key::Down, "Slide"}};
    for (const auto& k : keys) {
        animator->ResetTrigger(k.trigger);
        s.engine.input().PressKey(k.key);
        // Update is called directly instead of running a frame, so no animator update comes
        // between setting the trigger and checking it.
        system->Update();
        EXPECT_TRUE(animator->IsTriggerSet(k.trigger)) << k.trigger;
        s.engine.input().ReleaseKey(k.key);
        // No engine frame runs in this loop, so the input's own end of frame is called by hand to
        // close each key's press and release before the next key.
        s.engine.input().EndFrame();
    }
    EXPECT_FLOAT_EQ(system->transform().Position().z, 0);
}

TEST(RolledBallTest, TheAxesSpinTheBallAboutXAndZ) {
    SideScene s;
    // Without gravity and with nothing to touch, the ball hangs in the air, so any spin it gains
    // comes from the axes and not from rolling.
    ASSERT_TRUE(s.Build(R"({ "name": "Ball", "position": [0, 5, 0], "components": [
        { "type": "Rigidbody", "useGravity": false }, { "type": "SphereCollider", "radius": 0.5 },
        { "type": "PlayerController", "Speed": 50 } ] })"));
    auto* body = s.Get<Rigidbody>("Ball");
    // The two axes get opposite signs, so swapping them or flipping one would turn the ball the
    // wrong way and fail the checks below.
    s.engine.input().SetAxis("Horizontal", 1);
    s.engine.input().SetAxis("Vertical", -1);
    s.Frames(10);
    const glm::vec3 spin = body->AngularVelocity();
    EXPECT_GT(spin.x, 0.1f) << "Horizontal turns about +X";
    EXPECT_LT(spin.z, -0.1f) << "Vertical turns about +Z";
    // Neither axis may turn the ball about the vertical; the small tolerance allows for rounding
    // in the physics.
    EXPECT_NEAR(spin.y, 0, 1e-4f);
}

}  // namespace
}  // namespace sp::game::testing
