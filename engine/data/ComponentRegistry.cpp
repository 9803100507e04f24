#include "engine/data/ComponentRegistry.h"

#include <cassert>

namespace sp {

std::shared_ptr<const ComponentType> ComponentRegistry::Find(std::string_view typeName) const {
    auto it = types_.find(typeName);
    return it == types_.end() ? nullptr : it->second;
}

void ComponentRegistry::Add(std::shared_ptr<ComponentType> type) {
    assert(!type->name.empty() && "Register a component type under a non-empty name");
    assert(!Has(type->name) && "Component type registered twice: register each type name once");
    std::string name = type->name;
    types_.emplace(std::move(name), std::move(type));
}

}  // namespace sp
