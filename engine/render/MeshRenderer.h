// Draws a named mesh at its object's transform with a material. The mesh is a
// name the front end resolves: a primitive ("cube", "sphere", "cylinder",
// "capsule", "plane", "quad") or a content mesh.
#pragma once

#include <string>

#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"

namespace sp {

class MeshRenderer : public RenderComponent {
public:
    std::string mesh;  // empty draws nothing
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;
    bool visible = true;  // false hides it without touching the object's active state

    // Shows what `other` shows: its mesh and material (as a stack slot shows its ball).
    void CopyFrom(const MeshRenderer& other);
};

}  // namespace sp
