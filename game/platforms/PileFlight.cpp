#include "game/platforms/PileFlight.h"

#include <glm/common.hpp>

#include "engine/core/Engine.h"
#include "game/game_flow/LevelManager.h"

namespace sp::game {

void PileFlight::Launch(glm::vec3 from, int order) {
    if (!look || !gameObject()->activeInHierarchy()) return;
    if (LevelManager::instance) LevelManager::instance->NoteEffect(LevelManager::Cue::PileOut);
    from_ = from;
    t_ = -stagger * static_cast<float>(order);
    flying_ = true;
}

void PileFlight::LateUpdate() {
    if (!flying_ || !look) return;
    t_ += deltaTime();
    // Waiting its turn on the counter, the pile already reads as coming from the shop.
    const float u = seconds > 0 ? glm::clamp(t_ / seconds, 0.0f, 1.0f) : 1.0f;
    if (u >= 1) {
        look->transform.SetLocalPosition(glm::vec3(0));
        flying_ = false;
        return;
    }
    glm::vec3 at = glm::mix(from_, transform().Position(), u);
    at.y += height * 4 * u * (1 - u);
    // The pile pops in from nothing the first time it shows, and the look shrinks with it:
    // placed through the pile's scale, which is zero at the very start.
    if (transform().LossyScale().x > kSmallestScale) look->transform.SetPosition(at);
}

void PileFlight::OnDisable() {
    // Taken (or reset) mid-hop: the next time it shows, it shows at its place.
    flying_ = false;
    if (look) look->transform.SetLocalPosition(glm::vec3(0));
}

}  // namespace sp::game
