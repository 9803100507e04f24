/*
 * Fills the engine's scene with hard-coded objects in a single pass, from the camera and ground
 * through props, figures and effects to the HUD. Small helpers create a mesh object, a UI object,
 * an image or a label, and the builder places them by literal coordinates, so things that belong
 * together share numbers rather than a link. Order matters in a few places: parents come before
 * children, and the aim line must exist before the buttons that target it. Objects with settings
 * to be read on activation are kept inactive until those are filled in. Only the two systems are
 * checked for beforehand, so a second call adds a second set of objects.
 */
#include "app/frontend/DemoScene.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDataSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OperationRelay.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/player/AimLineManager.h"

namespace sp {

namespace {

// Creates a root object with one MeshRenderer. The mesh and pattern are given by name, and yaw
// turns the object about the Y axis only. Because yaw is the last default, a caller that wants
// just a turn must spell out scale, colour and pattern too.
SceneObject* Mesh(Scene& scene, const char* name, const char* mesh, glm::vec3 position,
                  glm::vec3 scale = {1, 1, 1}, glm::vec4 colour = {1, 1, 1, 1}, const char* pattern = "",
                  float yaw = 0) {
    SceneObject* o = scene.CreateObject(name);
    o->transform.SetLocalPosition(position);
    o->transform.SetLocalScale(scale);
    o->transform.SetLocalEulerAngles({0, yaw, 0});
    MeshRenderer* r = o->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material.colour = colour;
    r->material.pattern = pattern;
    return o;
}

// One limb part per bone: a capsule from the joint to the bone's tip, a sphere for the head.
void DecorateBone(SceneObject& bone, HumanoidBone which, glm::vec4 shirt, glm::vec4 skin) {
    // The tip is an offset from the joint, so its length sizes the part and its direction turns
    // it.
    glm::vec3 tip = HumanoidRig::BoneTip(which);
    glm::vec2 thick = HumanoidRig::BoneThickness(which);
    // The mesh sits on a child object, so its offset, turn and stretch do not reach the bone's own
    // transform or other objects parented to the bone.
    SceneObject* part = bone.scene().CreateObject("mesh", &bone.transform);
    MeshRenderer* r = part->AddComponent<MeshRenderer>();
    bool head = which == HumanoidBone::Head;
    bool bare = which == HumanoidBone::LeftHand || which == HumanoidBone::RightHand ||
                which == HumanoidBone::LeftForearm || which == HumanoidBone::RightForearm || head ||
                which == HumanoidBone::Neck;
    // Depends on the enum order: LeftThigh and every later value count as legs. A bone added after
    // them would get the trouser colour too, unless it is listed as bare, which is tested first.
    bool legs = which >= HumanoidBone::LeftThigh;
    r->mesh = head ? "sphere" : "capsule";
    r->material.colour = bare ? skin : legs ? glm::vec4(0.2f, 0.25f, 0.45f, 1) : shirt;
    float length = glm::length(tip);
    // Half the tip offset centres the part between joint and tip: a tip at (0, -0.4, 0) puts it at
    // (0, -0.2, 0).
    part->transform.SetLocalPosition(tip * 0.5f);
    // Turns the mesh's Y axis towards the tip. The rotation needs unit vectors, hence the
    // division, and the length test keeps a bone with no extent from dividing by zero; it stays
    // unrotated. A tip at (0.3, 0, 0) gives direction (1, 0, 0), a quarter turn.
    if (length > 1e-4f) part->transform.SetLocalRotation(glm::rotation(glm::vec3(0, 1, 0), tip / length));
    // The head has a fixed size whatever its bone length. Other parts get the smaller thickness
    // added to their length so that they overlap at the joints: length 0.4 with thickness (0.1,
    // 0.12) gives a Y scale of 0.5.
    if (head)
        part->transform.SetLocalScale({0.26f, 0.3f, 0.27f});
    else
        part->transform.SetLocalScale({thick.x, length + std::min(thick.x, thick.y), thick.y});
}

// One point serves as both anchors and pivot, so position is the gap between the same point on
// parent and child. Anchor (1, 1) with (-24, -24) puts the top right corner 24 left of and 24
// below the parent's. With equal anchors, size is the full size.
SceneObject* UiObject(Scene& scene, const char* name, SceneObject* parent, glm::vec2 anchor,
                      glm::vec2 position, glm::vec2 size) {
    SceneObject* o = scene.CreateObject(name, &parent->transform);
    UiRect* rect = o->AddComponent<UiRect>();
    rect->SetAnchors(anchor, anchor);
    rect->pivot = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return o;
}

UiImage* Image(SceneObject* o, const char* sprite, glm::vec4 colour) {
    UiImage* image = o->AddComponent<UiImage>();
    image->sprite = sprite;
    image->colour = colour;
    return image;
}

UiText* Text(Scene& scene, SceneObject* parent, const char* text, float size, TextAlignment alignment) {
    // The label gets its own child stretched over the parent, so the parent's size sets the text
    // area and the parent can still carry an image.
    SceneObject* o = scene.CreateObject("label", &parent->transform);
    o->AddComponent<UiRect>()->Stretch();
    UiText* t = o->AddComponent<UiText>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    return t;
}

}  // namespace

void BuildDemoScene(Engine& engine) {
    if (!engine.GetSystem<RenderDataSystem>()) engine.AddSystem<RenderDataSystem>(engine);
    if (!engine.GetSystem<UiSystem>()) engine.AddSystem<UiSystem>(engine);
    Scene& scene = engine.scene();

    // Camera: high behind the player, looking down the park along +Z.
    SceneObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->tag = std::string(Camera::kMainCameraTag);
    // The position is set before LookAt because the aim starts from where the object stands. It
    // looks 13 down over 17 forward, a tilt of about 37 degrees.
    cameraObject->transform.SetLocalPosition({0, 13, -12});
    cameraObject->transform.LookAt({0, 0, 5});
    Camera* camera = cameraObject->AddComponent<Camera>();
    camera->clearMode = ClearMode::Gradient;
    camera->fieldOfView = 50;

    // Ground and courts.
    Mesh(scene, "ground", "plane", {0, 0, 40}, {80, 1, 160}, {0.45f, 0.72f, 0.35f, 1}, "grass");
    // A slab 0.1 high centred at -0.04 has its top at 0.01, just above the ground plane at 0, so
    // the two surfaces do not flicker through each other. The next three slabs use the same
    // height.
    Mesh(scene, "court", "cube", {0, -0.04f, 6}, {12, 0.1f, 18}, {1, 1, 1, 1}, "court");
    Mesh(scene, "pitch", "cube", {-16, -0.04f, 8}, {14, 0.1f, 20}, {0.35f, 0.68f, 0.3f, 1}, "turf");
    Mesh(scene, "sand", "cube", {16, -0.04f, 4}, {10, 0.1f, 8}, {1, 1, 1, 1}, "sand");
    Mesh(scene, "infield", "cube", {16, -0.04f, 16}, {10, 0.1f, 10}, {1, 1, 1, 1}, "dirt");

    // Props.
    Mesh(scene, "hoop", "hoop", {0, 0, 13});
    Mesh(scene, "goal", "goal", {-16, 0, 17});
    Mesh(scene, "machine", "pitchingMachine", {16, 0, 18}, {1, 1, 1}, {1, 1, 1, 1}, "", 180);
    Mesh(scene, "hole", "golfHole", {14, 0.01f, 5});
    Mesh(scene, "flag", "flag", {14, 0, 5});
    const char* icons[] = {"icon-shop", "icon-upgrade", "icon-spawner", "icon-buy", "icon-zone"};
    const glm::vec4 padColours[] = {{0.25f, 0.55f, 0.95f, 1},
                                    {0.3f, 0.8f, 0.4f, 1},
                                    {0.95f, 0.6f, 0.2f, 1},
                                    {0.95f, 0.8f, 0.2f, 1},
                                    {0.75f, 0.4f, 0.9f, 1}};
    // Pads stand at x = -6, -3, 0, 3 and 6. The spawner pad at 0 and the buy pad at 3 have
    // overlays placed by the same literal x and z further down, so move them together. Both arrays
    // need an entry for each pass.
    for (int i = 0; i < 5; ++i)
        Mesh(scene, icons[i], "pad", {-6.0f + 3.0f * i, 0, -3}, {1, 1, 1}, padColours[i], icons[i]);
    Mesh(scene, "money", "moneyPile", {6.5f, 0, 2});
    Mesh(scene, "trophy", "trophy", {-6.5f, 0, 2}, {1.5f, 1.5f, 1.5f});
    Mesh(scene, "coin", "coin", {-5, 0.6f, 2}, {1.5f, 1.5f, 1.5f});
    Mesh(scene, "bench", "bench", {7.5f, 0, 8}, {1, 1, 1}, {1, 1, 1, 1}, "", -90);
    for (int i = 0; i < 3; ++i)
        Mesh(scene, "chair", "chair", {-7.5f, 0, 6.0f + 1.0f * i}, {1, 1, 1}, {1, 0.3f, 0.3f, 1}, "", 90);
    // The remainders stagger the rows: left trees alternate between x = -24 and -21 while z runs
    // from 2 to 37, and bushes alternate between -9 and 9.
    for (int i = 0; i < 6; ++i) {
        Mesh(scene, "tree", "tree", {-24.0f + (i % 2) * 3, 0, 2.0f + 7.0f * i},
             glm::vec3(1.2f + 0.1f * (i % 3)));
        Mesh(scene, "tree", "tree", {25.0f - (i % 2) * 3, 0, 4.0f + 7.0f * i},
             glm::vec3(1.1f + 0.1f * (i % 2)));
        Mesh(scene, "bush", "bush", {-9.0f + 18 * (i % 2), 0, 20.0f + 2 * i});
    }
    for (int i = 0; i < 8; ++i) Mesh(scene, "fence", "fence", {-7.0f + 2 * i, 0, 24});
    Mesh(scene, "arrow", "arrow", {0, 0.05f, 2}, {1.2f, 1, 1.2f}, {1.0f, 0.85f, 0.1f, 1});
    Mesh(scene, "bat", "bat", {18, 0, 14}, {1, 1, 1}, {1, 1, 1, 1}, "");
    Mesh(scene, "club", "golfClub", {12, 0, 3});
    Mesh(scene, "missing", "noSuchMesh", {9, 0, -2});

    // A row of each ball on its spawner, and the primitives.
    const char* balls[] = {"basketball", "football", "baseball", "golfball"};
    // The kind picks the column, x = -3 to 3 in steps of 2, and k the height: 0.3, 0.8 and 1.3.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            Mesh(scene, balls[i], balls[i], {-3.0f + 2.0f * i, 0.3f + 0.5f * k, 4.5f}, {1.6f, 1.6f, 1.6f});
    const char* primitives[] = {"cube", "sphere", "cylinder", "capsule", "torus", "cone"};
    // The colour slides from (0.3, 0.6, 0.9) for the first shape to (0.9, 0.6, 0.3) for the sixth.
    for (int i = 0; i < 6; ++i)
        Mesh(scene, primitives[i], primitives[i], {-5.0f + 2.0f * i, 0.5f, 9}, {1, 1, 1},
             {0.3f + 0.12f * i, 0.6f, 0.9f - 0.12f * i, 1});

    // A player with a stack of basketballs on the back, and a worker.
    for (int who = 0; who < 2; ++who) {
        SceneObject* root = scene.CreateObject(who == 0 ? "player" : "worker");
        root->transform.SetLocalPosition(who == 0 ? glm::vec3(0, 0, 0.5f) : glm::vec3(-3.5f, 0, 1.0f));
        root->transform.SetLocalEulerAngles({0, who == 0 ? 20.0f : -30.0f, 0});
        glm::vec4 shirt = who == 0 ? glm::vec4(0.95f, 0.3f, 0.25f, 1) : glm::vec4(0.95f, 0.8f, 0.2f, 1);
        // The rig hands over a bone object and its kind, and the callback gives it a visible part.
        // The shirt colour is captured by value, as it differs per figure.
        HumanoidRig* rig = HumanoidRig::Build(*root, [shirt](SceneObject& bone, HumanoidBone which) {
            DecorateBone(bone, which, shirt, {0.96f, 0.76f, 0.6f, 1});
        });
        // A rig without a stack root simply carries nothing. The balls are children of that root,
        // so they follow the figure, at heights 0.05, 0.55, 1.05 and 1.55.
        if (who == 0 && rig->StackRoot())
            for (int k = 0; k < 4; ++k) {
                SceneObject* ball = scene.CreateObject("carried", rig->StackRoot());
                ball->transform.SetLocalPosition({0, 0.05f + 0.5f * k, -0.2f});
                ball->AddComponent<MeshRenderer>()->mesh = "basketball";
            }
    }

    // Effects: sparkles over the money, an aiming arc to the hoop.
    SceneObject* sparkles = scene.CreateObject("sparkles");
    // Shares x and z with the money pile, 0.8 above its base.
    sparkles->transform.SetLocalPosition({6.5f, 0.8f, 2});
    ParticleSystem* ps = sparkles->AddComponent<ParticleSystem>();
    ps->settings.rate = 30;
    ps->settings.startSpeed = 2;
    ps->settings.startSize = 0.35f;
    ps->settings.lifetime = 1.2f;
    ps->settings.colour = {1.0f, 0.85f, 0.3f, 1};
    ps->settings.spreadAngle = 40;
    ps->settings.gravity = 0.2f;
    // A fixed seed gives the particles the same random sequence from run to run.
    ps->Seed(7);
    // An aiming arc over to the trophy, with its marker spheres: drawn by the aim line that
    // the HUD's "aim" and "hide" buttons reach through their relays.
    static const Template kMarker{"AimMarker", true, [](SceneObject& root) {
                                      root.transform.SetLocalScale(glm::vec3(0.16f));
                                      MeshRenderer* r = root.AddComponent<MeshRenderer>();
                                      r->mesh = "sphere";
                                      r->material.emission = glm::vec3(0.3f);
                                  }};
    // Created inactive so that the manager's points, renderer and template are in place before the
    // object goes live. The SetActive call that ends this block must stay last.
    SceneObject* aimObject = scene.CreateObject("aimLine", nullptr, false);
    LineRenderer* arc = aimObject->AddComponent<LineRenderer>();
    arc->width = 0.12f;
    arc->colour = {1, 1, 1, 0.8f};
    auto point = [&](const char* name, glm::vec3 at) {
        SceneObject* o = scene.CreateObject(name, &aimObject->transform);
        // Sets the world position, so the coordinates passed in do not depend on the parent's
        // transform.
        o->transform.SetPosition(at);
        return Ref<SceneObject>(o);
    };
    game::AimLineManager* aim = aimObject->AddComponent<game::AimLineManager>();
    aim->startPoint = point("start", {0.3f, 1.6f, 1.0f});
    aim->peakPoint = point("peak", {0, 0, 0});
    aim->endPoint = point("end", {-6.5f, 0.6f, 2});
    aim->_lineRenderer = arc;
    aim->vertexCount = 16;
    aim->point2YPosition = 5;
    aim->spherePrefab = &kMarker;
    aimObject->SetActive(true);

    // World overlays: a price over the buy pad, a progress bar over the spawner pad.
    SceneObject* price = scene.CreateObject("price");
    price->transform.SetLocalPosition({3, 1.4f, -3});
    price->AddComponent<WorldLabel>()->text = "<b><color=#FFE14D>$250</color></b>";
    SceneObject* progress = scene.CreateObject("progress");
    progress->transform.SetLocalPosition({0, 1.2f, -3});
    progress->AddComponent<WorldBar>()->SetFill(0.6f);

    // HUD: money and trophies at the top, a play button, a level bar and the sound toggle.
    SceneObject* hud = scene.CreateObject("HUD");
    hud->AddComponent<Canvas>();
    SceneObject* moneyPanel = UiObject(scene, "moneyPanel", hud, {0, 1}, {24, -24}, {250, 72});
    Image(moneyPanel, "panel", {0.1f, 0.14f, 0.22f, 0.75f});
    Image(UiObject(scene, "moneyIcon", moneyPanel, {0, 0.5f}, {14, 0}, {52, 52}), "icon-money", {1, 1, 1, 1});
    SceneObject* moneyText = UiObject(scene, "moneyText", moneyPanel, {1, 0.5f}, {-18, 0}, {160, 60});
    Text(scene, moneyText, "<b>1,250</b>", 36, TextAlignment::MiddleRight);
    // The x of 294 is the money panel's left gap of 24 plus its width of 250 plus a gap of 20, so
    // widening that panel means moving this one.
    SceneObject* trophyPanel = UiObject(scene, "trophyPanel", hud, {0, 1}, {294, -24}, {190, 72});
    Image(trophyPanel, "panel", {0.1f, 0.14f, 0.22f, 0.75f});
    Image(UiObject(scene, "trophyIcon", trophyPanel, {0, 0.5f}, {12, 0}, {56, 56}), "icon-trophy",
          {1, 1, 1, 1});
    Text(scene, UiObject(scene, "trophyText", trophyPanel, {1, 0.5f}, {-18, 0}, {100, 60}), "<b>12</b>", 36,
         TextAlignment::MiddleRight);
    SceneObject* sound = UiObject(scene, "soundButton", hud, {1, 1}, {-24, -24}, {72, 72});
    Image(sound, "circle", {0.1f, 0.14f, 0.22f, 0.75f});
    sound->AddComponent<UiButton>()->binding = "ToggleSound";
    Image(UiObject(scene, "soundIcon", sound, {0.5f, 0.5f}, {0, 0}, {46, 46}), "icon-sound", {1, 1, 1, 1});

    SceneObject* bar = UiObject(scene, "levelBar", hud, {0.5f, 1}, {0, -34}, {360, 30});
    Image(bar, "", {0, 0, 0, 0.45f});
    // The fill is as large as the bar and is cut by its fill amount, not resized: 0.65 of 360
    // shows 234 units. The percentage in the label is separate text and has to be changed along
    // with it.
    UiImage* fill =
        Image(UiObject(scene, "levelFill", bar, {0, 0}, {0, 0}, {360, 30}), "", {0.35f, 0.85f, 0.4f, 1});
    fill->fillMethod = FillMethod::Horizontal;
    fill->SetFillAmount(0.65f);
    Text(scene, bar, "Level 3  <color=#FFE14D>65%</color>", 20, TextAlignment::MiddleCenter);

    SceneObject* play = UiObject(scene, "playButton", hud, {0.5f, 0}, {0, 60}, {300, 96});
    Image(play, "button", {0.2f, 0.75f, 0.35f, 1});
    play->AddComponent<UiButton>()->binding = "Play";
    Text(scene, play, "<b>PLAY</b>", 48, TextAlignment::MiddleCenter);
    // The aim line's buttons: bindings relayed to its operations, as scene data would wire them.
    auto aimButton = [&](const char* name, glm::vec2 at, const char* label,
                         std::initializer_list<const char*> operations) {
        SceneObject* b = UiObject(scene, name, hud, {0, 0}, at, {150, 64});
        b->SetActive(false);  // the relays read their names when they go live
        Image(b, "button", {0.25f, 0.55f, 0.95f, 1});
        b->AddComponent<UiButton>()->binding = name;
        // One relay per operation, all listening for the same name, so a single press of "hideAim"
        // leads to both HideLine and ResetEndPoint.
        for (const char* operation : operations) {
            auto* relay = b->AddComponent<OperationRelay>();
            relay->operation = name;
            relay->target = aimObject;
            relay->targetOperation = operation;
        }
        Text(scene, b, label, 28, TextAlignment::MiddleCenter);
        b->SetActive(true);
    };
    aimButton("aim", {24, 24}, "<b>AIM</b>", {"SetLine"});
    // The x of 190 leaves a gap of 16 after the first button, which starts at 24 and is 150 wide.
    aimButton("hideAim", {190, 24}, "<b>HIDE</b>", {"HideLine", "ResetEndPoint"});

    SceneObject* ring = UiObject(scene, "cooldown", hud, {1, 0}, {-40, 40}, {96, 96});
    Image(ring, "circle", {0, 0, 0, 0.35f});
    // Same size as the ring and centred on it, so the radial cut of 0.7 reads as progress around
    // the darker disc.
    UiImage* radial = Image(UiObject(scene, "cooldownFill", ring, {0.5f, 0.5f}, {0, 0}, {96, 96}), "circle",
                            {1.0f, 0.75f, 0.2f, 0.9f});
    radial->fillMethod = FillMethod::Radial;
    radial->SetFillAmount(0.7f);
    // Spans x from 70 to 150 right of centre and y from 40 to 120, so it overlaps the lower right
    // of the play button, which reaches 150 and starts at y 60.
    Image(UiObject(scene, "hand", hud, {0.5f, 0}, {110, 40}, {80, 80}), "hand", {1, 1, 1, 1});
}

}  // namespace sp
