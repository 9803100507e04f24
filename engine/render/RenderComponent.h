// Base of the render-data components: while live, each is listed by the engine's
// RenderDataSystem (when there is one), which the front end reads and which
// steps the ones that move by themselves.
#pragma once

#include "engine/core/Component.h"

namespace sp {

class RenderDataSystem;

class RenderComponent : public Component {
public:
    ~RenderComponent() override;

protected:
    RenderComponent() = default;
    // Subclasses that override these call them first.
    void BecameLive() override;
    void BecameDormant() override;

private:
    friend class RenderDataSystem;
    RenderDataSystem* system_ = nullptr;  // the system listing this component while live
    // The address its typed list holds. Kept here because a component leaving from
    // its base destructor can no longer be cast to its own type.
    const void* listedAs_ = nullptr;
};

}  // namespace sp
