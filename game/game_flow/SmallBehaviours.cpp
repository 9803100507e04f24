/*
 * The camera moves, the money pop-in, the timed hiding and the timed removal are each started once
 * and left to tweens, a routine or a delayed Destroy, while Timer works on every update.
 * CameraDisplay registers its four moves by name in OnCreate, and each ends in MoveTo. The scripts
 * share no state with one another.
 */
#include "game/game_flow/SmallBehaviours.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/ui/UiText.h"
#include "game/game_flow/GameManager.h"

namespace sp::game {

void CameraDisplay::OnCreate() {
    DefineOperation("GoToMainPos", [this] { GoToMainPos(); });
    DefineOperation("GoToBasketShootPos", [this] { GoToBasketShootPos(); });
    DefineOperation("GoToMazePos", [this] { GoToMazePos(); });
    DefineOperation("GoToPlatformerCamPos", [this] { GoToPlatformerCamPos(); });
}

void CameraDisplay::GoToMainPos() {
    // Already a child of this pose, so a repeated call starts no new tweens.
    if (mainPos && transform().Parent() == &mainPos->transform) return;
    MoveTo(mainPos);
}

void CameraDisplay::GoToBasketShootPos() {
    if (basketShootPos && transform().Parent() == &basketShootPos->transform) return;
    MoveTo(basketShootPos);
}

void CameraDisplay::MoveTo(const Ref<SceneObject>& pose) {
    if (!pose) return;
    transform().SetParent(&pose->transform, true);
    tweens().LocalMove(transform(), glm::vec3(0), cameraTransitionDelay);
    tweens().LocalRotate(transform(), glm::quat(1, 0, 0, 0), cameraTransitionDelay);
}

void MoneyDisplay::Start() {
    // The full size has to be read before the next line sets it to zero, as the tween grows back
    // to it.
    if (!set) tempScale = transform().LocalScale();
    transform().SetLocalScale(glm::vec3(0));
    tweens().Scale(transform(), tempScale, kPopSeconds);
}

void Disable::OnEnable() {
    StartRoutine(CloseLater());
}

Routine Disable::CloseLater() {
    co_await Seconds(closeDelay);
    gameObject()->SetActive(false);
}

void Destroy::Start() {
    scene().Destroy(gameObject(), time);
}

void Timer::Update() {
    if (!GameManager::instance || !GameManager::instance->isGameRunning) return;
    time += deltaTime();
    if (!timerText) return;
    char text[32];
    // Six significant digits: 83.456789 is shown as 83.4568.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time));
    timerText->text = text;
}

}  // namespace sp::game
