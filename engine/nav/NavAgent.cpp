/*
 * Passes life-cycle hooks and movement calls to the NavigationSystem, which does the mesh and
 * crowd work and writes results back into the agent's private fields. From Register to Unregister
 * system_ is set, yet crowdIndex_ stays -1 while no mesh lies near. The status queries read the
 * crowd's own record by that index, so they check both first.
 */
#include "engine/nav/NavAgent.h"

#include <cassert>

#include <DetourCrowd.h>

#include "engine/core/Engine.h"
#include "engine/nav/NavigationSystem.h"

namespace sp {

NavAgent::~NavAgent() {
    // Scene teardown frees objects without hooks: leave the crowd here too.
    if (system_) system_->Unregister(*this);
}

void NavAgent::BecameLive() {
    NavigationSystem* system = engine().GetSystem<NavigationSystem>();
    assert(system &&
           "NavAgent went live with no NavigationSystem: call engine.AddSystem<NavigationSystem>(engine, "
           "settings) first");
    if (system) system->Register(*this);
}

void NavAgent::BecameDormant() {
    // Unregister clears system_, so a later BeforeDestroy or destructor finds null and does not
    // unregister twice.
    if (system_) system_->Unregister(*this);
}

void NavAgent::BeforeDestroy() {
    if (system_) system_->Unregister(*this);
}

bool NavAgent::SetDestination(glm::vec3 target) {
    return system_ && system_->RequestMove(*this, target);
}

void NavAgent::ResetPath() {
    if (system_) system_->ResetMove(*this);
}

bool NavAgent::Warp(glm::vec3 position) {
    return system_ && system_->Warp(*this, position);
}

void NavAgent::SetStopped(bool stopped) {
    if (stopped_ == stopped) return;
    stopped_ = stopped;
    // Off the crowd the flag alone is enough: Join builds its parameters from it, with maximum
    // speed 0 when stopped.
    if (!system_ || crowdIndex_ < 0) return;
    system_->SendParameters(*this);
    // Resuming needs no counterpart, as the crowd kept the target and the parameters just sent
    // restore the speed.
    if (stopped) system_->Halt(*this);
}

bool NavAgent::pathPending() const {
    if (!hasPath_ || !system_ || crowdIndex_ < 0) return false;
    unsigned char state = system_->crowd_->getAgent(crowdIndex_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::pathPartial() const {
    return hasPath_ && system_ && crowdIndex_ >= 0 && system_->crowd_->getAgent(crowdIndex_)->partial;
}

glm::vec3 NavAgent::velocity() const {
    if (!system_ || crowdIndex_ < 0) return glm::vec3(0);
    const float* v = system_->crowd_->getAgent(crowdIndex_)->vel;
    return {v[0], v[1], v[2]};
}

}  // namespace sp
