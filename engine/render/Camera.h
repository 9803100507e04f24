// The camera the front end renders from: a pinhole view from its object's
// transform (looking along +Z, +Y up) and what fills the background. The game
// reads the main camera's yaw to turn drags into world directions.
#pragma once

#include <cstdint>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderComponent.h"

namespace sp {

class Engine;

enum class ClearMode : uint8_t {
    Colour,   // clearColour everywhere
    Gradient  // gradientBottom at the bottom of the screen to gradientTop at the top
};

class Camera : public RenderComponent {
public:
    static constexpr std::string_view kMainCameraTag = "MainCamera";

    float fieldOfView = 60;  // vertical, degrees, (0, 180)
    // On screens narrower than this width/height the horizontal field of view stays what it is
    // at this aspect, so a portrait phone sees as wide as a landscape one; 0 always keeps the
    // vertical field of view.
    float keepWidthBelowAspect = 0;
    float nearClip = 0.3f;  // world units, > 0
    float farClip = 500;    // world units, > nearClip
    ClearMode clearMode = ClearMode::Colour;
    glm::vec4 clearColour{0.45f, 0.7f, 0.95f, 1};   // RGBA 0..1
    glm::vec4 gradientTop{0.35f, 0.6f, 0.95f, 1};   // RGBA 0..1
    glm::vec4 gradientBottom{0.8f, 0.9f, 1.0f, 1};  // RGBA 0..1

    // The first live camera tagged "MainCamera", in the order cameras went live
    // (from the RenderDataSystem; without one, the first found in the scene).
    static Camera* Main(Engine& engine);

    // Degrees about +Y in [0, 360): the world Y Euler angle of the camera.
    float Yaw() const;

    // World -> view (camera at the origin looking along +Z).
    glm::mat4 ViewMatrix() const;
    // View -> clip (OpenGL depth range) for a screen this many times wider than tall.
    glm::mat4 ProjectionMatrix(float widthOverHeight) const;
    // Pixels with (0, 0) bottom-left; z is the distance in front of the camera
    // along its forward axis (negative behind it: do not draw).
    glm::vec3 WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const;
};

}  // namespace sp
