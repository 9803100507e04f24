// A walker on the navigation mesh. While live it is in the crowd, which steers it
// to its destination around obstacles and other agents; after Update each frame
// it puts its object on the mesh and turns it toward its walk (yaw only).
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace sp {

class NavigationSystem;

// How hard an agent works to steer around other agents (cost grows with quality).
enum class NavAvoidance : uint8_t { None, Low, Medium, High };

// Live = enabled on an active object: it joins the crowd at the mesh point
// nearest its object (within NavSettings::searchExtents) and the object jumps
// there. Going dormant (disabled, deactivated, destroyed) leaves the crowd where
// it stands and forgets the destination. While live it owns its object's
// position: an object moved by someone else is warped there next frame.
class NavAgent : public Component {
public:
    // Tuning, read every frame; the scene data sets these.
    float speed = 3.5f;             // units per second, >= 0
    float acceleration = 8.0f;      // units per second squared, > 0
    float angularSpeed = 120.0f;    // degrees per second the object turns toward its walk, >= 0
    float stoppingDistance = 0.0f;  // units short of the destination at which it stops (0.1 at least), >= 0
    float radius = 0.5f;            // units, > 0 (at most NavSettings::maxAgentRadius steers well)
    float height = 2.0f;            // units, > 0
    float baseOffset = 0.0f;        // units from the mesh surface up to the object's origin
    bool updateRotation = true;     // false: the game turns the object itself
    NavAvoidance avoidance = NavAvoidance::Low;  // steering round nearby agents

    NavAgent() = default;
    ~NavAgent() override;

    // Walks to the mesh point nearest `target`. Returns false when the agent is
    // not live, or no mesh lies near the target, or none under the agent.
    bool SetDestination(glm::vec3 target);
    // Forgets the destination and stops where it stands.
    void ResetPath();
    // Moves the agent (and its object) to the mesh point nearest `position`,
    // keeping any destination. Returns false, moving nothing, when there is none.
    bool Warp(glm::vec3 position);
    // A stopped agent keeps its path but stands still (other agents may still nudge it).
    void SetStopped(bool stopped);
    bool isStopped() const { return stopped_; }

    // The destination on the mesh (the nearest point to the one asked for).
    glm::vec3 destination() const { return destination_; }
    // From SetDestination until it arrives (then it stops, velocity zero), its path
    // is reset, the destination's tile goes, or it leaves the crowd.
    bool hasPath() const { return hasPath_; }
    // The crowd has not planned the path to the destination yet.
    bool pathPending() const;
    // The destination cannot be reached: the agent walks to the nearest reachable point.
    bool pathPartial() const;
    // Units along the path to the destination (straight past the next few corners);
    // 0 without a path.
    float remainingDistance() const { return hasPath_ ? remaining_ : 0.0f; }
    glm::vec3 velocity() const;  // units per second; zero off the crowd
    // In the crowd. A live agent is off the mesh when nothing lay near where it
    // joined, or its tile was removed; it rejoins when a tile appears near it,
    // when warped, or when given a destination while standing near the mesh.
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

private:
    friend class NavigationSystem;

    void BecameLive() override;
    void BecameDormant() override;
    void BeforeDestroy() override;

    NavigationSystem* system_ = nullptr;  // set while live
    int crowdIndex_ = -1;                 // slot in the crowd; -1 while off the mesh
    int listIndex_ = -1;                  // slot in the system's list of live agents
    glm::vec3 destination_{0};
    glm::vec3 lastPosition_{0};  // where the agent last put its object
    float remaining_ = 0;
    bool hasPath_ = false;
    bool stopped_ = false;
    // The crowd parameters last sent, to notice tuning changes.
    float sentSpeed_ = -1, sentAcceleration_ = -1, sentRadius_ = -1, sentHeight_ = -1;
    NavAvoidance sentAvoidance_ = NavAvoidance::Medium;
};

}  // namespace sp
