#include "engine/ui/OperationRelay.h"

#include "engine/core/Engine.h"

namespace sp {

void OperationRelay::OnCreate() {
    DefineOperation(operation, [this] {
        SceneObject* to = target ? target.get() : gameObject();
        const std::string& name = targetOperation.empty() ? operation : targetOperation;
        if (to == gameObject() && name == operation) return;  // would call itself forever
        if (!to->SendMessage(name)) log().Warning("No script of '" + to->name + "' defines '" + name + "'");
    });
}

}  // namespace sp
