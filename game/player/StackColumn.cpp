#include "game/player/StackColumn.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"

namespace sp::game {

namespace {
constexpr float kTwoPi = 6.2831853f;
}

void StackColumn::Start() {
    Transform* character = transform().Parent();
    if (!character) return;
    lastPosition_ = character->Position();
    // The column's foot on the spine: its scale and its slots come along unchanged.
    auto* rig = character->gameObject()->GetComponent<HumanoidRig>();
    if (!rig || !rig->StackRoot()) return;
    transform().SetParent(rig->StackRoot(), false);
    transform().SetLocalPosition(backOffset);
    onBack_ = true;
}

float StackColumn::ShownShare() const {
    const int slots = transform().ChildCount();
    if (slots == 0) return 0;
    int shown = 0;
    for (int i = 0; i < slots; ++i) shown += transform().GetChild(i)->gameObject()->activeSelf();
    return static_cast<float>(shown) / static_cast<float>(slots);
}

void StackColumn::Update() {
    // The character is the rig's owner once the column stands on the spine.
    const Transform* character = transform().Parent();
    if (auto* rig = character ? character->gameObject()->GetComponentInParent<HumanoidRig>() : nullptr)
        character = &rig->transform();
    if (!character) return;
    const float dt = deltaTime();
    if (dt <= 0) return;

    // Speed over the ground, eased so a stop settles instead of snapping.
    const glm::vec3 at = character->Position();
    glm::vec3 step = at - lastPosition_;
    step.y = 0;
    lastPosition_ = at;
    const float speed = glm::length(step) / dt;
    const float target = fullSpeed > 0 ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 0.0f;
    run_ += (target - run_) * (1 - std::exp(-easePerSecond * dt));

    // Lean back with the speed; swing with the steps, wider the fuller the column.
    phase_ = std::fmod(phase_ + kTwoPi * swayHz * dt, kTwoPi);
    lean_ = -leanDegrees * run_;
    sway_ = swayDegrees * run_ * ShownShare() * std::sin(phase_);
    transform().SetLocalEulerAngles({lean_, 0, sway_});
}

}  // namespace sp::game
