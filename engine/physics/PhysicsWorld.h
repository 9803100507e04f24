// The physics service: a Bullet world stepped once per fixed step, the colliders and bodies of the
// scene kept in step with their transforms, the layer matrix, contact callbacks and overlap queries.
// Add it with engine.AddSystem<PhysicsWorld>(engine) before creating any collider.
//
// Each step costs in proportion to the pairs of colliders that touch and to the colliders that moved,
// plus a cheap check per collider of whether its transform, layer or settings changed. Trigger pairs
// between colliders that both stayed put cost no test; colliders far apart never pair.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

class btBroadphaseInterface;
struct btCollisionAlgorithmCreateFunc;
class btCollisionObject;
struct btDbvt;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace sp {

class Collider;
class CollisionFilter;
class Rigidbody;
class SceneObject;
struct WorldShape;

class PhysicsWorld : public FrameSystem {
public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;
    static constexpr uint32_t LayerBit(int layer) { return 1u << static_cast<unsigned>(layer); }

    // Components reach the world through their own engine(); it needs nothing from the engine itself.
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One Bullet step of exactly `dt`, then the contact callbacks of that step.
    void FixedStep(float dt) override;

    void SetGravity(glm::vec3 gravity);  // units/s^2, default (0, -9.81, 0)
    glm::vec3 Gravity() const { return gravity_; }

    // Which layers meet (symmetric, every pair by default), for triggers and solids alike. Takes
    // effect at the next step, as does a change of an object's layer.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // Colliders whose shapes overlap the sphere or box and whose layer is in `layerMask` (a set of
    // LayerBit). `out` is cleared first; returns its size. Queries see colliders where the last step
    // left them, plus colliders added since.
    size_t OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask, std::vector<Collider*>& out,
                         bool includeTriggers = true);
    size_t OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, uint32_t layerMask,
                      std::vector<Collider*>& out, bool includeTriggers = true);

    size_t ColliderCount() const { return colliders_.size(); }
    // Pairs overlapping (triggers) or in contact (solids) after the last step.
    size_t TouchingPairCount() const { return touching_.size(); }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class BulletObject;

    // A live collider's entry. Events name colliders by slot and id, so a callback that ends a
    // collider (even by freeing it) is noticed without touching the collider.
    struct Slot {
        Collider* collider = nullptr;
        uint32_t id = 0;         // the collider's id, 0 while free
        uint64_t movedStep = 0;  // last step whose contact tests must look at it afresh
        bool listens = false;    // its object has scripts (checked at each step, before delivery)
    };
    // A pair touching after a step, named by slots; A is the side with the lower collider id.
    struct Touch {
        uint64_t key;  // the two ids, A's in the high half
        uint32_t slotA;
        uint32_t slotB;
        uint32_t contact;  // solids: index into contacts_ for this step; triggers: unused
        bool trigger;
    };
    // Where two solids touch this step.
    struct Contact {
        glm::vec3 point;   // world space
        glm::vec3 normal;  // from B towards A
        float impulse;
    };
    enum class EventKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind;
        uint32_t slotA;
        uint32_t idA;
        uint32_t slotB;
        uint32_t idB;
        uint32_t contact;  // CollisionEnter: index into contacts_
    };

    // Membership, driven by the components' lifecycle hooks.
    void Register(Collider& collider);
    void Unregister(Collider& collider, bool teardown);
    void RefreshRoles(const SceneObject& object);
    void MarkPending(Collider& collider);
    void FlushPending();
    Collider* ChooseBodyCollider(const SceneObject& object) const;
    void Build(Collider& collider);
    void Place(Collider& collider, const glm::mat4& world);
    void Detach(Collider& collider);
    void ApplyKinematic(Collider& collider, bool kinematic);
    void BodyMoved(Collider& collider);
    void MarkMoved(Collider& collider);
    void UpdateTriggerLeaf(Collider& collider);

    // Step phases.
    void SyncFromScene();
    void CollectTriggerPairs();
    void FindTriggerPairs(Collider& mover);
    void CollectContactPairs();
    void DiffPairs();
    void DeliverEvents(const std::vector<Event>& events);
    void Send(const Event& event, bool toA);
    bool Listens(uint32_t slot) const { return slots_[slot].listens; }
    bool StillValid(const Event& event) const {
        return slots_[event.slotA].id == event.idA && slots_[event.slotB].id == event.idB;
    }
    bool MovedThisStep(uint32_t slot) const { return slots_[slot].movedStep == step_; }
    // `contact` is ~0u for a trigger pair; a contact's normal runs from `b` towards `a`.
    void AddFresh(Collider& a, Collider& b, uint32_t contact);

    bool WasTouching(uint64_t key) const;
    // Fills candidates_ with the objects whose bounds meet the box: solids from Bullet, triggers
    // from the trigger tree.
    void GatherCandidates(const glm::vec3& lo, const glm::vec3& hi, bool solids, bool triggers);
    size_t RunQuery(const WorldShape& probe, uint32_t layerMask, std::vector<Collider*>& out,
                    bool includeTriggers);

    glm::vec3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, Scene::kMaxLayers> layerMasks_;  // bit b of entry a: layers a and b meet
    bool refilterAll_ = false;                            // the matrix changed: retest every trigger pair
    uint64_t step_ = 1;                                   // the step being prepared or run
    uint32_t nextId_ = 0;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> sphereBox_;  // outlive filter_, which uses them
    std::unique_ptr<btCollisionAlgorithmCreateFunc> boxSphere_;
    std::unique_ptr<CollisionFilter> filter_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btDbvt> triggerTree_;  // every trigger, so no trigger pairs go through Bullet
    int treeInserts_ = 0;                  // since the tree was last rebuilt

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<Collider*> colliders_;  // every live collider
    std::vector<Collider*> pending_;    // live colliders to (re)build before the next use
    std::vector<Collider*> moved_;      // colliders moved or changed for the step being prepared
    std::vector<Touch> touching_;       // sorted by key
    std::vector<Touch> next_;           // sorted: what still touches without a test
    std::vector<Touch> fresh_;          // in any order: what the tests found
    std::vector<Touch> merged_;
    std::vector<Contact> contacts_;  // this step's solid contacts, kept until their events are delivered
    std::vector<Event> exits_;
    std::vector<Event> enters_;
    std::vector<Event> stays_;
    std::vector<btCollisionObject*> candidates_;
};

}  // namespace sp
