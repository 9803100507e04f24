/*
 * Holds one routine that waits a second and then ends.
 */
#include "game/side_modes/RunnerSetupManager.h"

namespace sp::game {

Routine RunnerSetupManager::TranslationSpeedCalculation() {
    co_await Seconds(1.0f);
}

}  // namespace sp::game
