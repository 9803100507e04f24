// The runner level's settings: how the runner moves, how long a level lasts and
// how far it runs in a second. The track in scene data is laid out from them.
#pragma once

#include "engine/core/Routine.h"
#include "engine/core/Script.h"

namespace sp::game {

enum class RunnerType { Classic = 0, Spline = 1 };
enum class FlowType { Type01 = 0, Type02 = 1 };  // no field uses it yet

class RunnerSetupManager : public Script {
public:
    RunnerType type = RunnerType::Classic;
    float levelDuration = 0;   // seconds of one level's run, > 0
    float oneSecDistance = 0;  // units the runner covers in a second, > 0

    // Waits a second and ends; nothing starts it yet.
    Routine TranslationSpeedCalculation();
};

}  // namespace sp::game
