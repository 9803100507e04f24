#include "game/player/CameraFraming.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/render/CameraFollow.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "game/player/PlayerDisplay.h"

namespace sp::game {

namespace {

// The record of the area the player stands on, by its place in the row.
const PlatformDisplay* AreaUnder(const LevelManager& levels, glm::vec3 at) {
    int number = static_cast<int>(std::lround(at.z / LevelManager::kAreaSpacing));
    for (const Ref<SceneObject>& o : levels.currentLevelObjectsList) {
        const PlatformDisplay* area = o ? PlatformDisplay::Of(*o) : nullptr;
        if (area && area->platformNumber == number) return area;
    }
    return nullptr;
}

}  // namespace

CameraFollow* CameraFraming::Follow() {
    return gameObject()->GetComponent<CameraFollow>();
}

void CameraFraming::Update() {
    CameraFollow* follow = Follow();
    const LevelManager* levels = LevelManager::instance;
    const GameManager* game = GameManager::instance;
    if (!follow || !levels) return;
    const PlayerDisplay* player = game ? game->player.get() : nullptr;
    bool running = game && game->isGameRunning;
    // The opening frame lasts until the player first steers or is moved away from its start.
    if (!running || !player) {
        started_ = false;
    } else if (!started_) {
        started_ = true;
        opening_ = true;
        startPosition_ = player->transform().Position();
    } else if (input().PointerHeld() ||
               glm::distance(player->transform().Position(), startPosition_) > kOpeningRadius) {
        opening_ = false;
    }

    if (levels->newestArea && levels->newestArea.get() != shownArea_.get()) {
        shownArea_ = levels->newestArea;
        newAreaLeft_ = newAreaSeconds;
    }
    // The screen's shape first: it holds whatever else is framed.
    if (!offsetRead_) {
        wideOffset_ = follow->offset;
        offsetRead_ = true;
    }
    const float tall = Tallness(input().screenSize);
    follow->offset = glm::mix(wideOffset_, portraitOffset, tall);
    follow->lead = portraitLead * tall;

    mode_ = Mode::Follow;
    follow->focusWeight = 0;
    follow->zoom = 1;
    if (newAreaLeft_ > 0 && shownArea_) {
        newAreaLeft_ -= deltaTime();
        follow->focusPoint = shownArea_->transform.Position();
        follow->focusWeight = newAreaFocusWeight;
        follow->zoom = newAreaZoom;
        mode_ = Mode::NewArea;
        return;
    }
    newAreaLeft_ = 0;
    if (!player) return;
    // Batting keeps its own view: the machine and the pad sit beside the path, not before the target.
    const PlatformDisplay* shootingAt = player->shot.inArea ? player->_platform.get() : nullptr;
    if (shootingAt && shootingAt->ball != SportKind::Baseball && shootingAt->targetPoint) {
        glm::vec3 target = shootingAt->targetPoint->transform.Position();
        follow->focusPoint = {target.x, 0, target.z};
        // A tall screen has the target in view already, and its lead looks that way.
        follow->focusWeight = shotFocusWeight * (1 - tall);
        mode_ = Mode::Shot;
        return;
    }
    if (opening_) {
        const PlatformDisplay* area = AreaUnder(*levels, player->transform().Position());
        if (area && area->ballSpawnCenter && area->shootPoint) {
            follow->focusPoint =
                (area->ballSpawnCenter->transform().Position() + area->shootPoint->transform.Position()) *
                0.5f;
            follow->focusWeight = startFocusWeight;
            mode_ = Mode::Opening;
        }
    }
}

float CameraFraming::Tallness(glm::vec2 screenSize) {
    if (screenSize.x <= 0 || screenSize.y <= 0) return 0;
    return glm::clamp((screenSize.y / screenSize.x - 1) / (kTallAspect - 1), 0.0f, 1.0f);
}

}  // namespace sp::game
