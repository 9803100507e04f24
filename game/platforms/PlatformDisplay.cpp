#include "game/platforms/PlatformDisplay.h"

#include "engine/core/SceneObject.h"
#include "game/platforms/PlatformTriggerSystem.h"

namespace sp::game {

PlatformDisplay* PlatformDisplay::Of(const SceneObject& area) {
    Transform* first = area.transform.GetChild(0);
    return first ? first->gameObject()->GetComponent<PlatformDisplay>() : nullptr;
}

void PlatformDisplay::Start() {
    for (Ref<PlatformTriggerSystem>* station : {&shopCenter, &upgradeCenter, &ballSpawnCenter})
        if (*station) (*station)->_platform = this;
    if (ball != SportKind::Football || !targetPoint) return;
    const Transform& t = targetPoint->transform;
    for (int i = 0; i < t.ChildCount(); ++i) targetPointList.push_back(t.GetChild(i)->gameObject());
}

}  // namespace sp::game
