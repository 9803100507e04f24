// Animator controllers by name, for scene data to pick from: an Animator's
// "controller" field names one. The game fills a library with its own and hands
// it to RegisterAnimatorComponent; the engine ships none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace sp {

class ControllerLibrary {
public:
    // One controller per name; adding a name again replaces its controller.
    void Add(std::string name, std::shared_ptr<const AnimatorController> controller);
    // nullptr for a name never added.
    std::shared_ptr<const AnimatorController> Find(std::string_view name) const;

    // In the order they were added.
    const std::vector<std::string>& names() const { return names_; }
    const std::shared_ptr<const AnimatorController>& at(size_t index) const { return controllers_[index]; }
    size_t size() const { return names_.size(); }

private:
    std::vector<std::string> names_;
    std::vector<std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace sp
