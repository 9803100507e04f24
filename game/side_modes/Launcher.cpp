/*
 * Tries a launch at a fixed interval; `rb` remembers the last body and blocks further tries while
 * it is set.
 */
#include "game/side_modes/Launcher.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

namespace sp::game {

void Launcher::Start() {
    Repeat([this] { Launch(); }, kFirstDelay, time);
}

void Launcher::Launch() {
    if (!prefab || rb || !gameObject()->activeInHierarchy()) return;
    SceneObject* body = scene().Instantiate(*prefab, transform().Position(), transform().Rotation());
    body->SetActive(true);
    // A body without a Rigidbody leaves `rb` empty, so the next try launches again.
    rb = body->GetComponent<Rigidbody>();
    if (rb) rb->SetVelocity({0, 0, Speed});
    body->transform.SetParent(&transform(), true);
    ++launchCount_;
}

}  // namespace sp::game
