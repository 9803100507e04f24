// Base of the collision shapes a scene object carries. Without a Rigidbody on the same object a
// collider is static, but it follows its transform whenever the game moves it; with one it is that
// body's shape. Needs the PhysicsWorld system (engine.AddSystem<PhysicsWorld>(engine)).
//
// Who meets whom (PhysicsWorld delivers the callbacks after each step to the live scripts of both
// objects; a pair meets only when PhysicsWorld::LayersCollide says their layers do):
//  - A trigger meets every other collider, solid or trigger, with or without a Rigidbody:
//    OnTriggerEnter on the first step the shapes overlap, OnTriggerStay on every later step they
//    still do, OnTriggerExit on the first step they no longer do. Moving away, being teleported far
//    off and a layer change that stops the pair meeting all count as no longer overlapping.
//  - Two solids meet when at least one has a dynamic Rigidbody: OnCollisionEnter once per touch.
//  - Colliders on the same object never meet each other.
//  - Deactivated, disabled or destroyed while touching: the pair ends silently, neither side gets
//    OnTriggerExit. Back (re-enabled or re-activated) while still overlapping: both sides get a
//    fresh OnTriggerEnter at the next step.
//  - Callbacks reach live scripts (enabled, object active) whether or not they have started. In
//    each step all exits come first, then the enters, then the stays, each in the order the
//    colliders joined the world. A script added during a callback may miss the rest of that step.
//  - A static collider moved by its transform does not wake sleeping bodies it pushes into: give
//    a collider that moves through solids a kinematic Rigidbody.
//
// The fields here and in the shapes are read at each step, so setting them right after
// AddComponent is enough; changing a shape, center, material or isTrigger later rebuilds the
// collider at the next step (a dynamic body keeps its velocity). Scale comes from the transform:
// a box takes it per axis, a sphere its largest axis, a capsule Y for its height and the larger of
// X and Z for its radius.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace sp {

class BulletObject;
class PhysicsWorld;
class Rigidbody;
class Script;

enum class ShapeKind { Box, Sphere, Capsule };

// A shape in its object's local units, before the object's scale applies.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 dims{1};  // box: full size; sphere: (radius, 0, 0); capsule: (radius, total height, 0)
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;  // overlaps are reported, nothing is pushed
    glm::vec3 center{0};     // local space offset of the shape, scaled with the object
    float friction = 0.6f;   // >= 0, averaged with the other side's
    float bounciness = 0;    // 0 (dead) .. 1 (keeps its speed), averaged with the other side's

    virtual ColliderShape Shape() const = 0;

    // The Rigidbody this collider is the shape of, or null when it is static.
    Rigidbody* attachedRigidbody() const;
    // Live and known to the physics world (it joins Bullet at the next step or query).
    bool inWorld() const { return id_ != 0; }

protected:
    Collider();

private:
    friend class PhysicsWorld;
    friend class BulletObject;
    friend class Rigidbody;

    void BecameLive() override;
    void BecameDormant() override;
    // Rescans the object's scripts if its component list changed since; returns whether it has any.
    bool RefreshScripts();

    // What the world built this collider from; any difference at a step rebuilds it.
    struct Built {
        ColliderShape shape;
        glm::vec3 center{0};
        float friction = 0;
        float bounciness = 0;
        bool trigger = false;
        bool hasBody = false;  // the rest only with a body
        float mass = 0;
        float drag = 0;
        float angularDrag = 0;
        bool useGravity = false;
        bool operator==(const Built&) const = default;
    };
    // These fields (and those of `body`, the Rigidbody it would carry) as the world builds from them.
    Built Settings(const Rigidbody* body) const;
    // Whether they still read as built_ (the check at each step, early out on the first change).
    bool SettingsUnchanged() const;

    PhysicsWorld* world_ = nullptr;
    uint32_t id_ = 0;       // unique per stay in the world; 0 when not in it
    uint32_t slot_ = 0;     // entry in the world's slot table while in it
    size_t index_ = 0;      // position in the world's collider list
    bool pending_ = false;  // waiting to be (re)built
    // Kept beside the public fields so that the check at each step reads little memory.
    Built built_;
    int syncedLayer_ = 0;
    glm::mat4 syncedWorld_{1};              // the object's world matrix at the last sync in either direction
    Rigidbody* body_ = nullptr;             // the Rigidbody it is the shape of, once built
    std::unique_ptr<BulletObject> bullet_;  // null until built
    std::vector<Script*> scripts_;
    size_t scannedComponents_ = 0;
};

}  // namespace sp
