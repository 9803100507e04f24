// The game's script types as scene data names them, with the fields each reads,
// and the Animator with the characters' controllers (see CharacterControllers).
#pragma once

namespace sp {
class ComponentRegistry;
}

namespace sp::game {

void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace sp::game
