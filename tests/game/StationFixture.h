// The shipped world of GameFixture, started, with a player that walks in and out of stations: the
// shipped ones or stations added in code on an area's record.
#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/game_flow/SaveKeys.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "tests/game/GameFixture.h"

namespace sp::game::testing {

class StationFixture : public GameFixture {
public:
    // The managers, the world, a started game and the player away from everything.
    void Start(int level = 0) {
        engine.store().SetInt(keys::kLevel, level);
        Build();
        Frames(1);
        player = Player();
        ASSERT_TRUE(player);
        player->transform().SetPosition({50, 0, 50});
        gameManager->StartGame();
    }

    // A station on the record of area `area`, at (x, 0, 0) of the area, with a trigger volume; inactive
    // until the test has set it up.
    PlatformTriggerSystem* AddStation(TriggerType type, float x, int area = 0) {
        SceneObject* record = Areas()[static_cast<size_t>(area)]->transform.GetChild(0)->gameObject();
        SceneObject* o = engine.scene().CreateObject("Station", &record->transform, false);
        o->transform.SetLocalPosition({x, 0, 0});
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        auto* s = o->AddComponent<PlatformTriggerSystem>();
        s->triggerType = type;
        return s;
    }

    // The buy area `s` with its label and bar, started.
    static PlatformTriggerSystem* MakeBuyArea(PlatformTriggerSystem* s, int price) {
        s->myPrice = price;
        s->myPriceText = s->gameObject()->AddComponent<WorldLabel>();
        s->fillSlider = s->gameObject()->AddComponent<WorldBar>();
        s->gameObject()->SetActive(true);
        return s;
    }

    void Enter(const PlatformTriggerSystem& s) { player->transform().SetPosition(s.transform().Position()); }
    void Enter(const SceneObject& o) { player->transform().SetPosition(o.transform.Position()); }
    void Leave() { player->transform().SetPosition({50, 0, 50}); }
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    const Template& ballTemplate = BallTemplate();
    PlayerDisplay* player = nullptr;
};

}  // namespace sp::game::testing
