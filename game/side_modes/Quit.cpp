/*
 * Polls for Escape each frame and asks the application to quit.
 */
#include "game/side_modes/Quit.h"

#include "engine/core/Engine.h"

namespace sp::game {

void Quit::Update() {
    if (input().KeyDown(Key::Escape)) engine().application().Quit();
}

}  // namespace sp::game
