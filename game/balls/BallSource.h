// A station that parks the balls it makes and lists them until they are retired:
// the ball spawner. A retired ball leaves its source's list.
#pragma once

#include <vector>

#include "engine/core/Script.h"

namespace sp::game {

class BallSource : public Script {
public:
    std::vector<Ref<SceneObject>> myBallList;  // balls placed here and not yet retired
};

}  // namespace sp::game
