// The automation state of the side scenes: `versus`, `runner` and `demo`, each
// present only when its scene's scripts are loaded, so the park's state is unchanged.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace sp {

class Engine;

void DescribeSideModes(Engine& engine, nlohmann::json& state);

}  // namespace sp
