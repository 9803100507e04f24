// The game's script types as scene data names them, with the fields each reads.
#pragma once

namespace sp {
class ComponentRegistry;
}

namespace sp::game {

void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace sp::game
