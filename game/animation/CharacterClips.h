// The clips the characters play, built in code: the park's loops and sport
// actions, and the runner mode's moves. Each call builds fresh clips, so one
// controller's event edits never reach another's.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/anim/AnimationClip.h"

namespace sp::game {

class CharacterClips {
public:
    static constexpr std::array<std::string_view, 13> kNames = {
        "Idle", "Run",    "Sit",   "Shoot", "Golf",  "Football", "Baseball",
        "Jump", "Attack", "Slide", "Dodge", "Block", "Fly"};

    // When the club meets the ball and the foot the ball, in seconds into the
    // "Golf" and "Football" clips: the player's shot sends the ball this long
    // after its trigger, and the clips' keys and contact events sit on it.
    static constexpr float kGolfContactSeconds = 0.4f;
    static constexpr float kKickContactSeconds = 0.3f;

    // The clip of that name, or nullptr for a name not in kNames.
    static std::shared_ptr<AnimationClip> Make(std::string_view name);
};

}  // namespace sp::game
