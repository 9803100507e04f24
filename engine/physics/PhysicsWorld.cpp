#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <limits>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "engine/core/Script.h"
#include "engine/physics/BulletObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeOverlap.h"

namespace sp {

namespace {

// A solid pair starts touching once a contact point is this close or the solver pushed; it stays
// touching while Bullet keeps contact points, so resting jitter never repeats OnCollisionEnter.
constexpr float kTouchDistance = 0.001f;
// A kinematic body moved further than this in one step was put there, not swept: no velocity from it.
constexpr float kTeleportDistance = 1.0f;
constexpr float kMinExtent = 1e-3f;  // units: smaller shapes are clamped to this

// Materials mix like Unity's defaults: the average of both sides (Bullet would multiply).
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Bullet scales velocity by (1 - d)^dt per step; drag means 1 / (1 + drag * dt) per fixed step.
float BulletDamping(float drag) {
    if (drag <= 0) return 0;
    float perStep = 1.0f / (1.0f + drag * Time::kFixedStep);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / Time::kFixedStep), 0.0f, 1.0f);
}

bool IsTrigger(const btCollisionObject& o) {
    return (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

Collider& ColliderOf(const btCollisionObject& o) {
    return *static_cast<Collider*>(o.getUserPointer());
}

glm::vec3 ScaleOf(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// The shape's world-unit size (as WorldShape::half): the object's scale is baked in.
glm::vec3 WorldHalf(const ColliderShape& shape, glm::vec3 scale) {
    glm::vec3 s = glm::abs(scale);
    switch (shape.kind) {
        case ShapeKind::Box:
            assert(shape.dims.x > 0 && shape.dims.y > 0 && shape.dims.z > 0 &&
                   "BoxCollider size must be > 0 on every axis");
            return glm::max(0.5f * shape.dims * s, glm::vec3(kMinExtent));
        case ShapeKind::Sphere:
            assert(shape.dims.x > 0 && "SphereCollider radius must be > 0");
            return {std::max(shape.dims.x * std::max({s.x, s.y, s.z}), kMinExtent), 0, 0};
        case ShapeKind::Capsule: {
            assert(shape.dims.x > 0 && shape.dims.y > 0 && "CapsuleCollider radius and height must be > 0");
            float radius = std::max(shape.dims.x * std::max(s.x, s.z), kMinExtent);
            return {radius, std::max(0.0f, 0.5f * shape.dims.y * s.y - radius), 0};
        }
    }
    return glm::vec3(kMinExtent);
}

std::unique_ptr<btCollisionShape> MakeShape(ShapeKind kind, glm::vec3 half) {
    switch (kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet's margin lives inside the box: thin boxes need a thinner one.
            box->setMargin(std::min(box->getMargin(), 0.25f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(half.x);
        // Bullet's height is between the cap centres.
        case ShapeKind::Capsule:
            return std::make_unique<btCapsuleShape>(half.x, 2 * half.y);
    }
    return nullptr;
}

btTransform PoseOf(const Collider& c, const glm::mat4& world) {
    glm::vec3 origin = glm::vec3(world * glm::vec4(c.center, 1));
    return btTransform(ToBt(c.transform().Rotation()), ToBt(origin));
}

// Solids from Bullet's broadphase (triggers there are bodies that the trigger tree also holds).
struct GatherSolids : btBroadphaseAabbCallback {
    explicit GatherSolids(std::vector<btCollisionObject*>& out) : out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!IsTrigger(*o)) out_.push_back(o);
        return true;
    }
    std::vector<btCollisionObject*>& out_;
};

struct GatherLeaves : btDbvt::ICollide {
    explicit GatherLeaves(std::vector<btCollisionObject*>& out) : out_(out) {}
    void Process(const btDbvtNode* leaf) override {
        out_.push_back(static_cast<btCollisionObject*>(leaf->data));
    }
    std::vector<btCollisionObject*>& out_;
};

// Room a trigger's tree entry leaves around it, so small moves need no tree update.
constexpr float kTreeMargin = 0.1f;
// Below this many leaves a rebuild pairs them bottom-up, which costs the cube of their count: Bullet's
// default of 128 made each rebuild of a few hundred triggers take milliseconds, where splitting down
// to a handful takes well under a tenth of one.
constexpr int kTreeBottomUpLeaves = 8;

btDbvtVolume BoundsOf(const BulletObject& b) {
    btVector3 lo, hi;
    b.shape->getAabb(b.object->getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& /*engine*/) {
    layerMasks_.fill(0xffffffffu);
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    filter_ = std::make_unique<CollisionFilter>(config_.get(), layerMasks_);
    // Balls on boxes are the commonest contact: Bullet's direct sphere-box test instead of its general one.
    sphereBox_ = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere_ = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere_->m_swapped = true;
    filter_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox_.get());
    filter_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere_.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving body's broadphase entry reaches half its size ahead, so walking players and rolling
    // balls re-enter Bullet's tree every few steps rather than every step.
    broadphase->setVelocityPrediction(0.5f);
    broadphase_ = std::move(broadphase);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(filter_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(ToBt(gravity_));
    // Bullet would refresh every static collider's bounds each step; Place refreshes the moved ones.
    world_->setForceUpdateAllAabbs(false);
    triggerTree_ = std::make_unique<btDbvt>();
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders outliving the world forget it; their Bullet objects go with it.
    for (Collider* c : colliders_) {
        Detach(*c);
        c->id_ = 0;
        c->pending_ = false;
        c->world_ = nullptr;
    }
}

void PhysicsWorld::FixedStep(float dt) {
    // Colliders added or changed since the last step join Bullet.
    FlushPending();
    // Poses, layers and settings the game changed since then.
    SyncFromScene();
    // Inserts come in the order objects are made, which leaves the tree lopsided: rebuild it after a
    // burst of them, and polish it a little every step.
    if (treeInserts_ > 32 && treeInserts_ * 4 > triggerTree_->m_leaves) {
        triggerTree_->optimizeTopDown(kTreeBottomUpLeaves);
        treeInserts_ = 0;
    }
    triggerTree_->optimizeIncremental(1);
    // Exactly one step; dynamic bodies write their poses back through their motion states.
    world_->stepSimulation(dt, 0, dt);
    // What touches now, against what touched after the last step.
    CollectTriggerPairs();
    CollectContactPairs();
    DiffPairs();
    refilterAll_ = false;
    moved_.clear();
    ++step_;
    // Callbacks last: they may move, deactivate or destroy anything.
    DeliverEvents(exits_);
    DeliverEvents(enters_);
    DeliverEvents(stays_);
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    gravity_ = gravity;
    world_->setGravity(ToBt(gravity));
    // Bullet only tells awake bodies.
    for (Collider* c : colliders_)
        if (c->bullet_ && c->bullet_->IsDynamic() && c->built_.useGravity)
            c->bullet_->rigid->setGravity(ToBt(gravity));
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    assert(a >= 0 && a < Scene::kMaxLayers && b >= 0 && b < Scene::kMaxLayers &&
           "Layer index out of range: get it from Scene::Layer(name)");
    auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (collide) {
        layerMasks_[ua] |= LayerBit(b);
        layerMasks_[ub] |= LayerBit(a);
    } else {
        layerMasks_[ua] &= ~LayerBit(b);
        layerMasks_[ub] &= ~LayerBit(a);
    }
    refilterAll_ = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    assert(a >= 0 && a < Scene::kMaxLayers && b >= 0 && b < Scene::kMaxLayers &&
           "Layer index out of range: get it from Scene::Layer(name)");
    return (layerMasks_[static_cast<size_t>(a)] & LayerBit(b)) != 0;
}

// --- Membership -------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    c.id_ = ++nextId_;
    if (c.id_ == 0) c.id_ = ++nextId_;  // wrapped around: 0 means "not in the world"
    if (freeSlots_.empty()) {
        c.slot_ = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        c.slot_ = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[c.slot_] = {&c, c.id_, 0};
    c.index_ = colliders_.size();
    colliders_.push_back(&c);
    MarkPending(c);
    if (c.gameObject()->GetComponent<Rigidbody>()) RefreshRoles(*c.gameObject());
}

void PhysicsWorld::Unregister(Collider& c, bool teardown) {
    if (c.pending_) {
        std::erase(pending_, &c);
        c.pending_ = false;
    }
    Detach(c);
    if (MovedThisStep(c.slot_)) std::erase(moved_, &c);
    // Its pairs end silently: neither side hears an exit, and a return is a fresh enter.
    std::erase_if(touching_, [&c](const Touch& t) { return t.slotA == c.slot_ || t.slotB == c.slot_; });
    slots_[c.slot_] = Slot{};
    freeSlots_.push_back(c.slot_);
    Collider* last = colliders_.back();
    colliders_[c.index_] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
    c.id_ = 0;
    // In teardown the object's component list is being freed: don't walk it.
    if (!teardown && c.gameObject()->GetComponent<Rigidbody>()) RefreshRoles(*c.gameObject());
}

Collider* PhysicsWorld::ChooseBodyCollider(const SceneObject& object) const {
    auto* rb = object.GetComponent<Rigidbody>();
    if (!rb || !rb->isActiveAndEnabled()) return nullptr;
    Collider* firstTrigger = nullptr;
    for (const auto& component : object.components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        if (!c || c->id_ == 0) continue;
        if (!c->isTrigger) return c;
        if (!firstTrigger) firstTrigger = c;
    }
    return firstTrigger;
}

void PhysicsWorld::RefreshRoles(const SceneObject& object) {
    Collider* chosen = ChooseBodyCollider(object);
    for (const auto& component : object.components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        if (!c || c->id_ == 0 || c->world_ != this || !c->bullet_) continue;
        bool carries = c->body_ != nullptr;
        if (carries != (c == chosen)) MarkPending(*c);
    }
}

void PhysicsWorld::MarkPending(Collider& c) {
    if (c.pending_) return;
    c.pending_ = true;
    pending_.push_back(&c);
}

void PhysicsWorld::FlushPending() {
    // By index: a build may queue a sibling whose role it changed.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Collider* c = pending_[i];
        c->pending_ = false;
        Build(*c);
    }
    pending_.clear();
}

void PhysicsWorld::MarkMoved(Collider& c) {
    Slot& slot = slots_[c.slot_];
    if (slot.movedStep == step_) return;
    slot.movedStep = step_;
    moved_.push_back(&c);
}

void PhysicsWorld::Detach(Collider& c) {
    if (!c.bullet_) return;
    BulletObject& b = *c.bullet_;
    if (b.inWorld) world_->removeCollisionObject(b.object.get());
    if (b.leaf) triggerTree_->remove(b.leaf);
    if (c.body_ && c.body_->bodyCollider_ == &c) {
        if (b.IsDynamic()) {
            c.body_->handoffLinear_ = ToGlm(b.rigid->getLinearVelocity());
            c.body_->handoffAngular_ = ToGlm(b.rigid->getAngularVelocity());
            c.body_->handoffStep_ = step_;
        }
        c.body_->bodyCollider_ = nullptr;
    }
    c.body_ = nullptr;
    c.bullet_.reset();
}

void PhysicsWorld::Build(Collider& c) {
    SceneObject& object = *c.gameObject();
    assert(object.layer >= 0 && object.layer < Scene::kMaxLayers &&
           "Object layer out of range: use SetLayer(name)");

    // A dynamic body keeps moving as it did when rebuilt for new settings, or when its shape passes
    // to another collider of the object (whether that one is taken down before or after).
    Detach(c);
    Rigidbody* rb = ChooseBodyCollider(object) == &c ? object.GetComponent<Rigidbody>() : nullptr;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (rb && rb->bodyCollider_ && rb->bodyCollider_->bullet_ && rb->bodyCollider_->bullet_->IsDynamic()) {
        linear = rb->bodyCollider_->bullet_->rigid->getLinearVelocity();
        angular = rb->bodyCollider_->bullet_->rigid->getAngularVelocity();
    } else if (rb && rb->handoffStep_ == step_) {
        linear = ToBt(rb->handoffLinear_);
        angular = ToBt(rb->handoffAngular_);
    }

    c.built_ = c.Settings(rb);
    c.syncedLayer_ = object.layer;
    const glm::mat4& world = c.transform().LocalToWorld();
    c.syncedWorld_ = world;
    auto b = std::make_unique<BulletObject>(c);
    b->scale = ScaleOf(world);
    b->half = WorldHalf(c.built_.shape, b->scale);
    b->shape = MakeShape(c.built_.shape.kind, b->half);
    b->pose = PoseOf(c, world);

    if (rb) {
        assert(rb->mass > 0 && "Rigidbody mass must be > 0: set a positive mass or make it kinematic");
        bool kinematic = rb->isKinematic();
        float mass = kinematic ? 0.0f : std::max(rb->mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) b->shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, b.get(), b->shape.get(), inertia);
        info.m_friction = c.friction;
        info.m_restitution = c.bounciness;
        info.m_linearDamping = BulletDamping(rb->drag);
        info.m_angularDamping = BulletDamping(rb->angularDrag);
        auto body = std::make_unique<btRigidBody>(info);
        if (kinematic)
            // Mass 0 marks a body static; a kinematic one must not be, or Bullet never lets it sleep.
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
        if (!rb->useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->rigid = body.get();
        b->object = std::move(body);
        c.body_ = rb;
        rb->bodyCollider_ = &c;
    } else {
        auto plain = std::make_unique<btCollisionObject>();
        plain->setCollisionShape(b->shape.get());
        plain->setWorldTransform(b->pose);
        plain->setFriction(c.friction);
        plain->setRestitution(c.bounciness);
        // Asleep, Bullet leaves its bounds alone each step; Place refreshes them when it moves.
        plain->setActivationState(ISLAND_SLEEPING);
        b->object = std::move(plain);
    }

    btCollisionObject& o = *b->object;
    if (c.isTrigger) o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.setUserPointer(&c);
    o.setUserIndex(object.layer);
    // A static trigger needs nothing from Bullet: the trigger tree alone finds its overlaps.
    b->inWorld = b->rigid || !c.isTrigger;
    if (b->rigid)
        world_->addRigidBody(b->rigid, b->Group(), b->Mask());
    else if (b->inWorld)
        world_->addCollisionObject(&o, b->Group(), b->Mask());
    if (c.isTrigger) {
        b->leaf = triggerTree_->insert(BoundsOf(*b), &o);
        ++treeInserts_;
    }
    if (b->IsDynamic()) {
        if (!rb->useGravity) b->rigid->setGravity(btVector3(0, 0, 0));
        b->rigid->setLinearVelocity(linear);
        b->rigid->setAngularVelocity(angular);
    }
    c.bullet_ = std::move(b);
    slots_[c.slot_].listens = c.RefreshScripts();
    MarkMoved(c);
    if (object.GetComponent<Rigidbody>()) RefreshRoles(object);
}

void PhysicsWorld::Place(Collider& c, const glm::mat4& world) {
    BulletObject& b = *c.bullet_;
    glm::vec3 scale = ScaleOf(world);
    if (glm::any(glm::greaterThan(glm::abs(scale - b.scale), glm::vec3(1e-6f)))) {
        Build(c);  // resized: a new shape
        return;
    }
    c.syncedWorld_ = world;
    btTransform pose = PoseOf(c, world);
    MarkMoved(c);
    if (b.IsKinematic()) {
        // Bullet derives the velocity that pushes dynamic bodies from the last pose to this one.
        if ((pose.getOrigin() - b.pose.getOrigin()).length2() > kTeleportDistance * kTeleportDistance)
            b.rigid->setInterpolationWorldTransform(pose);
        b.pose = pose;
        b.rigid->setWorldTransform(pose);
        b.rigid->activate(true);
    } else if (b.IsDynamic()) {
        // The game put a dynamic body somewhere: it jumps there and keeps its velocity.
        b.pose = pose;
        b.rigid->setWorldTransform(pose);
        b.rigid->setInterpolationWorldTransform(pose);
        b.rigid->activate(true);
    } else {
        b.pose = pose;
        b.object->setWorldTransform(pose);
        if (b.inWorld) world_->updateSingleAabb(b.object.get());
    }
    UpdateTriggerLeaf(c);
}

void PhysicsWorld::ApplyKinematic(Collider& c, bool kinematic) {
    BulletObject& b = *c.bullet_;
    if (b.IsKinematic() == kinematic) return;
    const glm::mat4& world = c.transform().LocalToWorld();
    if (ScaleOf(world) != b.scale) {
        Build(c);  // resized meanwhile: the rebuild reads the new switch
        return;
    }
    // Bullet keeps a body's kind in the lists it was added to: out, switch, back in.
    btRigidBody& body = *b.rigid;
    world_->removeRigidBody(&body);
    c.syncedWorld_ = world;
    b.pose = PoseOf(c, world);
    body.setWorldTransform(b.pose);
    body.setInterpolationWorldTransform(b.pose);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        float mass = std::max(c.built_.mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(mass, inertia);
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    world_->addRigidBody(&body, b.Group(), b.Mask());
    if (!kinematic && !c.built_.useGravity) body.setGravity(btVector3(0, 0, 0));
    UpdateTriggerLeaf(c);
    MarkMoved(c);
}

void PhysicsWorld::BodyMoved(Collider& c) {
    BulletObject& b = *c.bullet_;
    glm::quat rotation = ToGlm(b.pose.getRotation());
    glm::vec3 origin = ToGlm(b.pose.getOrigin()) - rotation * (c.built_.center * b.scale);
    c.transform().SetPositionAndRotation(origin, rotation);
    c.syncedWorld_ = c.transform().LocalToWorld();
    UpdateTriggerLeaf(c);
    MarkMoved(c);
}

void PhysicsWorld::UpdateTriggerLeaf(Collider& c) {
    BulletObject& b = *c.bullet_;
    if (!b.leaf) return;
    btDbvtVolume bounds = BoundsOf(b);
    triggerTree_->update(b.leaf, bounds, kTreeMargin);
}

// --- Step phases ------------------------------------------------------------------------------

void PhysicsWorld::SyncFromScene() {
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        if (!c.SettingsUnchanged()) {
            Build(c);
            continue;
        }
        // Scripts added since the last step hear this step's contacts.
        if (c.gameObject()->components().size() != c.scannedComponents_)
            slots_[c.slot_].listens = c.RefreshScripts();
        int layer = c.gameObject()->layer;
        if (layer != c.syncedLayer_) {
            assert(layer >= 0 && layer < Scene::kMaxLayers &&
                   "Object layer out of range: use SetLayer(name)");
            c.syncedLayer_ = layer;
            c.bullet_->object->setUserIndex(layer);
            MarkMoved(c);
        }
        const glm::mat4& world = c.transform().LocalToWorld();
        if (world != c.syncedWorld_) Place(c, world);
    }
    FlushPending();  // siblings whose role a rebuild changed
}

bool PhysicsWorld::WasTouching(uint64_t key) const {
    auto it = std::lower_bound(touching_.begin(), touching_.end(), key,
                               [](const Touch& t, uint64_t k) { return t.key < k; });
    return it != touching_.end() && it->key == key;
}

void PhysicsWorld::AddFresh(Collider& a, Collider& b, uint32_t contact) {
    bool trigger = contact == ~0u;
    Collider* lo = &a;
    Collider* hi = &b;
    if (lo->id_ > hi->id_) {
        std::swap(lo, hi);
        if (!trigger) contacts_[contact].normal = -contacts_[contact].normal;
    }
    fresh_.push_back({uint64_t{lo->id_} << 32 | hi->id_, lo->slot_, hi->slot_, contact, trigger});
}

void PhysicsWorld::GatherCandidates(const glm::vec3& lo, const glm::vec3& hi, bool solids, bool triggers) {
    candidates_.clear();
    if (solids) {
        GatherSolids gather(candidates_);
        broadphase_->aabbTest(ToBt(lo), ToBt(hi), gather);
    }
    if (triggers) {
        GatherLeaves gather(candidates_);
        triggerTree_->collideTV(triggerTree_->m_root, btDbvtVolume::FromMM(ToBt(lo), ToBt(hi)), gather);
    }
}

void PhysicsWorld::CollectTriggerPairs() {
    // A trigger pair whose sides both stayed put keeps last step's answer without a test.
    if (!refilterAll_)
        for (const Touch& t : touching_)
            if (t.trigger && !MovedThisStep(t.slotA) && !MovedThisStep(t.slotB)) next_.push_back(t);
    // Whatever moved or changed looks for the triggers (and, being a trigger, the solids) it overlaps.
    const std::vector<Collider*>& movers = refilterAll_ ? colliders_ : moved_;
    for (size_t i = 0; i < movers.size(); ++i) FindTriggerPairs(*movers[i]);
}

void PhysicsWorld::FindTriggerPairs(Collider& mover) {
    BulletObject& b = *mover.bullet_;
    btVector3 lo, hi;
    b.shape->getAabb(b.object->getWorldTransform(), lo, hi);
    GatherCandidates(ToGlm(lo), ToGlm(hi), mover.built_.trigger, true);
    WorldShape shape = b.Shape();
    for (btCollisionObject* o : candidates_) {
        Collider& other = ColliderOf(*o);
        if (other.gameObject() == mover.gameObject()) continue;
        if (!filter_->LayersMeet(*b.object, *o)) continue;
        // Both sides may have moved and found each other: DiffPairs drops the copy.
        if (Overlap(shape, other.bullet_->Shape())) AddFresh(mover, other, ~0u);
    }
}

void PhysicsWorld::CollectContactPairs() {
    contacts_.clear();
    int count = filter_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *filter_->getManifoldByIndexInternal(i);
        int points = m.getNumContacts();
        if (points == 0) continue;
        const btCollisionObject& oa = *m.getBody0();
        const btCollisionObject& ob = *m.getBody1();
        if (IsTrigger(oa) || IsTrigger(ob) || !filter_->LayersMeet(oa, ob)) continue;
        Collider& ca = ColliderOf(oa);
        Collider& cb = ColliderOf(ob);

        float nearest = std::numeric_limits<float>::max();
        float impulse = 0;
        glm::vec3 point(0);
        btVector3 normal(0, 1, 0);  // Bullet's: from body 1 towards body 0
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m.getContactPoint(j);
            impulse += p.getAppliedImpulse();
            point += 0.5f * ToGlm(p.getPositionWorldOnA() + p.getPositionWorldOnB());
            if (p.getDistance() < nearest) {
                nearest = p.getDistance();
                normal = p.m_normalWorldOnB;
            }
        }
        point /= static_cast<float>(points);
        if (nearest > kTouchDistance && impulse <= 0) {
            uint64_t key =
                ca.id_ < cb.id_ ? uint64_t{ca.id_} << 32 | cb.id_ : uint64_t{cb.id_} << 32 | ca.id_;
            if (!WasTouching(key)) continue;
        }
        // Bullet's normal runs from its second body towards its first, as AddFresh wants.
        contacts_.push_back({point, ToGlm(normal), impulse});
        AddFresh(ca, cb, static_cast<uint32_t>(contacts_.size() - 1));
    }
}

void PhysicsWorld::DiffPairs() {
    // next_ holds the untested trigger pairs in key order; merge in what the tests found (into a
    // reused vector: std::inplace_merge would allocate).
    auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key; };
    std::sort(fresh_.begin(), fresh_.end(), byKey);
    merged_.clear();
    std::merge(next_.begin(), next_.end(), fresh_.begin(), fresh_.end(), std::back_inserter(merged_), byKey);
    fresh_.clear();
    next_.clear();
    std::swap(next_, merged_);
    next_.erase(std::unique(next_.begin(), next_.end(),
                            [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                next_.end());

    exits_.clear();
    enters_.clear();
    stays_.clear();
    auto event = [](EventKind kind, const Touch& t) {
        return Event{
            kind,     t.slotA, static_cast<uint32_t>(t.key >> 32), t.slotB, static_cast<uint32_t>(t.key),
            t.contact};
    };
    // Pairs whose objects have no scripts change state silently.
    auto heard = [this](const Touch& t) { return Listens(t.slotA) || Listens(t.slotB); };
    auto ended = [&](const Touch& t) {
        if (t.trigger && heard(t)) exits_.push_back(event(EventKind::TriggerExit, t));
    };
    auto began = [&](const Touch& t) {
        if (heard(t))
            enters_.push_back(event(t.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, t));
    };

    // Both lists are sorted: one merge finds what began, went on and ended.
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < next_.size()) {
        if (j == next_.size() || (i < touching_.size() && touching_[i].key < next_[j].key)) {
            ended(touching_[i++]);
        } else if (i == touching_.size() || next_[j].key < touching_[i].key) {
            began(next_[j++]);
        } else {
            const Touch& was = touching_[i++];
            const Touch& now = next_[j++];
            if (was.trigger != now.trigger) {
                ended(was);
                began(now);
            } else if (now.trigger && heard(now)) {
                stays_.push_back(event(EventKind::TriggerStay, now));
            }
        }
    }
    std::swap(touching_, next_);
    next_.clear();
}

void PhysicsWorld::DeliverEvents(const std::vector<Event>& events) {
    for (const Event& e : events) {
        Send(e, true);
        Send(e, false);
    }
}

void PhysicsWorld::Send(const Event& e, bool toA) {
    // Ended when either side went dormant (or was destroyed) since the step, even if it came back.
    uint32_t selfSlot = toA ? e.slotA : e.slotB;
    if (!StillValid(e) || !Listens(selfSlot)) return;
    Collider& self = *slots_[selfSlot].collider;
    Collider& other = *slots_[toA ? e.slotB : e.slotA].collider;
    // Scripts added by this pass's callbacks wait for the next step (see Collider.h).
    const std::vector<Script*>& scripts = self.scripts_;
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (i > 0 && !StillValid(e)) return;  // an earlier callback ended the pair
        Script* s = scripts[i];
        if (!s->isActiveAndEnabled()) continue;
        switch (e.kind) {
            case EventKind::TriggerEnter:
                s->OnTriggerEnter(other);
                break;
            case EventKind::TriggerStay:
                s->OnTriggerStay(other);
                break;
            case EventKind::TriggerExit:
                s->OnTriggerExit(other);
                break;
            case EventKind::CollisionEnter: {
                const Contact& c = contacts_[e.contact];
                s->OnCollisionEnter(
                    Collision{&other, other.gameObject(), c.point, toA ? c.normal : -c.normal, c.impulse});
                break;
            }
        }
    }
}

