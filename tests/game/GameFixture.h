// The shipped game for the game's unit tests: the content's scene, loaded and
// instantiated the way the app boots it, with the managers at hand. Whatever a
// test changes (fewer area templates, a smaller pool, its own stations) it
// writes itself, so every other value is the one that ships.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/GameComponents.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/SceneData.h"
#include "engine/physics/PhysicsWorld.h"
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
#include "game/platforms/PlatformTriggerSystem.h"
#include "game/player/PlayerDisplay.h"

namespace sp::game::testing {

class GameFixture {
public:
    static constexpr int kShipped = -1;  // Build's "as the content says"

    GameFixture() {
        engine.AddSystem<PhysicsWorld>(engine);
        engine.AddSystem<UiSystem>(engine);
        engine.AddSystem<AnimatorSystem>(engine);
        engine.AddSystem<RenderDataSystem>(engine);
    }

    // The content/ scene files, loaded once per test program.
    static const SceneData& Content() {
        static const LoadResult loaded = [] {
            static ComponentRegistry registry;
            RegisterEngineComponents(registry);
            RegisterGameComponents(registry);
            return SceneData::LoadFile(std::string(SP_CONTENT_DIR) + "/main.json", registry);
        }();
        // Nothing else can run without it: stop the program with the reason.
        if (!loaded.ok) Stop("the shipped content does not load: " + loaded.error);
        return *loaded.data;
    }
    static const Template& ContentTemplate(std::string_view name) {
        const Template* t = Content().Find(name);
        if (!t) Stop("the shipped content has no template " + std::string(name));
        return *t;
    }
    // A tuning value of the content's "values" as a number.
    static float Tuned(std::string_view name) {
        const nlohmann::json* value = Content().FindValue(name);
        if (!value || !value->is_number()) {
            ADD_FAILURE() << "the shipped content has no number " << name;
            return 0;
        }
        return value->get<float>();
    }

    [[noreturn]] static void Stop(const std::string& why) {
        std::fprintf(stderr, "GameFixture: %s\n", why.c_str());
        std::abort();
    }

    // The shipped scene, with `level` pre-stored; the managers have been created and
    // start (building the world) on the first frame. A count other than kShipped
    // keeps only the first area templates, or resizes the effect pools.
    void Build(int areaTemplateCount = kShipped, int particleCount = kShipped) {
        engine.scene().Instantiate(ContentTemplate("Scene"));
        gameManager = GameManager::instance;
        levelManager = LevelManager::instance;
        canvas = CanvasManager::instance;
        ASSERT_TRUE(gameManager && levelManager && canvas);
        shippedAreaTemplates = levelManager->levelPrefabList;
        if (areaTemplateCount != kShipped)
            levelManager->levelPrefabList.resize(static_cast<size_t>(areaTemplateCount));
        if (particleCount != kShipped) levelManager->particleCount = particleCount;
        soundImage = levelManager->soundImage.get();
    }

    void Frames(int n, float dt = 1 / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    // The areas built, in row order.
    std::vector<SceneObject*> Areas() const {
        std::vector<SceneObject*> out;
        for (const auto& o : levelManager->currentLevelObjectsList)
            if (o && PlatformDisplay::Of(*o)) out.push_back(o.get());
        return out;
    }
    static PlatformDisplay* Record(SceneObject* area) { return PlatformDisplay::Of(*area); }
    // Which of the shipped area templates an area came from.
    int TemplateOf(const SceneObject* area) const {
        for (size_t i = 0; i < shippedAreaTemplates.size(); ++i)
            if (shippedAreaTemplates[i]->name == area->name) return static_cast<int>(i);
        return -1;
    }

    // The first station of a kind at or below `root`, inactive ones included.
    static PlatformTriggerSystem* StationOf(SceneObject* root, TriggerType type) {
        auto* s = root->GetComponent<PlatformTriggerSystem>();
        if (s && s->triggerType == type) return s;
        for (int i = 0; i < root->transform.ChildCount(); ++i)
            if (auto* below = StationOf(root->transform.GetChild(i)->gameObject(), type)) return below;
        return nullptr;
    }

    // The shipped ball of a sport.
    static const Template& BallTemplate(SportKind sport = SportKind::Basketball) {
        static constexpr PerSport<std::string_view> kNames{
            {"Basketball", "Football", "Baseball", "GolfBall"}};
        return ContentTemplate(kNames[sport]);
    }

    PlayerDisplay* Player() const {
        return levelManager->player ? levelManager->player->GetComponent<PlayerDisplay>() : nullptr;
    }

    Engine engine;
    std::vector<const Template*> shippedAreaTemplates;
    GameManager* gameManager = nullptr;
    LevelManager* levelManager = nullptr;
    CanvasManager* canvas = nullptr;
    UiImage* soundImage = nullptr;
};

}  // namespace sp::game::testing
