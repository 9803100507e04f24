#include "app/GameBoot.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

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
#include "game/game_flow/ParkNavigation.h"

namespace sp {

namespace {

// The folder holding `content/main.json`, next to the executable's tree first (an installed or copied
// build), then the source tree.
std::filesystem::path ContentRoot() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (std::filesystem::is_regular_file(dir / "content" / "main.json", ec)) return dir;
    }
    return std::filesystem::path(SP_CONTENT_DIR).parent_path();
}

}  // namespace

std::string DefaultScenePath() {
    return (ContentRoot() / "content" / "main.json").string();
}

std::string ResolveScenePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.is_absolute() || std::filesystem::exists(p, ec)) return path;
    std::filesystem::path shipped = ContentRoot() / p;
    return std::filesystem::exists(shipped, ec) ? shipped.string() : path;
}

bool ProgressFolder(const SceneData& content, std::string& folder) {
    folder.clear();
    const nlohmann::json* value = content.FindValue("progressFolder");
    if (!value) return true;
    if (!value->is_string()) return false;
    folder = value->get<std::string>();
    if (folder.empty() || folder.size() > 64) return false;
    for (char c : folder)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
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
    engine.AddSystem<NavigationSystem>(engine, game::ParkNavigation());
    engine.AddSystem<UiSystem>(engine);
    engine.AddSystem<AnimatorSystem>(engine);
    engine.AddSystem<RenderDataSystem>(engine);

    // Content first: a side scene names the folder its progress lives in.
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    game::RegisterGameComponents(registry);
    std::string scene = options.scenePath.empty() ? DefaultScenePath() : ResolveScenePath(options.scenePath);
    LoadResult loaded = SceneData::LoadFile(scene, registry);
    if (!loaded.ok) FailSceneData(loaded.error);
    game->content_ = std::move(loaded.data);
    std::string folder;
    if (!ProgressFolder(*game->content_, folder))
        FailSceneData(scene +
                      ": /values/progressFolder: expected a folder name of letters, digits, '-' and '_'");

    // Progress: the store and the analytics file live in the data directory (a side scene's in its folder).
    game->dataDir_ = DataDirectory(kAppName, options.dataDir);
    if (!folder.empty()) game->dataDir_ += "/" + folder;
    if (EnsureDirectory(game->dataDir_)) {
        if (std::unique_ptr<ProgressStore> store =
                SqliteStore::Open(ProgressPath(game->dataDir_), engine.log()))
            engine.SetStore(options.wrapStore ? options.wrapStore(std::move(store)) : std::move(store));
        engine.analytics().OpenFile(game->dataDir_ + "/analytics.jsonl");
    } else {
        engine.log().Error("Cannot create the data directory " + game->dataDir_ +
                           "; progress will not be saved this session");
    }

    const Template* root = game->content_->Find("Scene");
    if (!root)
        FailSceneData(scene + ": /templates: expected a template named \"Scene\", the root of the game");
    game->root_ = root;
    engine.scene().Instantiate(*root);
    return game;
}

void Game::Reload() {
    // As a scene load does: everything not kept goes first, so the new scene's managers find
    // only the kept ones (which the new copies then give way to).
    Scene& scene = engine_->scene();
    scene.Unload();
    scene.FlushDestroys(engine_->time().time);
    scene.Instantiate(*root_);
}

}  // namespace sp
