// A text label drawn in the world, facing the camera, e.g. a buy area's price.
#pragma once

#include <string>

#include <glm/vec4.hpp>

#include "engine/ui/WorldOverlay.h"

namespace sp {

class WorldLabel : public WorldOverlay {
public:
    std::string text;                  // rich-text markup allowed (see RichText.h)
    glm::vec4 colour{1, 1, 1, 1};      // RGBA 0..1
    float size = 0.5f;                 // world units from the text's baseline to its cap height, > 0
    std::string icon;                  // a sprite drawn before the text (e.g. "icon-trophy"); empty for none
    glm::vec4 iconColour{1, 1, 1, 1};  // RGBA 0..1
};

}  // namespace sp
