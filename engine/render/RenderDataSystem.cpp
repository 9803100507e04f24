#include "engine/render/RenderDataSystem.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SplineFollower.h"

namespace sp {

RenderDataSystem::RenderDataSystem(Engine& engine) {
    engine.scene().ForEachObject([this](SceneObject& o) {
        for (const auto& c : o.components())
            if (auto* r = dynamic_cast<RenderComponent*>(c.get()); r && r->isActiveAndEnabled()) Add(*r);
    });
}

RenderDataSystem::~RenderDataSystem() {
    // Components that outlive the system must not call back into it.
    for (RenderComponent* c : all_) c->system_ = nullptr;
}

void RenderDataSystem::Add(RenderComponent& c) {
    if (c.system_ == this) return;
    c.system_ = this;
    all_.push_back(&c);
    // Live means fully constructed, so its type can be asked here (and only here).
    auto enlist = [&c](auto& typedList, auto* typed) {
        if (!typed) return;
        c.listedAs_ = typed;
        typedList.push_back(typed);
    };
    enlist(meshRenderers_, dynamic_cast<MeshRenderer*>(&c));
    enlist(lineRenderers_, dynamic_cast<LineRenderer*>(&c));
    enlist(particleSystems_, dynamic_cast<ParticleSystem*>(&c));
    enlist(cameras_, dynamic_cast<Camera*>(&c));
    enlist(splineFollowers_, dynamic_cast<SplineFollower*>(&c));
    enlist(cameraFollows_, dynamic_cast<CameraFollow*>(&c));
}

void RenderDataSystem::Remove(RenderComponent& c) {
    if (c.system_ != this) return;
    c.system_ = nullptr;
    std::erase(all_, &c);
    // By address only: this may run from the base destructor, past the derived type's.
    const void* address = c.listedAs_;
    c.listedAs_ = nullptr;
    if (!address) return;
    auto unlist = [address](auto& typedList) {
        std::erase_if(typedList, [address](const auto* p) { return static_cast<const void*>(p) == address; });
    };
    unlist(meshRenderers_);
    unlist(lineRenderers_);
    unlist(particleSystems_);
    unlist(cameras_);
    unlist(splineFollowers_);
    unlist(cameraFollows_);
}

void RenderDataSystem::AfterUpdate(float dt) {
    // By index: nothing here makes objects, but a follower's move must not trust iterators.
    for (size_t i = 0; i < splineFollowers_.size(); ++i) splineFollowers_[i]->Step(dt);
}

void RenderDataSystem::Animate(float dt) {
    // Particles emit from where tweens left their emitters; rigs follow last.
    for (size_t i = 0; i < particleSystems_.size(); ++i) particleSystems_[i]->Simulate(dt);
    for (size_t i = 0; i < cameraFollows_.size(); ++i) cameraFollows_[i]->Step(dt);
}

}  // namespace sp
