// Opens and closes an AnimationSystem's window for actions as states of its
// controller are entered and left: on entry it may act, with fresh random blend
// values for its three actions; on exit it may not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Script.h"

namespace sp::game {

class AnimationSystem;

class TriggerCleaner : public Script {
public:
    std::vector<std::string> states;  // the controller's states it listens to (on its own object's animator)
    std::vector<std::string> clearAtEnter, cleatAtExit;  // scene data; not read
    Ref<AnimationSystem> _AnimationSystem;

    void Start() override;
    void OnAnimationStateEnter(std::string_view state) override;
    void OnAnimationStateExit(std::string_view state) override;
};

}  // namespace sp::game
