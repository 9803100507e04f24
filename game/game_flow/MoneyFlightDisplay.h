// The way a collected money pile reaches the wallet on screen: a coin leaves the
// pile's place, flies to the HUD's money counter, and the counter pulses as it
// lands. The coins are a fixed pool of HUD images; when every coin is in the air
// the flight is dropped, as pooled effects are. Presentation only: the money is
// counted when the pile is touched.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/game_flow/Singleton.h"

namespace sp::game {

class MoneyFlightDisplay : public Singleton<MoneyFlightDisplay> {
public:
    std::vector<Ref<SceneObject>>
        coinList;              // HUD images anchored at the bottom-left; an inactive one is free
    Ref<SceneObject> counter;  // the element the coins fly to and pulse
    float seconds = 0;         // one flight, > 0
    float pulseScale = 1;      // the counter's size at the top of a pulse, >= 1
    float pulseSeconds = 0;    // each half of a pulse, > 0

    void OnCreate() override;
    // Hidden (the upgrade panel hides the HUD): the coins in the air land at once, unpulsed.
    void OnDisable() override;
    // A coin from this world point to the counter, if one is free.
    void Fly(glm::vec3 worldFrom);
    int flying() const { return flying_; }

private:
    Routine FlyCoin(Ref<SceneObject> coin, glm::vec2 from);
    Routine Pulse();
    int flying_ = 0;        // coins in the air
    bool pulsing_ = false;  // a pulse is under way; coins landing meanwhile add none
};

}  // namespace sp::game
