// A template compiled at load: its objects in tree order with their own fields,
// and the checked components of each. Build replays it under a fresh root, so it
// does no parsing and no name lookups beyond the references.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

namespace sp {

class SceneData;
class SceneObject;
struct ComponentType;

struct TemplateRecipe {
    struct ComponentPlan {
        std::shared_ptr<const ComponentType> type;
        const nlohmann::json* fields = nullptr;  // the component's object in the loaded document
        bool enabled = true;
    };
    struct ObjectPlan {
        std::string name;
        std::string tag = "Untagged";
        std::string layer = "Default";
        bool active = true;  // the root's flag lives in its Template instead
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        int parent = -1;  // index into nodes; -1 for the root
        int refBase = 0;  // node its components' "@path" references start from: the root of its template
        std::string templateKey;  // on a template's root (also a used one): the template's key, for messages
        std::vector<ComponentPlan> components;
    };

    std::string templateName;  // its key under "templates", for messages
    const SceneData* data = nullptr;
    std::vector<ObjectPlan> nodes;  // parents before children, siblings in order; nodes[0] is the root

    // The node a reference path names, starting from node `base` ("" is the base
    // itself; "a/b" its first child "a", then that one's first child "b", as
    // Transform::Find goes), or -1.
    int FindNode(std::string_view path, int base = 0) const;
    // Adds the objects, components and references below `root`, which Instantiate
    // made inactive and named.
    void Build(SceneObject& root) const;
};

}  // namespace sp
