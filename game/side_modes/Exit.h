// Quits the application while Escape is held.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class Exit : public Script {
public:
    void Update() override;
};

}  // namespace sp::game
