// A named recipe for a fresh object tree. Instantiate builds the tree under an
// inactive root, so every script is configured before its OnCreate, then
// activates the root if the recipe says so.
#pragma once

#include <functional>
#include <string>

namespace sp {

class SceneObject;

struct Template {
    std::string name;
    bool active = true;                            // the new root's own active flag
    std::function<void(SceneObject& root)> build;  // adds components and children to the root
};

}  // namespace sp
