#include "engine/nav/NavigationSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <type_traits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"

namespace sp {

static_assert(std::is_same_v<dtPolyRef, unsigned>, "the header's polygon refs assume 32-bit Detour refs");

namespace {

constexpr int kQueryNodes = 2048;          // search nodes of the scripts' query
constexpr int kMaxPathPolys = 256;         // polygons a CalculatePath walk may cross
constexpr float kArrivalTolerance = 0.1f;  // units; the crowd brakes asymptotically, so "there" is this close
constexpr float kMovedByHand = 0.01f;      // units an object may drift from where its agent put it
constexpr float kTurnMinSpeed = 0.05f;     // units per second below which an agent keeps its heading

// Crowd avoidance slots: NavAvoidance::Low..High use slots 0..2.
void ConfigureAvoidance(dtCrowd& crowd) {
    struct Quality {
        unsigned char divisions, rings, depth;
    };
    const Quality qualities[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}};
    for (int i = 0; i < 3; ++i) {
        dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(i);
        p.velBias = 0.5f;
        p.adaptiveDivs = qualities[i].divisions;
        p.adaptiveRings = qualities[i].rings;
        p.adaptiveDepth = qualities[i].depth;
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

float PathLength(const dtCrowdAgent& ag) {
    // The crowd keeps only the next few corners; past them the rest is counted straight.
    float length = 0;
    glm::vec3 from = glm::make_vec3(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
        glm::vec3 corner = glm::make_vec3(&ag.cornerVerts[i * 3]);
        length += glm::distance(from, corner);
        from = corner;
    }
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        length += glm::distance(from, glm::make_vec3(ag.corridor.getTarget()));
    return length;
}

dtCrowdAgentParams CrowdParameters(NavAgent& agent) {
    assert(agent.radius > 0 && agent.height > 0 && agent.speed >= 0 && agent.acceleration > 0 &&
           "NavAgent: radius, height and acceleration must be > 0 and speed >= 0: fix the scene data");
    dtCrowdAgentParams p{};
    p.radius = std::max(agent.radius, 0.01f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = agent.isStopped() ? 0.0f : std::max(agent.speed, 0.0f);
    p.collisionQueryRange = p.radius * 8.0f;  // neighbours and walls closer than this are steered round
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    // Visibility shortcuts are left out: their raycast every frame costs more than
    // the funnel over these few large polygons loses. Avoidance is switched per frame.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (agent.avoidance != NavAvoidance::None)
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(agent.avoidance) - 1);
    p.queryFilterType = 0;
    p.userData = &agent;
    return p;
}

float WrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

}  // namespace

NavigationSystem::NavigationSystem(Engine& engine, const NavSettings& settings)
    : engine_(&engine),
      settings_(settings),
      mesh_(settings.mesh),
      filter_(std::make_unique<dtQueryFilter>()) {
    assert(settings_.maxAgents >= 1 && settings_.maxAgentRadius > 0 &&
           "NavSettings: maxAgents must be >= 1 and maxAgentRadius > 0");
    query_ = dtAllocNavMeshQuery();
    [[maybe_unused]] dtStatus status = query_->init(mesh_.detour(), kQueryNodes);
    assert(dtStatusSucceed(status) && "dtNavMeshQuery::init failed");
    crowd_ = dtAllocCrowd();
    [[maybe_unused]] bool ok = crowd_->init(settings_.maxAgents, settings_.maxAgentRadius, mesh_.detour());
    assert(ok && "dtCrowd::init failed: lower NavSettings::maxAgents");
    ConfigureAvoidance(*crowd_);
    agents_.reserve(static_cast<size_t>(settings_.maxAgents));
    pathPolys_.resize(kMaxPathPolys);
    straightPath_.resize(kMaxPathPolys * 3);
}

NavigationSystem::~NavigationSystem() {
    // Agents outliving the system (not the engine's order) just stop.
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
        a->listIndex_ = -1;
        a->hasPath_ = false;
    }
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

bool NavigationSystem::AddTile(int area, std::span<const NavBox> floors, std::span<const NavBox> obstacles) {
    bool added = mesh_.AddTile(area, floors, obstacles);
    Resettle();
    return added;
}

bool NavigationSystem::RemoveTile(int area) {
    bool removed = mesh_.RemoveTile(area);
    Resettle();
    return removed;
}

int NavigationSystem::AgentCount() const {
    return static_cast<int>(
        std::count_if(agents_.begin(), agents_.end(), [](const NavAgent* a) { return a->crowdIndex_ >= 0; }));
}

bool NavigationSystem::FindNearest(glm::vec3 point, const float* halfExtents, unsigned& ref,
                                   glm::vec3& onMesh) const {
    ref = 0;
    float nearest[3];
    if (dtStatusFailed(
            query_->findNearestPoly(glm::value_ptr(point), halfExtents, filter_.get(), &ref, nearest)))
        return false;
    if (!ref) return false;
    onMesh = glm::make_vec3(nearest);
    return true;
}

bool NavigationSystem::SamplePosition(glm::vec3 point, glm::vec3& onMesh) const {
    unsigned ref;
    return FindNearest(point, glm::value_ptr(settings_.searchExtents), ref, onMesh);
}

bool NavigationSystem::CalculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
    corners.clear();
    unsigned startRef, endRef;
    glm::vec3 start, end;
    const float* extents = glm::value_ptr(settings_.searchExtents);
    if (!FindNearest(from, extents, startRef, start) || !FindNearest(to, extents, endRef, end)) return false;
    int polyCount = 0;
    dtStatus status = query_->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end),
                                       filter_.get(), pathPolys_.data(), &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    bool complete = !dtStatusDetail(status, DT_PARTIAL_RESULT) &&
                    pathPolys_[static_cast<size_t>(polyCount - 1)] == endRef;
    // A partial walk ends at the point of its last polygon nearest the goal.
    glm::vec3 goal = end;
    if (!complete)
        query_->closestPointOnPoly(pathPolys_[static_cast<size_t>(polyCount - 1)], glm::value_ptr(end),
                                   glm::value_ptr(goal), nullptr);
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(glm::value_ptr(start), glm::value_ptr(goal),
                                                pathPolys_.data(), polyCount, straightPath_.data(), nullptr,
                                                nullptr, &cornerCount, kMaxPathPolys)))
        return false;
    for (int i = 0; i < cornerCount; ++i)
        corners.push_back(glm::make_vec3(&straightPath_[static_cast<size_t>(i) * 3]));
    return complete;
}

