// The navigation tiles' layout for the park: one tile per area, as wide as an
// area and as long as the spacing between two, area 0 centred on the origin.
#pragma once

#include "engine/nav/NavigationSystem.h"
#include "game/game_flow/LevelManager.h"

namespace sp::game {

inline NavSettings ParkNavigation() {
    constexpr float kAreaWidth = 40.0f;  // units across an area, centred on x = 0
    NavSettings s;
    s.mesh.tileSizeX = kAreaWidth;
    s.mesh.originX = -kAreaWidth / 2;
    s.mesh.tileSizeZ = LevelManager::kAreaSpacing;
    s.mesh.originZ = -LevelManager::kAreaSpacing / 2;
    return s;
}

}  // namespace sp::game
