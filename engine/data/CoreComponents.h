// The component types engine/core offers to scene data.
#pragma once

namespace sp {

class ComponentRegistry;

// The core has no component types of its own: an object's name, tag, layer,
// pose and active flag are part of the object format itself. Every other module
// keeps a function like this one beside its components (engine/physics its
// colliders and bodies, engine/render its meshes, and so on), the game one for
// its scripts, and the app calls them all before it loads content:
//
//     ComponentRegistry registry;
//     RegisterCoreComponents(registry);
//     RegisterPhysicsComponents(registry);
//     RegisterGameComponents(registry);
//     LoadResult content = SceneData::LoadFile("content/main.json", registry);
//     if (!content.ok) FailSceneData(content.error);
void RegisterCoreComponents(ComponentRegistry& registry);

}  // namespace sp
