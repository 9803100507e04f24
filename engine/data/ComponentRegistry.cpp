/*
 * Stores component types by name and attaches content rules to them by C++ class.
 */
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
    // Copied because type is moved away in the same call that needs the key.
    std::string name = type->name;
    types_.emplace(std::move(name), std::move(type));
}

void ComponentRegistry::AddRule(const std::type_info& type,
                                std::function<void(const Component&, ContentCheck&)> rule) {
    bool added = false;
    for (auto& [name, registered] : types_)
        if (*registered->cppType == type) {
            // The rule is copied and the loop goes on, since one C++ class may be registered under
            // several names and each entry needs it.
            registered->rules.push_back(rule);
            added = true;
        }
    assert(added && "A content rule for a type that is not registered: Register the type first");
    (void)added;
}

}  // namespace sp
