// The component types scene data can name in "type": each maps to a C++ class
// and a reader that fills its fields from the component's JSON object.
//
// A module or the game registers its types before loading, e.g.
//
//     registry.Register<Spinner>("Spinner", [](Spinner& s, FieldReader& r) {
//         s.speed = r.Float("speed");              // required number
//         s.turns = r.Int("turns", 1);             // optional, 1 when absent
//         r.ObjectRef("target", s.target);         // "@path/in/tree", bound after the tree is built
//     });
//
// The reader runs twice for every component in the data: once at load, against a
// detached scratch instance (FieldReader::checking() is true, gameObject() is null),
// so a bad field is reported before anything exists; then at each Instantiate,
// against the component just added to its object (before the object's first
// activation, so before OnCreate). A reader assigns fields and leaves work that
// needs the object or the engine to OnCreate (engine components: BecameLive). A
// registered type's constructor and destructor must not reach its object either.
//
// Content rules: a number's limits go in the read (f.Int("count", 8, Range::From(0, 64))),
// a rule between fields after the reads (f.Require), and a rule that looks at other
// components or templates in AddRule (see ContentCheck.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace sp {

class ContentCheck;
class FieldReader;

struct ComponentOptions {
    // Fields the reader never read are an error (they catch typos) unless this is set,
    // for types that read their fields by a name list of their own.
    bool allowUnknownFields = false;
};

// One registered type. Scene data keeps these alive, so the registry may go once loading is done.
struct ComponentType {
    std::string name;
    ComponentOptions options;
    std::unique_ptr<Component> (*makeScratch)() = nullptr;  // detached instance for the load-time check
    Component* (*add)(SceneObject& object) = nullptr;       // a new instance on the object
    std::function<void(Component&, FieldReader&)> read;     // empty for a type without fields
    const std::type_info* cppType = nullptr;
    // Run at load on every component of the type, once all templates are read.
    std::vector<std::function<void(const Component&, ContentCheck&)>> rules;
};

class ComponentRegistry {
public:
    // `T` needs a public default constructor. One registration per type name.
    template <class T>
    void Register(std::string typeName, std::function<void(T&, FieldReader&)> read = {},
                  ComponentOptions options = {}) {
        static_assert(std::is_base_of_v<Component, T>,
                      "Register a class derived from sp::Component (or sp::Script)");
        auto type = std::make_shared<ComponentType>();
        type->name = std::move(typeName);
        type->options = options;
        type->makeScratch = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        type->add = [](SceneObject& object) -> Component* { return object.AddComponent<T>(); };
        type->cppType = &typeid(T);
        if (read)
            type->read = [read = std::move(read)](Component& c, FieldReader& r) {
                read(static_cast<T&>(c), r);
            };
        Add(std::move(type));
    }

    // A content rule for the registered type T (see ContentCheck.h). A type may have several.
    template <class T>
    void AddRule(std::function<void(const T&, ContentCheck&)> rule) {
        AddRule(typeid(T), [rule = std::move(rule)](const Component& c, ContentCheck& check) {
            rule(static_cast<const T&>(c), check);
        });
    }

    bool Has(std::string_view typeName) const { return types_.find(typeName) != types_.end(); }
    std::shared_ptr<const ComponentType> Find(std::string_view typeName) const;
    size_t size() const { return types_.size(); }

private:
    void Add(std::shared_ptr<ComponentType> type);
    void AddRule(const std::type_info& type, std::function<void(const Component&, ContentCheck&)> rule);

    std::map<std::string, std::shared_ptr<ComponentType>, std::less<>> types_;
};

}  // namespace sp
