// The frame clock scripts read. Game time advances by the clamped frame dt;
// inside a fixed step, deltaTime reads as the fixed step.
#pragma once

#include <cstdint>

namespace sp {

struct Time {
    static constexpr float kFixedStep = 0.02f;     // seconds per physics step
    static constexpr float kMaxFrameDelta = 0.1f;  // a stall never advances the game further than this

    double time = 0;           // seconds of game time since the engine started
    double fixedTime = 0;      // game time at the current or last fixed step
    float deltaTime = 0;       // seconds this frame (or kFixedStep inside a fixed step)
    float frameDeltaTime = 0;  // this frame's clamped dt, whatever the phase
    float fixedDeltaTime = kFixedStep;
    uint64_t frameCount = 0;  // number of the current frame (1 for the first); between frames, the last one
    uint64_t fixedStepCount = 0;  // fixed steps completed
    bool inFixedStep = false;
};

}  // namespace sp
