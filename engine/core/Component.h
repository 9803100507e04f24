// Base of everything attached to a scene object: engine components (colliders,
// renderers, agents, UI elements) and the game's scripts.
#pragma once

#include "engine/core/Ref.h"

namespace sp {

class Engine;
class Scene;
class SceneObject;
class Transform;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject* gameObject() const { return owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

protected:
    Component() = default;

    // Engine hooks. Live means enabled on an object active in the hierarchy.
    virtual void OnAttached() {}
    virtual void BecameLive() {}
    virtual void BecameDormant() {}
    virtual void BeforeDestroy() {}

private:
    friend class SceneObject;
    friend class Scene;
    void RefreshLive();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
};

}  // namespace sp
