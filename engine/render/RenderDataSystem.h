// Lists the live render-data components for the front end and steps the ones
// that move by themselves: spline followers after Update; particles, then camera
// rigs, in the animation phase (after the tweens have moved their targets).
#pragma once

#include <vector>

#include "engine/core/Engine.h"

namespace sp {

class Camera;
class CameraFollow;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class RenderComponent;
class SplineFollower;

class RenderDataSystem : public FrameSystem {
public:
    // Adopts the render components already live in the engine's scene.
    explicit RenderDataSystem(Engine& engine);
    ~RenderDataSystem() override;
    RenderDataSystem(const RenderDataSystem&) = delete;
    RenderDataSystem& operator=(const RenderDataSystem&) = delete;

    void AfterUpdate(float dt) override;
    void Animate(float dt) override;

    // Live components, each list in the order they went live.
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    const std::vector<LineRenderer*>& lineRenderers() const { return lineRenderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particleSystems_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<SplineFollower*>& splineFollowers() const { return splineFollowers_; }
    const std::vector<CameraFollow*>& cameraFollows() const { return cameraFollows_; }

    // Used by RenderComponent as it goes live and dormant.
    void Add(RenderComponent& component);
    void Remove(RenderComponent& component);

private:
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<LineRenderer*> lineRenderers_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<Camera*> cameras_;
    std::vector<SplineFollower*> splineFollowers_;
    std::vector<CameraFollow*> cameraFollows_;
    std::vector<RenderComponent*> all_;  // every listed component, to let go of them at teardown
};

}  // namespace sp
