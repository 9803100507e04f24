#include "engine/ui/OperationRelay.h"

#include "engine/core/Engine.h"

namespace sp {

void OperationRelay::OnCreate() {
    DefineOperation(operation, [this] {
        SceneObject* to = target ? target.get() : gameObject();
        const std::string& name = targetOperation.empty() ? operation : targetOperation;
        // Calling itself would never end; a relay with only screens to switch calls nothing.
        bool callsOut = !(to == gameObject() && name == operation) && !targetOperation.empty();
        if (callsOut && !to->SendMessage(name))
            log().Warning("No script of '" + to->name + "' defines '" + name + "'");
        for (auto& o : hide)
            if (o) o->SetActive(false);
        for (auto& o : show)
            if (o) o->SetActive(true);
    });
}

}  // namespace sp