void NavigationSystem::Register(NavAgent& agent) {
    agent.system_ = this;
    agent.listIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(&agent);
    Join(agent, Feet(agent));
}

void NavigationSystem::Unregister(NavAgent& agent) {
    Leave(agent);
    size_t i = static_cast<size_t>(agent.listIndex_);
    assert(i < agents_.size() && agents_[i] == &agent && "NavAgent bookkeeping broken");
    agents_[i] = agents_.back();
    agents_[i]->listIndex_ = static_cast<int>(i);
    agents_.pop_back();
    agent.listIndex_ = -1;
    agent.system_ = nullptr;
}

bool NavigationSystem::Join(NavAgent& agent, glm::vec3 position) {
    if (agent.crowdIndex_ >= 0) return true;
    unsigned ref;
    glm::vec3 onMesh;
    if (!FindNearest(position, glm::value_ptr(settings_.searchExtents), ref, onMesh)) return false;
    dtCrowdAgentParams params = CrowdParameters(agent);
    int index = crowd_->addAgent(glm::value_ptr(onMesh), &params);
    if (index < 0) {
        engine_->log().Warning("NavigationSystem: the crowd is full; raise NavSettings::maxAgents");
        return false;
    }
    agent.crowdIndex_ = index;
    SendParameters(agent);  // again, to note what the crowd has
    glm::vec3 placed = onMesh + glm::vec3(0, agent.baseOffset, 0);
    agent.transform().SetPosition(placed);
    agent.lastPosition_ = placed;
    return true;
}

void NavigationSystem::Leave(NavAgent& agent) {
    if (agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.hasPath_ = false;
    agent.remaining_ = 0;
}

bool NavigationSystem::RequestMove(NavAgent& agent, glm::vec3 target) {
    if (!Join(agent, Feet(agent))) return false;
    unsigned ref;
    glm::vec3 onMesh;
    if (!FindNearest(target, glm::value_ptr(settings_.searchExtents), ref, onMesh)) return false;
    if (!crowd_->requestMoveTarget(agent.crowdIndex_, ref, glm::value_ptr(onMesh))) return false;
    agent.destination_ = onMesh;
    agent.hasPath_ = true;
    // Until the crowd has planned the path, the straight line is the best guess.
    agent.remaining_ = glm::distance(glm::make_vec3(crowd_->getAgent(agent.crowdIndex_)->npos), onMesh);
    return true;
}

bool NavigationSystem::Warp(NavAgent& agent, glm::vec3 position) {
    unsigned ref;
    glm::vec3 onMesh;
    if (!FindNearest(position, glm::value_ptr(settings_.searchExtents), ref, onMesh)) return false;
    // The crowd has no teleport: the agent leaves and joins again where it lands.
    bool hadPath = agent.hasPath_;
    glm::vec3 destination = agent.destination_;
    Leave(agent);
    if (!Join(agent, onMesh)) return false;
    if (hadPath) RequestMove(agent, destination);
    return true;
}

void NavigationSystem::ResetMove(NavAgent& agent) {
    if (agent.crowdIndex_ >= 0) {
        crowd_->resetMoveTarget(agent.crowdIndex_);
        Halt(agent);
    }
    agent.hasPath_ = false;
    agent.remaining_ = 0;
}

void NavigationSystem::Halt(NavAgent& agent) {
    // The crowd would coast to a stop on its own acceleration; agents stop on the spot.
    if (agent.crowdIndex_ < 0) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    ag->desiredSpeed = 0;
}

void NavigationSystem::SendParameters(NavAgent& agent) {
    dtCrowdAgentParams params = CrowdParameters(agent);
    crowd_->updateAgentParameters(agent.crowdIndex_, &params);
    agent.sentSpeed_ = agent.stopped_ ? -1.0f : agent.speed;
    agent.sentAcceleration_ = agent.acceleration;
    agent.sentRadius_ = agent.radius;
    agent.sentHeight_ = agent.height;
    agent.sentAvoidance_ = agent.avoidance;
}

void NavigationSystem::AfterUpdate(float dt) {
    if (dt <= 0 || agents_.empty()) return;

    // What scripts changed since the last frame: tuning, and objects moved by hand.
    for (size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i]->crowdIndex_ >= 0) TakeChanges(*agents_[i]);

    // Paths, steering, avoidance and movement for the whole crowd at once.
    crowd_->update(dt, nullptr);

    // Arrivals, then every object follows its agent.
    for (NavAgent* a : agents_)
        if (a->crowdIndex_ >= 0) Follow(*a, dt);
}

