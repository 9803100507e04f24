// The game's sound cues. Each plays its own clip; the stack, score and fanfare cues also pulse the haptics.
#pragma once

namespace sp::game {

enum class Sound {
    Stack,    // a ball or a money pile taken
    Unstack,  // coins paid in, trophies exchanged
    Shoot,    // a player's ball leaves (a baseball: when it reaches the bat)
    Score,    // a player's ball lands on its target; also a light pulse
    Fanfare,  // a bought area pops in; also a heavy pulse
};

}  // namespace sp::game
