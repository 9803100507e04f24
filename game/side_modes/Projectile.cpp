/*
 * Handles the first contact only: it spawns the explosion at the projectile's own pose, detaches
 * the children, then destroys the projectile.
 */
#include "game/side_modes/Projectile.h"

#include "engine/core/Engine.h"

namespace sp::game {

void Projectile::OnCollisionEnter(const Collision&) {
    if (exploded_) return;
    exploded_ = true;
    if (Explosion) {
        SceneObject* explosion =
            scene().Instantiate(*Explosion, transform().Position(), transform().Rotation());
        explosion->SetActive(true);
        scene().Destroy(explosion, destroy);
    }
    while (transform().ChildCount() > 0) transform().GetChild(0)->SetParent(nullptr, true);
    // Comes after the children are detached, so they are no longer under the object being
    // destroyed.
    scene().Destroy(gameObject());
}

}  // namespace sp::game
