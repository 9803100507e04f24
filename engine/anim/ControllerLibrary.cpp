/*
 * Stores names and controllers in two parallel vectors, searched linearly, so one index serves
 * both.
 */
#include "engine/anim/ControllerLibrary.h"

#include <cassert>

namespace sp {

void ControllerLibrary::Add(std::string name, std::shared_ptr<const AnimatorController> controller) {
    assert(controller && "ControllerLibrary::Add needs a controller");
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) {
            // The entry keeps its index, and anyone still holding the old controller's shared_ptr
            // goes on using it.
            controllers_[i] = std::move(controller);
            return;
        }
    names_.push_back(std::move(name));
    controllers_.push_back(std::move(controller));
}

std::shared_ptr<const AnimatorController> ControllerLibrary::Find(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return controllers_[i];
    return nullptr;
}

}  // namespace sp
