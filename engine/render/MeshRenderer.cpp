/*
 * Copies mesh and material only; shadow flags and visibility stay untouched.
 */
#include "engine/render/MeshRenderer.h"

namespace sp {

void MeshRenderer::CopyFrom(const MeshRenderer& other) {
    if (&other == this) return;
    mesh = other.mesh;
    material = other.material;
}

}  // namespace sp
