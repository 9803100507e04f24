// A small world built in code: the managers, area templates whose first child
// carries the area record, and a player, for the game's unit tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDataSystem.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/player/PlayerDisplay.h"

namespace sp::game::testing {

class GameFixture {
public:
    GameFixture() {
        engine.AddSystem<PhysicsWorld>(engine);
        engine.AddSystem<UiSystem>(engine);
        engine.AddSystem<AnimatorSystem>(engine);
        engine.AddSystem<RenderDataSystem>(engine);
        for (int i = 0; i < 3; ++i) {
            areaTemplates.push_back(
                Template{"Area" + std::to_string(i), true, [i](SceneObject& root) {
                             SceneObject* record = root.scene().CreateObject("Platform", &root.transform);
                             auto* p = record->AddComponent<PlatformDisplay>();
                             p->ball = static_cast<SportKind>(i % 4);
                             root.scene().CreateObject("Marker" + std::to_string(i), &root.transform);
                         }});
        }
        playerTemplate = Template{"Player", true, [](SceneObject& root) {
                                      root.tag = "Player";
                                      root.AddComponent<PlayerDisplay>();
                                  }};
        effectTemplate = Template{"Effect", true, [](SceneObject&) {}};
    }

    // The managers and screens; `level` pre-stored; Start runs on the first frame.
    void Build(int areaTemplateCount = 3, int particleCount = 3) {
        SceneObject* managers = engine.scene().CreateObject("Managers", nullptr, false);
        SceneObject* gm = engine.scene().CreateObject("GameManager", &managers->transform);
        gameManager = gm->AddComponent<GameManager>();
        SceneObject* lm = engine.scene().CreateObject("LevelManager", &managers->transform);
        levelManager = lm->AddComponent<LevelManager>();
        for (int i = 0; i < areaTemplateCount; ++i)
            levelManager->levelPrefabList.push_back(&areaTemplates[i]);
        levelManager->playerPrefab = &playerTemplate;
        levelManager->puffParticlePrefab = &effectTemplate;
        levelManager->moneyPrefab = &effectTemplate;
        levelManager->particleCount = particleCount;
        SceneObject* ui = engine.scene().CreateObject("UI", &managers->transform);
        canvas = ui->AddComponent<CanvasManager>();
        auto screen = [&](const char* name, bool active) {
            SceneObject* o = engine.scene().CreateObject(name, &ui->transform, active);
            return Ref<SceneObject>(o);
        };
        canvas->mainMenuRect = screen("MainMenu", false);
        canvas->tutorialRect = screen("Tutorial", true);
        canvas->inGameRect = screen("HUD", true);
        canvas->finishRect = screen("Finish", false);
        canvas->nextLevelButton = screen("Next", false);
        canvas->retryLevelButton = screen("Retry", false);
        canvas->moneyText = engine.scene().CreateObject("MoneyText", &ui->transform)->AddComponent<UiText>();
        canvas->trophyText =
            engine.scene().CreateObject("TrophyText", &ui->transform)->AddComponent<UiText>();
        canvas->finishInfoText =
            engine.scene().CreateObject("FinishText", &ui->transform)->AddComponent<UiText>();
        soundImage = engine.scene().CreateObject("Sound", &ui->transform)->AddComponent<UiImage>();
        levelManager->soundImage = soundImage;
        managers->SetActive(true);
    }

    void Frames(int n, float dt = 1 / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    // The areas built, in row order.
    std::vector<SceneObject*> Areas() const {
        std::vector<SceneObject*> out;
        for (const auto& o : levelManager->currentLevelObjectsList)
            if (o && o->transform.ChildCount() > 0 &&
                o->transform.GetChild(0)->gameObject()->GetComponent<PlatformDisplay>())
                out.push_back(o.get());
        return out;
    }
    static PlatformDisplay* Record(SceneObject* area) {
        return area->transform.GetChild(0)->gameObject()->GetComponent<PlatformDisplay>();
    }
    // Which template an area came from: its marker child's digit.
    static int TemplateOf(SceneObject* area) {
        return area->transform.GetChild(1)->gameObject()->name.back() - '0';
    }

    // A ball as the ball templates build it: tagged, the four sport models as children 0 to 3, a pickup
    // trigger, a landing sphere (off until the flight ends) and a kinematic body.
    static Template BallTemplate(SportKind sport = SportKind::Basketball) {
        return Template{"Ball", true, [sport](SceneObject& root) {
                            root.tag = "Basketball";
                            for (const char* mesh : {"basketball", "football", "baseball", "golfball"}) {
                                SceneObject* model = root.scene().CreateObject(mesh, &root.transform, false);
                                model->AddComponent<MeshRenderer>()->mesh = mesh;
                            }
                            root.AddComponent<SphereCollider>()->isTrigger = true;
                            root.AddComponent<SphereCollider>()->SetEnabled(false);
                            root.AddComponent<Rigidbody>()->SetKinematic(true);
                            root.AddComponent<BallDisplay>()->ball = sport;
                        }};
    }

    PlayerDisplay* Player() const {
        return levelManager->player ? levelManager->player->GetComponent<PlayerDisplay>() : nullptr;
    }

    Engine engine;
    std::vector<Template> areaTemplates;
    Template playerTemplate, effectTemplate;
    GameManager* gameManager = nullptr;
    LevelManager* levelManager = nullptr;
    CanvasManager* canvas = nullptr;
    UiImage* soundImage = nullptr;
};

}  // namespace sp::game::testing
