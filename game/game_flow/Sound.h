// The game's sound cues. Each plays its own clip; the stack cue also pulses the haptics.
#pragma once

namespace sp::game {

enum class Sound {
    Stack,    // a ball or a money pile taken
    Unstack,  // coins paid in, trophies exchanged
    Shoot,    // a player's ball leaves (a baseball: when it reaches the bat)
};

}  // namespace sp::game
