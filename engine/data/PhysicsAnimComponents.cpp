// Scene-data readers for colliders, bodies, animators, humanoid rigs and nav
// agents, and the list of every engine type.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/ControllerLibrary.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Scene.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/CoreComponents.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/FieldReader.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"

namespace sp {

namespace {

// The physics library misbehaves far outside everyday sizes (a sphere of radius 1e15
// corrupts its heap), so sizes, offsets and masses stay within these.
constexpr Range kSize = Range::Above(0, 1000);       // local units
constexpr Range kOffset = Range::From(-1000, 1000);  // local units
// Above leaves zero out: a body must have some mass, while drag below may be zero.
constexpr Range kMass = Range::Above(0, 1e6);        // kg
constexpr Range kDrag = Range::From(0, 1000);

// Reads the fields the three colliders share; each collider's reader calls this first and then
// reads its own dimensions. Center, friction and bounciness pass the collider's current value as
// the fallback, so the defaults live in the class, but isTrigger falls back to false whatever the
// member holds.
void ReadCollider(Collider& c, FieldReader& f) {
    c.isTrigger = f.Bool("isTrigger", false);
    c.center = f.Vec3("center", c.center, kOffset);
    c.friction = f.Float("friction", c.friction, Range::From(0, 100));
    c.bounciness = f.Float("bounciness", c.bounciness, Range::From(0, 1));
}

// Colours of a stylised character, one per body region.
struct CharacterLook {
    glm::vec4 skin{0.96f, 0.78f, 0.62f, 1};
    glm::vec4 shirt{0.2f, 0.5f, 0.95f, 1};
    glm::vec4 pants{0.15f, 0.18f, 0.3f, 1};
    glm::vec4 shoes{0.95f, 0.95f, 0.95f, 1};
    glm::vec4 hair{0.25f, 0.15f, 0.08f, 1};
    int hairStyle = 0;  // 0 short cap, 1 tall crest, 2 bald with a cap-like band
};

// Hangs one mesh on a bone as a child object, so the part moves with the bone. Position and scale
// are local to the bone, and the scale goes on the part alone: scaling the bone itself would also
// stretch the bones below it.
void AddPart(SceneObject& bone, const char* name, const char* mesh, glm::vec3 position, glm::vec3 scale,
             glm::vec4 colour) {
    SceneObject* part = bone.scene().CreateObject(name, &bone.transform);
    part->transform.SetLocalPosition(position);
    part->transform.SetLocalScale(scale);
    auto* r = part->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material.colour = colour;
}

// A mesh along each bone: capsules for limbs, rounded blocks for the body, a round head.
void Dress(HumanoidRig& rig, const CharacterLook& look) {
    using B = HumanoidBone;
    for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
        const auto b = static_cast<B>(i);
        Transform* t = rig.Bone(b);
        // A bone the rig does not have is skipped, and the rest are still dressed.
        if (!t) continue;
        SceneObject& bone = *t->gameObject();
        glm::vec3 tip = HumanoidRig::BoneTip(b);
        glm::vec2 thick = HumanoidRig::BoneThickness(b);
        float length = glm::length(tip);
        // Halfway to the tip, so a mesh centred on its own origin spans the bone from joint to
        // tip.
        glm::vec3 mid = tip * 0.5f;
        // The shirt is the default: bones the switch does not name, such as Spine and Chest, keep
        // it.
        glm::vec4 colour = look.shirt;
        switch (b) {
            case B::Hips:
            case B::LeftThigh:
            case B::RightThigh:
            case B::LeftShin:
            case B::RightShin:
                colour = look.pants;
                break;
            case B::LeftFoot:
            case B::RightFoot:
                colour = look.shoes;
                break;
            case B::Neck:
            case B::Head:
            case B::LeftHand:
            case B::RightHand:
            case B::LeftForearm:
            case B::RightForearm:
                colour = look.skin;
                break;
            default:
                break;
        }
        // The head takes fixed sizes instead of the bone's thickness and length, and is built from
        // several parts placed relative to mid. The continue below keeps it from also getting the
        // limb mesh.
        if (b == B::Head) {
            AddPart(bone, "headMesh", "sphere", mid, glm::vec3(0.3f, 0.32f, 0.3f), look.skin);
            glm::vec3 hairScale =
                look.hairStyle == 1 ? glm::vec3(0.2f, 0.22f, 0.3f) : glm::vec3(0.32f, 0.2f, 0.32f);
            // The crest is narrower than the cap and sits higher, 0.13 above mid instead of 0.08,
            // so that it stands out over the head.
            glm::vec3 hairAt = mid + glm::vec3(0, look.hairStyle == 1 ? 0.13f : 0.08f, -0.02f);
            // Style 2 adds no hair part, so the scale and position worked out above go unused for
            // it.
            if (look.hairStyle != 2) AddPart(bone, "hair", "sphere", hairAt, hairScale, look.hair);
            // The eyes sit 0.14 along positive z and the hair 0.02 the other way, so the face
            // looks towards positive z.
            for (float side : {-0.06f, 0.06f})
                AddPart(bone, side < 0 ? "eyeL" : "eyeR", "sphere", mid + glm::vec3(side, 0.02f, 0.14f),
                        glm::vec3(0.045f), glm::vec4(0.1f, 0.1f, 0.12f, 1));
            continue;
        }
        if (b == B::LeftFoot || b == B::RightFoot) {
            // A foot carries its length on z, where the other bones carry it on y, and is at least
            // 0.2 long however close the tip is.
            AddPart(bone, "mesh", "cube", mid, glm::vec3(thick.x, 0.08f, std::max(length, 0.2f)), colour);
            continue;
        }
        bool body = b == B::Hips || b == B::Spine || b == B::Chest;
        // The height gets a little extra so that neighbouring parts overlap at the joints: 0.04
        // for body blocks, 0.6 of the thickness for limbs. A limb 0.3 long and 0.1 thick becomes
        // 0.36 high. The floor of 0.05 keeps a bone with its tip at the joint from being flat.
        glm::vec3 scale(thick.x, std::max(length, 0.05f) + (body ? 0.04f : thick.x * 0.6f), thick.y);
        AddPart(bone, "mesh", body ? "cube" : "capsule", mid, scale, colour);
    }
}

}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& r) {
    r.Register<BoxCollider>("BoxCollider", [](BoxCollider& c, FieldReader& f) {
        ReadCollider(c, f);
        c.size = f.Vec3("size", c.size, kSize);
    });
    r.Register<SphereCollider>("SphereCollider", [](SphereCollider& c, FieldReader& f) {
        ReadCollider(c, f);
        c.radius = f.Float("radius", c.radius, kSize);
    });
    r.Register<CapsuleCollider>("CapsuleCollider", [](CapsuleCollider& c, FieldReader& f) {
        ReadCollider(c, f);
        c.radius = f.Float("radius", c.radius, kSize);
        // Height has its own range because it may be zero, which kSize would refuse; the upper
        // limit stays the same.
        c.height = f.Float("height", c.height, Range::From(0, kSize.max));
    });
    r.Register<Rigidbody>("Rigidbody", [](Rigidbody& b, FieldReader& f) {
        b.mass = f.Float("mass", b.mass, kMass);
        b.drag = f.Float("drag", b.drag, kDrag);
        b.angularDrag = f.Float("angularDrag", b.angularDrag, kDrag);
        b.useGravity = f.Bool("useGravity", b.useGravity);
        bool kinematic = f.Bool("isKinematic", false);
        // The field is read in both modes so that a check covers it too, but a check must not go
        // on to change the body through the setter.
        if (!f.checking()) b.SetKinematic(kinematic);
    });
}

