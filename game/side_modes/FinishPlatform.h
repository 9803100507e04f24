// The runner track's finish: fills the level progress bar with how far the
// player has come, and completes the level when the player reaches it.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class FinishPlatform : public Script {
public:
    void LateUpdate() override;
    void OnTriggerEnter(Collider& other) override;

    // The player's Z over the platform's, within [0, 1]; 0 for a platform at Z 0 or behind it.
    static float Fill(float playerZ, float platformZ);
};

}  // namespace sp::game
