// A launched body that explodes on its first contact: the explosion shows for
// `destroy` seconds, its own children stay in the world, and it goes at once.
#pragma once

#include "engine/core/Script.h"
#include "engine/core/Template.h"

namespace sp::game {

class Projectile : public Script {
public:
    const Template* Explosion = nullptr;
    float destroy = 2.0f;  // seconds the explosion lasts, > 0

    void OnCollisionEnter(const Collision& collision) override;

private:
    bool exploded_ = false;  // one explosion, even if more contacts come before it goes
};

}  // namespace sp::game
