// How a mesh is shaded: a tint, an optional procedural pattern by name (the
// front end holds the patterns it can paint; empty for plain) and a glow.
#pragma once

#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace sp {

struct Material {
    glm::vec4 colour{1, 1, 1, 1};  // RGBA 0..1
    std::string pattern;           // procedural pattern name; empty draws plain colour
    glm::vec3 emission{0, 0, 0};   // RGB added regardless of light, 0..1 each (more blooms)

    friend bool operator==(const Material&, const Material&) = default;
};

}  // namespace sp
