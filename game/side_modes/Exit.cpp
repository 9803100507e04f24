/*
 * Asks the application to quit in each frame Escape is held.
 */
#include "game/side_modes/Exit.h"

#include "engine/core/Engine.h"

namespace sp::game {

void Exit::Update() {
    if (input().KeyHeld(Key::Escape)) engine().application().Quit();
}

}  // namespace sp::game
