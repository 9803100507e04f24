// A money pile's way out of its shop: when the shop sets the pile out, its look
// hops from the shop's counter to the pile's place, one pile a little after the
// other. Presentation only: the pile itself, and what touches it, stands at its
// place from the first moment.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Script.h"

namespace sp::game {

class PileFlight : public Script {
public:
    Ref<SceneObject> look;  // the child that carries the pile's mesh
    float seconds = 0;      // one hop, > 0
    float height = 0;       // world units the hop rises, >= 0
    float stagger = 0;      // seconds between two piles set out together, >= 0

    // Hops the look from `from` (world) to the pile; `order` is the pile's place among
    // those set out together. Counted for the automation.
    void Launch(glm::vec3 from, int order);
    // Placed after the frame's tweens, so the pile's own pop-in scale is the one it is drawn at.
    void LateUpdate() override;
    void OnDisable() override;
    bool flying() const { return flying_; }

private:
    static constexpr float kSmallestScale = 1e-3f;  // below it the pile is a point: the look stays put
    glm::vec3 from_{0};                             // world point the hop starts at
    float t_ = 0;                                   // seconds into the hop; below 0 while waiting its turn
    bool flying_ = false;
};

}  // namespace sp::game
