// Wires a name to another object's operation in scene data: a button bound to
// "play" reaches the relay on its own object, which calls "TapToPlayButtonClick"
// on the screens manager. Keeps the wiring in the scene, not in code.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Script.h"

namespace sp {

class OperationRelay : public Script {
public:
    std::string operation;               // the name callers use (a button's binding)
    Ref<SceneObject> target;             // whose scripts receive it; empty: this object
    std::string targetOperation;         // the name they define; empty: the same name
    std::vector<Ref<SceneObject>> show;  // activated after the call (screens a button opens)
    std::vector<Ref<SceneObject>> hide;  // deactivated after the call

    void OnCreate() override;
};

}  // namespace sp
