// The engine's own component types as scene data names them: colliders and
// bodies, meshes, particles, lines, cameras, the UI, animators and nav agents.
#pragma once

namespace sp {

class ComponentRegistry;
class ControllerLibrary;

void RegisterRenderComponents(ComponentRegistry& registry);
void RegisterUiComponents(ComponentRegistry& registry);
void RegisterPhysicsComponents(ComponentRegistry& registry);
void RegisterAnimationComponents(ComponentRegistry& registry);  // HumanoidRig
void RegisterNavigationComponents(ComponentRegistry& registry);
// All of the above and the core's. The Animator is not among them: its
// controllers belong to the game, which registers it with RegisterAnimatorComponent.
void RegisterEngineComponents(ComponentRegistry& registry);

// "Animator", whose required "controller" names one of `controllers` (copied;
// the controllers themselves are shared).
void RegisterAnimatorComponent(ComponentRegistry& registry, const ControllerLibrary& controllers);

}  // namespace sp
