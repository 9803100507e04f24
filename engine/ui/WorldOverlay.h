// Base of the UI drawn at a point in the world (a price label over a stall, a
// counter over a character's head): the point follows a target object, or this
// object when there is none, plus a world offset. The front end projects it.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace sp {

class SceneObject;
class UiSystem;

class WorldOverlay : public Component {
public:
    ~WorldOverlay() override;

    Ref<SceneObject> target;    // followed while alive; empty follows this object
    glm::vec3 offset{0, 0, 0};  // world units added to the followed position

    glm::vec3 WorldPosition() const;

protected:
    WorldOverlay() = default;

private:
    friend class UiSystem;
    void BecameLive() override;
    void BecameDormant() override;

    UiSystem* system_ = nullptr;  // the system listing this overlay while live
};

}  // namespace sp
