// Scene data: templates (object trees with components, tuning, layout and
// references inside the tree) read from JSON files, checked in full before
// anything is built, and instantiated with Scene::Instantiate.
//
// A file is an object with up to three keys (comments // and /* */ are allowed):
//
//     {
//       "include": ["balls.json"],          // other files, relative to this one
//       "values": { "playerSpeed": 6 },     // tuning, used in any field as "$playerSpeed"
//       "templates": {
//         "Crate": {                        // an object; every key is optional
//           "name": "Crate",                // default: the template's key (children need one)
//           "active": true, "tag": "Ball", "layer": "Balls",
//           "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   // local; Euler degrees
//           "components": [ { "type": "Spinner", "enabled": true, "speed": "$playerSpeed",
//                             "target": "@model/mesh", "prefab": "#Spark" } ],
//           "children": [ { "name": "model", "children": [ { "name": "mesh" } ] },
//                         { "use": "#Shop", "name": "shop", "position": [6, 0, 0] } ]   // a copy of a
//                         template
//         }
//       }
//     }
//
// A use may also change fields of its copy's components: "set" maps a component,
// "Type" on the copy's root or "child/path:Type" below it, to the fields written
// over the template's (the first component of that type on that object):
//
//     { "use": "#UpgradeStation", "set": { "PlatformTriggerSystem": { "upgradeCenterIndex": 2 },
//                                          "Sign:WorldLabel": { "text": "North gate" } } }
//
// Field types are checked by each component type's reader (see ComponentRegistry.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Template.h"

namespace sp {

class ComponentRegistry;
class SceneData;
struct TemplateRecipe;

struct LoadOptions {
    static constexpr size_t kMaxFileBytes = 8u << 20;  // a larger file is refused unread

    // Reads a whole file into `text`; false when it cannot. Empty: regular files on disk.
    // Tests and the fuzzer swap in files held in memory.
    std::function<bool(const std::string& path, std::string& text)> readFile;
};

struct LoadResult {
    bool ok = false;
    // One line when !ok: "<file>: <JSON path>: <what was expected>, found <what>"
    // (syntax errors give "<file>: line L, column C: ...").
    std::string error;
    std::unique_ptr<SceneData> data;  // the templates when ok
};

// Owns the loaded documents and their templates. Keep it alive as long as its
// templates may be instantiated: they point into it.
class SceneData {
public:
    // Load the file and everything it includes. If the result is ok, instantiating
    // any of its templates cannot fail. The registry may go once this returns.
    static LoadResult LoadFile(const std::string& path, const ComponentRegistry& registry,
                               const LoadOptions& options = {});
    // As LoadFile, with the text in hand. `nameForMessages` names it in errors and
    // is the base for its includes.
    static LoadResult LoadString(std::string_view text, const std::string& nameForMessages,
                                 const ComponentRegistry& registry, const LoadOptions& options = {});

    ~SceneData();
    SceneData(const SceneData&) = delete;
    SceneData& operator=(const SceneData&) = delete;

    // By the key under "templates"; nullptr when there is none.
    const Template* Find(std::string_view name) const;
    // For names the game knows are there.
    const Template& Get(std::string_view name) const;
    std::vector<std::string> TemplateNames() const;  // sorted
    size_t TemplateCount() const { return templates_.size(); }

    // A tuning value from "values", or nullptr.
    const nlohmann::json* FindValue(std::string_view name) const;
    // A numeric tuning value, or `fallback` when it is absent or not a number.
    float Number(std::string_view name, float fallback) const;

private:
    friend class SceneLoader;

    struct Value {
        const nlohmann::json* value;
        std::string file;
    };
    struct Entry {
        Template recipeTemplate;  // build runs `recipe`
        std::unique_ptr<TemplateRecipe> recipe;
        std::string file;
    };

    SceneData();

    std::vector<std::unique_ptr<nlohmann::json>> documents_;  // every file, as parsed
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, Entry, std::less<>> templates_;  // nodes never move: Template pointers stay valid
};

// Prints "error: <message>" to stderr and exits with status 2: the app's answer to bad content.
[[noreturn]] void FailSceneData(const std::string& message);

}  // namespace sp
