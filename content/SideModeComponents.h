// The readers of the side scenes' scripts (versus, runner, demo) and their load-time rules.
#pragma once

namespace sp {
class ComponentRegistry;
}

namespace sp::game {

void RegisterSideModeComponents(ComponentRegistry& registry);

}  // namespace sp::game
