/*
 * Fills the child points of spawnPositions with obstacles at start, either at random or in list
 * order. Unless directOpenObject is set, they are then hidden until the player comes within
 * spawnDetectDistance of this object.
 */
#include "game/side_modes/ObstacleDisplay.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"

namespace sp::game {

void ObstacleDisplay::Start() {
    SpawnObject();
}

void ObstacleDisplay::Place(const Template& prefab, SceneObject& point) {
    // The obstacle becomes a child of its point and takes its position and rotation; that child is
    // also what marks the point as occupied for the random branch.
    SceneObject* obstacle = scene().Instantiate(prefab, &point.transform);
    obstacle->transform.SetLocalPosition({0, 0, 0});
    obstacle->transform.SetRotation(point.transform.Rotation());
    obstacleObjectList.push_back(obstacle);
    obstacle->SetActive(true);
}

void ObstacleDisplay::SpawnObject() {
    if (spawnObjectPrefabList.empty() || !spawnPositions) return;
    Transform& points = spawnPositions->transform;
    if (randomSpawn) {
        // A point that already holds something is skipped. Count first: the loop adds children.
        const int count = points.ChildCount();
        for (int i = 0; i < count; ++i) {
            SceneObject& point = *points.GetChild(i)->gameObject();
            if (point.transform.ChildCount() > 0) continue;
            const int pick = random().Below(static_cast<int>(spawnObjectPrefabList.size()));
            Place(*spawnObjectPrefabList[static_cast<size_t>(pick)], point);
        }
    } else {
        // One template per point, in order; the load refuses fewer points than templates.
        for (size_t i = 0; i < spawnObjectPrefabList.size() && static_cast<int>(i) < points.ChildCount(); ++i)
            Place(*spawnObjectPrefabList[i], *points.GetChild(static_cast<int>(i))->gameObject());
    }
    // Place activates each obstacle, so hiding has to wait until all are placed.
    if (!directOpenObject) CloseMyObjects();
}

void ObstacleDisplay::Update() {
    if (!_playerDisplay || directOpenObject) return;
    // Measured from this object, not from the single obstacles, so they open together. With a
    // detect distance of 10, a player at 9.9 opens them and one at exactly 10 does not.
    const float distance = glm::distance(transform().Position(), _playerDisplay->transform.Position());
    if (distance < spawnDetectDistance && !allObjectOpen) OpenMyObjects();
}

void ObstacleDisplay::OpenMyObjects() {
    // CloseMyObjects does not clear this, so walking away and back opens nothing again.
    allObjectOpen = true;
    for (auto& o : obstacleObjectList)
        if (o) o->SetActive(true);
}

void ObstacleDisplay::CloseMyObjects() {
    for (auto& o : obstacleObjectList)
        if (o) o->SetActive(false);
}

}  // namespace sp::game
