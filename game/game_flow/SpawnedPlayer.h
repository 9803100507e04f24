// What the level manager asks of the player it spawns. The player's own script
// answers, so the world's assembly needs nothing else of the player.
#pragma once

namespace sp::game {

class SpawnedPlayer {
public:
    // Just spawned: records itself where the game's other scripts find it (GameManager::player).
    virtual void Spawned() = 0;
    // Takes input again.
    virtual void ResetInput() = 0;

protected:
    ~SpawnedPlayer() = default;
};

}  // namespace sp::game