// --- Queries ----------------------------------------------------------------------------------

size_t PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                   std::vector<Collider*>& out, bool includeTriggers) {
    out.clear();
    if (radius <= 0) return 0;
    WorldShape probe;
    probe.kind = ShapeKind::Sphere;
    probe.center = center;
    probe.half = {radius, 0, 0};
    return RunQuery(probe, layerMask, out, includeTriggers);
}

size_t PhysicsWorld::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                uint32_t layerMask, std::vector<Collider*>& out, bool includeTriggers) {
    out.clear();
    if (halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) return 0;
    WorldShape probe;
    probe.kind = ShapeKind::Box;
    probe.center = center;
    probe.axes = glm::mat3_cast(glm::normalize(rotation));
    probe.half = halfExtents;
    return RunQuery(probe, layerMask, out, includeTriggers);
}

size_t PhysicsWorld::RunQuery(const WorldShape& probe, uint32_t layerMask, std::vector<Collider*>& out,
                              bool includeTriggers) {
    FlushPending();
    glm::vec3 reach(probe.half.x);  // a sphere's
    if (probe.kind == ShapeKind::Box) {
        reach = glm::vec3(0);
        for (int i = 0; i < 3; ++i) reach += glm::abs(probe.axes[i]) * probe.half[i];
    }
    GatherCandidates(probe.center - reach, probe.center + reach, true, includeTriggers);
    for (btCollisionObject* o : candidates_) {
        Collider& c = ColliderOf(*o);
        if ((layerMask & LayerBit(c.gameObject()->layer)) == 0) continue;
        if (Overlap(probe, c.bullet_->Shape())) out.push_back(&c);
    }
    return out.size();
}

}  // namespace sp
