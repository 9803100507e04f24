// A group of runner obstacles: made on its spawn points before the first frame,
// closed (hidden) until the player first comes near, then open for good.
#pragma once

#include <vector>

#include "engine/core/Script.h"
#include "engine/core/Template.h"

namespace sp::game {

class ObstacleDisplay : public Script {
public:
    Ref<SceneObject> _playerDisplay;  // the player; the scene supplies it, or the obstacles never open
    Ref<SceneObject> spawnPositions;  // its children are the spawn points
    std::vector<const Template*> spawnObjectPrefabList;
    std::vector<Ref<SceneObject>> obstacleObjectList;                 // the obstacles made
    Ref<SceneObject> obstacleStartPos, obstacleEndPos, basePlatform;  // scene data; not read
    float spawnDetectDistance = 0;  // units: the obstacles open once the player is nearer than this
    bool directOpenObject = false;  // open from the start, whoever is near
    bool randomSpawn = false;  // a random template on every free spawn point, else one template per point
    bool allObjectOpen = false;

    void Start() override;
    void Update() override;

    void SpawnObject();
    void OpenMyObjects();

private:
    void CloseMyObjects();
    void Place(const Template& prefab, SceneObject& point);
};

}  // namespace sp::game
