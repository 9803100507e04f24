// What the automation runner can do to and read from the running game: tap
// buttons by binding, put the player at an area's places, and dump the state.
#pragma once

#include "app/ScenarioRunner.h"
#include "game/game_flow/LevelManager.h"

namespace sp {

class Engine;

class GameHost : public ScenarioHost {
public:
    explicit GameHost(Engine& engine) : engine_(engine) {}
    std::string Tap(std::string_view name) override;
    std::string Goto(std::string_view place, int area) override;
    std::string Teleport(float x, float z) override;
    void DescribeState(nlohmann::json& state) override;

private:
    Engine& engine_;
    const game::LevelManager* effectsOf_ = nullptr;  // whose counts lastEffects_ are
    game::LevelManager::PlayedEffects lastEffects_;
};

}  // namespace sp
