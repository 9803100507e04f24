// The navigation service: the tiled mesh, a query for scripts and the crowd
// that steers every live NavAgent. Added with
// engine.AddSystem<NavigationSystem>(engine, settings), the settings giving the tile layout;
// after Update each frame it advances the crowd and moves the agents' objects.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace sp {

class NavAgent;

struct NavSettings {
    NavMeshSettings mesh;
    int maxAgents = 256;          // agents in the crowd at once, >= 1
    float maxAgentRadius = 1.0f;  // units; the largest NavAgent::radius steered well, > 0
    // Units; half-size of the box searched for the mesh near a point (destinations, joining).
    glm::vec3 searchExtents{2.5f, 3.0f, 2.5f};
};

class NavigationSystem : public FrameSystem {
public:
    NavigationSystem(Engine& engine, const NavSettings& settings);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Tiles of the mesh, one per area (see NavMesh). An agent left with no mesh
    // under it steps onto the nearest mesh within searchExtents, or else leaves
    // the crowd where it stands; agents off the mesh rejoin when a tile comes near.
    bool AddTile(int area, std::span<const NavBox> floors, std::span<const NavBox> obstacles = {});
    bool RemoveTile(int area);
    const NavMesh& mesh() const { return mesh_; }
    const NavSettings& settings() const { return settings_; }

    // The mesh point nearest `point` within searchExtents; false when there is none.
    bool SamplePosition(glm::vec3 point, glm::vec3& onMesh) const;
    // The corners of the shortest walk between the mesh points nearest `from` and
    // `to` (both ends included). True only when the walk reaches `to`'s point.
    bool CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);

    // Agents in the crowd (live and on the mesh).
    int AgentCount() const;

    void AfterUpdate(float dt) override;

private:
    friend class NavAgent;

    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    // Puts the agent in the crowd at the mesh point nearest `position` (feet) and its object there.
    bool Join(NavAgent& agent, glm::vec3 position);
    void Leave(NavAgent& agent);
    bool RequestMove(NavAgent& agent, glm::vec3 target);
    bool Warp(NavAgent& agent, glm::vec3 position);
    void ResetMove(NavAgent& agent);
    void Halt(NavAgent& agent);
    void SendParameters(NavAgent& agent);
    // Before the crowd update: tuning changes and objects moved by someone else.
    void TakeChanges(NavAgent& agent);
    // After it: arrival, then the object follows its agent.
    void Follow(NavAgent& agent, float dt);
    // After tiles change: agents with no mesh left under them leave the crowd, stranded ones retry.
    void Resettle();
    static glm::vec3 Feet(const NavAgent& agent);  // the object's position on the mesh surface
    bool FindNearest(glm::vec3 point, const float* halfExtents, unsigned& ref, glm::vec3& onMesh) const;

    Engine* engine_;
    NavSettings settings_;
    NavMesh mesh_;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<NavAgent*> agents_;  // every live agent, on the mesh or not
    // CalculatePath scratch, reused.
    std::vector<unsigned> pathPolys_;
    std::vector<float> straightPath_;
};

}  // namespace sp
