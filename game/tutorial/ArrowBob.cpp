#include "game/tutorial/ArrowBob.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"

namespace sp::game {

void ArrowBob::OnCreate() {
    rest = transform().LocalPosition();
}

void ArrowBob::Update() {
    if (period <= 0) return;
    // Kept within one period, so the sine keeps its precision however long the game runs.
    phase = std::fmod(phase + deltaTime(), period);
    float lift = amplitude * std::sin(phase / period * glm::two_pi<float>());
    transform().SetLocalPosition(rest + glm::vec3(0, lift, 0));
}

}  // namespace sp::game
