// What the automation runner can do to and read from the running game: tap
// buttons by binding, call bound operations by name, put the player at an
// area's places, and dump the state.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/game_flow/LevelManager.h"

namespace sp::game {
class PlatformDisplay;
class PlayerDisplay;
}  // namespace sp::game

namespace sp {

class Engine;
class SceneObject;

// The player of the world, or null.
game::PlayerDisplay* WorldPlayer();
// The areas of the world in row order, by their record.
std::vector<game::PlatformDisplay*> WorldAreas();
// The named place of an area ("spawner", "zone", "shop", "upgrade", "buy", "money", "thrower",
// "batting", "away"), as `goto` finds it; null when the area has none.
SceneObject* AreaPlace(std::string_view place, game::PlatformDisplay& area);

class GameHost : public ScenarioHost {
public:
    // `reload` rebuilds the scene (Game::Reload); without it `reload` is refused.
    explicit GameHost(Engine& engine, std::function<void()> reload = {})
        : engine_(engine), reload_(std::move(reload)) {}
    std::string Tap(std::string_view name) override;
    std::string Call(std::string_view name) override;
    std::string Goto(std::string_view place, int area) override;
    std::string Teleport(float x, float z) override;
    std::string Reload() override;
    void DescribeState(nlohmann::json& state) override;

private:
    Engine& engine_;
    std::function<void()> reload_;
    const game::LevelManager* effectsOf_ = nullptr;  // whose counts lastEffects_ are
    game::LevelManager::PlayedEffects lastEffects_;
};

}  // namespace sp
