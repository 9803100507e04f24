#include "app/GameBoot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "content/GameComponents.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/CoreComponents.h"
#include "engine/data/EngineComponents.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderDataSystem.h"
#include "engine/services/Paths.h"
#include "engine/store/SqliteStore.h"
#include "engine/ui/UiSystem.h"

namespace sp {

std::string DefaultScenePath() {
    // Next to the executable's tree first (an installed or copied build), then the source tree.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            std::filesystem::path candidate = dir / "content" / "main.json";
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
        }
    }
    return std::string(SP_CONTENT_DIR) + "/main.json";
}

std::string ProgressPath(const std::string& dataDir) {
    return dataDir + "/progress.db";
}

bool DeleteProgress(const std::string& dataDir) {
    bool ok = true;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        std::filesystem::remove(ProgressPath(dataDir) + suffix, ec);
        ok = ok && !ec;
    }
    return ok;
}

std::unique_ptr<Game> Game::Boot(const BootOptions& options) {
    auto game = std::unique_ptr<Game>(new Game());
    game->engine_ = std::make_unique<Engine>();
    Engine& engine = *game->engine_;
    // A moved-aside save file or a failing disk must reach the player's terminal.
    if (options.echoLog)
        engine.log().SetEcho(true);
    else
        engine.log().SetEchoFrom(LogLevel::Warning);
    if (options.seed) engine.random().Seed(*options.seed);

    // Systems, in the order their frame hooks run.
    engine.AddSystem<PhysicsWorld>(engine);
    engine.AddSystem<NavigationSystem>(engine);
    engine.AddSystem<UiSystem>(engine);
    engine.AddSystem<AnimatorSystem>(engine);
    engine.AddSystem<RenderDataSystem>(engine);

    // Progress: the store and the analytics file live in the data directory.
    game->dataDir_ = DataDirectory(options.dataDir);
    if (EnsureDirectory(game->dataDir_)) {
        if (auto store = SqliteStore::Open(ProgressPath(game->dataDir_), engine.log()))
            engine.SetStore(std::move(store));
        engine.analytics().OpenFile(game->dataDir_ + "/analytics.jsonl");
    } else {
        engine.log().Error("Cannot create the data directory " + game->dataDir_ +
                           "; progress will not be saved this session");
    }

    // Content.
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    game::RegisterGameComponents(registry);
    std::string scene = options.scenePath.empty() ? DefaultScenePath() : options.scenePath;
    LoadResult loaded = SceneData::LoadFile(scene, registry);
    if (!loaded.ok) FailSceneData(loaded.error);
    game->content_ = std::move(loaded.data);
    const Template* root = game->content_->Find("Scene");
    if (!root)
        FailSceneData(scene + ": /templates: expected a template named \"Scene\", the root of the game");
    engine.scene().Instantiate(*root);
    return game;
}

}  // namespace sp
