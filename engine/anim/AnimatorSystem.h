// Updates every live Animator once per frame, in the order they were added,
// in the engine's animation phase (after the tweens, before LateUpdate).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Engine.h"

namespace sp {

class Animator;

class AnimatorSystem : public FrameSystem {
public:
    explicit AnimatorSystem(Engine& engine) : engine_(&engine) {}

    void Animate(float dt) override;

    // Animators join when added to an object and leave when destroyed.
    void Register(Animator& animator);
    void Unregister(Animator& animator);
    size_t AnimatorCount() const;

    Engine& engine() const { return *engine_; }

private:
    Engine* engine_;
    std::vector<Animator*> animators_;  // add order; null once gone, until the next compaction
    bool updating_ = false;
    bool holes_ = false;
};

}  // namespace sp
