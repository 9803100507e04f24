// Bobs its object up and down around where the scene put it, so a guidance
// arrow catches the eye. Runs whether or not play has started.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Script.h"

namespace sp::game {

class ArrowBob : public Script {
public:
    float amplitude = 0;  // units above and below the rest height, 0..100
    float period = 0;     // seconds for one full bob, > 0 (0: not set, no bob)

    void OnCreate() override;
    void Update() override;

private:
    glm::vec3 rest{0};  // local position the scene gave
    float phase = 0;    // seconds into the current bob
};

}  // namespace sp::game
