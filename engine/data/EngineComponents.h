// The engine's own component types as scene data names them: colliders and
// bodies, meshes, particles, lines, cameras, the UI, animators and nav agents.
#pragma once

namespace sp {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);
void RegisterUiComponents(ComponentRegistry& registry);
void RegisterPhysicsComponents(ComponentRegistry& registry);
void RegisterAnimationComponents(ComponentRegistry& registry);
void RegisterNavigationComponents(ComponentRegistry& registry);
// All of the above and the core's.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace sp
