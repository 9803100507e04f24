/*
 * Fly turns a world point into a screen point and hands the first inactive coin to a FlyCoin
 * routine of its own, which moves it to the counter and then starts Pulse. A coin's active flag is
 * its only reservation: Fly sets it, and the end of the flight or OnDisable clears it. The
 * routines share flying_ and pulsing_, which OnDisable resets together with the counter's size.
 */
#include "game/game_flow/MoneyFlightDisplay.h"

#include <glm/common.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/game_flow/LevelManager.h"

namespace sp::game {

void MoneyFlightDisplay::OnCreate() {
    ClaimInstance();
}

void MoneyFlightDisplay::OnDisable() {
    for (const Ref<SceneObject>& coin : coinList)
        if (coin) coin->SetActive(false);
    flying_ = 0;
    pulsing_ = false;
    if (!counter) return;
    tweens().KillAll(*counter);
    // Killing the tweens can stop a pulse at a size between 1 and pulseScale, so the size is put
    // back by hand.
    counter->transform.SetLocalScale(glm::vec3(1));
}

void MoneyFlightDisplay::Fly(glm::vec3 worldFrom) {
    const Camera* camera = Camera::Main(engine());
    if (!camera || !counter || !gameObject()->activeInHierarchy()) return;
    const glm::vec3 from = camera->WorldToScreenPoint(worldFrom, engine().input().screenSize);
    if (from.z <= 0) return;  // behind the view: nothing on screen to fly from
    for (const Ref<SceneObject>& coin : coinList) {
        if (!coin || coin->activeSelf()) continue;
        // Shown before its routine starts, so a second Fly in the same frame passes over this
        // coin.
        coin->SetActive(true);
        if (LevelManager::instance) LevelManager::instance->NoteEffect(LevelManager::Cue::CoinFlown);
        StartRoutine(FlyCoin(coin, {from.x, from.y}));
        return;
    }
    if (LevelManager::instance) LevelManager::instance->NoteEffect(LevelManager::Cue::Dropped);
}

Routine MoneyFlightDisplay::FlyCoin(Ref<SceneObject> coin, glm::vec2 from) {
    ++flying_;
    // The counter is looked up every frame, so a resized window still gets its coin.
    for (float t = 0; coin && counter;) {
        UiRect* rect = coin->GetComponent<UiRect>();
        const UiRect* to = counter->GetComponent<UiRect>();
        if (!rect || !to) break;
        const glm::vec2 screen = engine().input().screenSize;
        // With seconds at 0.8 and t at 0.2, u is 0.25 and the eased share is 0.0625 * 2.5, about
        // 0.16 of the way.
        const float u = glm::clamp(t / seconds, 0.0f, 1.0f);
        // Eased off the pile and into the counter.
        rect->MovePivotTo(glm::mix(from, to->PivotScreenPoint(screen), u * u * (3 - 2 * u)), screen);
        // Tested after the move, so a frame that overshoots the time still puts the coin exactly
        // on the counter.
        if (u >= 1) break;
        co_await NextFrame();
        t += deltaTime();
    }
    --flying_;
    if (coin) coin->SetActive(false);
    if (!counter) co_return;
    if (LevelManager::instance) LevelManager::instance->NoteEffect(LevelManager::Cue::CounterPulse);
    StartRoutine(Pulse());
}

Routine MoneyFlightDisplay::Pulse() {
    if (pulsing_ || !counter) co_return;
    pulsing_ = true;
    co_await Until(tweens().Scale(counter->transform, glm::vec3(pulseScale), pulseSeconds));
    // The counter can go while the first half plays, so it is checked again before the way back.
    if (counter) co_await Until(tweens().Scale(counter->transform, glm::vec3(1), pulseSeconds));
    pulsing_ = false;
}

}  // namespace sp::game