void RegisterAnimationComponents(ComponentRegistry& r) {
    r.Register<HumanoidRig>("HumanoidRig", [](HumanoidRig& rig, FieldReader& f) {
        CharacterLook look;
        look.skin = f.Color("skin", look.skin);
        look.shirt = f.Color("shirt", look.shirt);
        look.pants = f.Color("pants", look.pants);
        look.shoes = f.Color("shoes", look.shoes);
        look.hair = f.Color("hair", look.hair);
        // The position in this list is the number Dress tests, so "crest" gives 1 and "bald" gives
        // 2. Reordering the names would change existing characters.
        look.hairStyle = f.Choice("hairStyle", {"short", "crest", "bald"}, 0);
        // Dress creates scene objects, so a check stops after reading the colours and style.
        if (!f.checking()) Dress(rig, look);
    });
}

void RegisterAnimatorComponent(ComponentRegistry& r, const ControllerLibrary& controllers) {
    // The library is captured by value: the reader runs later, when the reference passed in may be
    // gone.
    r.Register<Animator>("Animator", [controllers](Animator& a, FieldReader& f) {
        a.speed = f.Float("speed", 1, Range::From(0, 100));
        const int index = f.OneOf("controller", controllers.names());
        // The index counts into names(), so at() must keep the same order. A negative index means
        // there is no controller to set, and the cast to size_t would turn it into a huge one.
        if (!f.checking() && index >= 0) a.SetController(controllers.at(static_cast<size_t>(index)));
    });
}

void RegisterNavigationComponents(ComponentRegistry& r) {
    r.Register<NavAgent>("NavAgent", [](NavAgent& a, FieldReader& f) {
        a.speed = f.Float("speed", a.speed, Range::From(0, 1000));
        a.acceleration = f.Float("acceleration", a.acceleration, Range::Above(0, 1e4));
        a.angularSpeed = f.Float("angularSpeed", a.angularSpeed, Range::From(0, 1e5));
        // Zero is allowed here and for the speeds, but not for acceleration, radius or height.
        a.stoppingDistance = f.Float("stoppingDistance", a.stoppingDistance, Range::From(0, kSize.max));
        a.radius = f.Float("radius", a.radius, kSize);
        a.height = f.Float("height", a.height, kSize);
    });
}

// Animator is left out because its reader needs a ControllerLibrary; a program that uses animators
// must call RegisterAnimatorComponent as well.
void RegisterEngineComponents(ComponentRegistry& registry) {
    RegisterCoreComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    RegisterAnimationComponents(registry);
    RegisterNavigationComponents(registry);
}

}  // namespace sp
