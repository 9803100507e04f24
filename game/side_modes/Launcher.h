// Fires its template forward every `time` seconds, one body at a time: a new
// one only once the last has gone.
#pragma once

#include "engine/core/Script.h"
#include "engine/core/Template.h"

namespace sp {
class Rigidbody;
}

namespace sp::game {

class Launcher : public Script {
public:
    static constexpr float kFirstDelay = 1.0f;  // seconds before the first try

    const Template* prefab = nullptr;  // a template with a rigid body on its root
    float time = 1.5f;                 // seconds between two tries, > 0
    float Speed = 5.0f;                // units per second along +Z

    void Start() override;
    void Launch();

    Rigidbody* launched() const { return rb.get(); }
    int launchCount() const { return launchCount_; }

private:
    Ref<Rigidbody> rb;  // the launched body while it lives
    int launchCount_ = 0;
};

}  // namespace sp::game
