// Builds a ready-to-run game: the engine with its systems, the progress store
// in the data directory, the loaded content and the instantiated scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/SceneData.h"

namespace sp {

// The name the game's files go under in the user's data directory.
inline constexpr const char* kAppName = "sportpark";

struct BootOptions {
    std::string dataDir;    // empty: the XDG data directory
    std::string scenePath;  // empty: the shipped content
    std::optional<uint32_t> seed;
    bool echoLog = false;  // copy log lines to stderr
    // When set, wraps the opened progress store (the browser build copies each commit to the page's storage).
    std::function<std::unique_ptr<ProgressStore>(std::unique_ptr<ProgressStore>)> wrapStore;
};

class Game {
public:
    // On bad scene data prints one message and exits with status 2.
    static std::unique_ptr<Game> Boot(const BootOptions& options);

    Engine& engine() { return *engine_; }
    const SceneData& content() const { return *content_; }
    const std::string& dataDir() const { return dataDir_; }
    // Unloads the scene (keeping what is kept across loads) and builds it again; between frames only.
    void Reload();

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SceneData> content_;
    std::string dataDir_;
    const Template* root_ = nullptr;  // the scene's root template, in content_
};

// The shipped content's entry file.
std::string DefaultScenePath();
// A relative scene path that names no file from here is looked for in the shipped tree,
// so `--scene=content/side_modes/runner.json` opens from any folder.
std::string ResolveScenePath(const std::string& path);
// The folder under the data directory that a scene's "progressFolder" value names (empty: the
// directory itself, the park's); false when the value is not a plain folder name.
bool ProgressFolder(const SceneData& content, std::string& folder);
// Removes the progress store of `dataDir` (and its journal files); false if one stayed.
bool DeleteProgress(const std::string& dataDir);
std::string ProgressPath(const std::string& dataDir);

}  // namespace sp
