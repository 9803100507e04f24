/*
 * Start builds the area's navigation tile, points its stations back at this record and, for
 * football, collects the target point's children as aim points. FullSizeBox supplies the tile's
 * floor boxes, working from local transforms so that the root's current scale has no part in them.
 * The tile is added and removed by platformNumber, so that number must stay the same from Start to
 * OnDestroy.
 */
#include "game/platforms/PlatformDisplay.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavigationSystem.h"
#include "game/platforms/PlatformTriggerSystem.h"

namespace sp::game {

PlatformDisplay* PlatformDisplay::Of(const SceneObject& area) {
    // Null when the area's record is of another type.
    return dynamic_cast<PlatformDisplay*>(AreaRecord::Of(area));
}

NavBox PlatformDisplay::FullSizeBox(const SceneObject& floor, const SceneObject& areaRoot) {
    // The root's own scale is left out: an area pops in from scale 0, and its tile must not.
    glm::mat4 m(1);
    for (const Transform* t = &floor.transform; t && t != &areaRoot.transform; t = t->Parent()) {
        glm::mat4 local = glm::translate(glm::mat4(1), t->LocalPosition()) *
                          glm::mat4_cast(t->LocalRotation()) * glm::scale(glm::mat4(1), t->LocalScale());
        // Each parent's matrix goes on the left, so a point passes through the floor's own
        // transform first and the outermost one last.
        m = local * m;
    }
    const Transform& root = areaRoot.transform;
    m = glm::translate(glm::mat4(1), root.Position()) * glm::mat4_cast(root.Rotation()) * m;
    // Starts inside out, so the first corner replaces both ends.
    NavBox box{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of corner pick the side in x, y and z: corner 5 is (0.5, -0.5, 0.5). All
        // eight are needed because a turned floor can have its extremes at any of them.
        glm::vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                        (corner & 4) ? 0.5f : -0.5f);
        glm::vec3 p(m * glm::vec4(local, 1));
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

void PlatformDisplay::Start() {
    // The area's walkable ground, for its workers.
    if (auto* nav = engine().GetSystem<NavigationSystem>(); nav && !navFloors.empty()) {
        // The record sits on a child of the area's root; one without a parent serves as its own
        // root.
        const SceneObject* root = transform().Parent() ? transform().Parent()->gameObject() : gameObject();
        std::vector<NavBox> floors;
        for (const auto& floor : navFloors)
            if (floor) floors.push_back(FullSizeBox(*floor, *root));
        navTile_ = nav->AddTile(platformNumber, floors);
        if (!navTile_) log().Warning("Area " + std::to_string(platformNumber) + " has no walkable floor");
    }
    for (Ref<PlatformTriggerSystem>* station : {&shopCenter, &upgradeCenter, &ballSpawnCenter})
        if (*station) (*station)->_platform = this;
    if (ball != SportKind::Football || !targetPoint) return;
    const Transform& t = targetPoint->transform;
    for (int i = 0; i < t.ChildCount(); ++i) targetPointList.push_back(t.GetChild(i)->gameObject());
}

void PlatformDisplay::OnDestroy() {
    // Stays false when there was no navigation system, no floor list or no tile made, and then
    // there is nothing to remove.
    if (!navTile_) return;
    if (auto* nav = engine().GetSystem<NavigationSystem>()) nav->RemoveTile(platformNumber);
}

}  // namespace sp::game