void NavigationSystem::TakeChanges(NavAgent& agent) {
    float wantSpeed = agent.stopped_ ? -1.0f : agent.speed;
    if (wantSpeed != agent.sentSpeed_ || agent.acceleration != agent.sentAcceleration_ ||
        agent.radius != agent.sentRadius_ || agent.height != agent.sentHeight_ ||
        agent.avoidance != agent.sentAvoidance_)
        SendParameters(agent);

    // Avoidance only with someone near (as of the last update): alone, the path
    // already keeps it clear of walls, and sampling velocities is most of the crowd's cost.
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (agent.avoidance != NavAvoidance::None && ag->nneis > 0)
        ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    else
        ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);

    glm::vec3 d = agent.transform().Position() - agent.lastPosition_;
    if (glm::dot(d, d) > kMovedByHand * kMovedByHand && !Warp(agent, Feet(agent))) {
        // Moved off the mesh: it stays where it was put, out of the crowd.
        Leave(agent);
    }
}

void NavigationSystem::Follow(NavAgent& agent, float dt) {
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);

    // Destination: arrived, still walking, or lost with the mesh under it.
    if (agent.hasPath_) {
        if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            ResetMove(agent);
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            agent.remaining_ = PathLength(*ag);
            if (agent.remaining_ <= std::max(agent.stoppingDistance, kArrivalTolerance)) ResetMove(agent);
        }
    }

    // Heading: yaw toward the walk, at most angularSpeed. Read before the move
    // below, while the cached pose is still clean (TakeChanges has just recomputed it).
    Transform& t = agent.transform();
    glm::vec2 v(ag->vel[0], ag->vel[2]);
    bool turn = agent.updateRotation && glm::dot(v, v) >= kTurnMinSpeed * kTurnMinSpeed;
    float yaw = 0;
    if (turn) {
        glm::vec3 f = t.Forward();
        float have = glm::degrees(std::atan2(f.x, f.z));
        float want = glm::degrees(std::atan2(v.x, v.y));
        float step = std::max(agent.angularSpeed, 0.0f) * dt;
        yaw = have + std::clamp(WrapDegrees(want - have), -step, step);
    }

    // Position: on the mesh surface, lifted by the agent's offset.
    glm::vec3 placed = glm::make_vec3(ag->npos) + glm::vec3(0, agent.baseOffset, 0);
    if (turn)
        t.SetPositionAndRotation(placed, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    else
        t.SetPosition(placed);
    agent.lastPosition_ = placed;
}

void NavigationSystem::Resettle() {
    const float* nearby = crowd_->getQueryHalfExtents();
    for (NavAgent* a : agents_) {
        if (a->crowdIndex_ >= 0) {
            // Still standing on the mesh (perhaps a rebuilt tile): the crowd finds its new polygon itself.
            const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
            if (query_->isValidPolyRef(ag->corridor.getFirstPoly(), filter_.get())) continue;
            unsigned ref;
            glm::vec3 onMesh;
            if (FindNearest(glm::make_vec3(ag->npos), nearby, ref, onMesh)) continue;
            Leave(*a);
        }
        // Off the mesh: onto the nearest mesh within reach, or stay put until a tile comes.
        Join(*a, Feet(*a));
    }
}

glm::vec3 NavigationSystem::Feet(const NavAgent& agent) {
    return agent.transform().Position() - glm::vec3(0, agent.baseOffset, 0);
}

}  // namespace sp
