// GLSL bodies of the 3D pass (meshes, shadow decals, sky, ribbons and particles),
// written to the common subset of GLSL 3.30 and GLSL ES 3.00.
#pragma once

namespace sp::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kUnlitVertex;
extern const char* const kUnlitFragment;

}  // namespace sp::shaders
