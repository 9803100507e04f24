// Quits the application when Escape is pressed.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class Quit : public Script {
public:
    void Update() override;
};

}  // namespace sp::game
