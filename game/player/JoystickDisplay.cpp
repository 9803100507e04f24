/*
 * Turns the held pointer into ring and knob positions each frame, and hides both while the player
 * cannot steer. Points are kept in screen pixels and divided by the canvas scale for the UI.
 */
#include "game/player/JoystickDisplay.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/game_flow/GameManager.h"
#include "game/player/PlayerDisplay.h"

namespace sp::game {

void JoystickDisplay::Update() {
    const GameManager* game = GameManager::instance;
    const PlayerDisplay* player = game ? game->player.get() : nullptr;
    bool steering = game && game->isGameRunning && player && !player->waitInput;
    // Taken before the steering test, so a press made while steering is off still centres a drag
    // held into play.
    if (input().PointerDown()) centre_ = input().PointerPosition();
    if (!steering || !input().PointerHeld()) {
        Show(false);
        return;
    }
    Show(true);
    Canvas* canvas = ring ? ring->GetComponentInParent<Canvas>() : nullptr;
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    if (scale <= 0) scale = 1;
    // Anchored at the bottom-left corner, so reference pixels are screen pixels over the scale.
    glm::vec2 centre = centre_ / scale;
    glm::vec2 drag = (input().PointerPosition() - centre_) / scale;
    float length = glm::length(drag);
    // With radius 100, a drag of (300, 400) is 500 long and shrinks by 0.2 to (60, 80).
    if (radius > 0 && length > radius) drag *= radius / length;
    knobAt_ = centre_ + drag * scale;
    if (UiRect* r = ring ? ring->GetComponent<UiRect>() : nullptr) r->anchoredPosition = centre;
    if (UiRect* k = knob ? knob->GetComponent<UiRect>() : nullptr) k->anchoredPosition = centre + drag;
}

void JoystickDisplay::Show(bool on) {
    if (on == shown_) return;
    shown_ = on;
    if (ring) ring->SetActive(on);
    if (knob) knob->SetActive(on);
}

}  // namespace sp::game
