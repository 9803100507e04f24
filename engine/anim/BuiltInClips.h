// The clips the game's controller plays, built in code: the park's loops and
// sport actions, and the runner mode's moves. Each call builds fresh clips, so
// one controller's event edits never reach another's.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/anim/AnimationClip.h"

namespace sp {

class BuiltInClips {
public:
    static constexpr std::array<std::string_view, 13> kNames = {
        "Idle", "Run",    "Sit",   "Shoot", "Golf",  "Football", "Baseball",
        "Jump", "Attack", "Slide", "Dodge", "Block", "Fly"};

    // The clip of that name, or nullptr for a name not in kNames.
    static std::shared_ptr<AnimationClip> Make(std::string_view name);
};

}  // namespace sp
