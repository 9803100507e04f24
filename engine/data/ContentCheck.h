// Rules between components or templates, checked at load once every template of the
// data has been read, so bad content stops the game at start in every build instead
// of tripping a debug assert (or nothing) later.
//
// Adding a rule: register it beside the type it belongs to, after Register:
//
//     registry.AddRule<LevelManager>([](const LevelManager& m, ContentCheck& check) {
//         for (size_t i = 0; i < m.levelPrefabList.size(); ++i)
//             if (!check.TreeOf(*m.levelPrefabList[i]).OnChild<PlatformDisplay>(0))
//                 check.Fail("levelPrefabList", i, "expected an area whose first child has a
//                 PlatformDisplay");
//     });
//
// The rule runs once for every such component in the data. It sees the component as
// its reader filled it at load: numbers, strings and template references are set,
// arrays of object references have their size but empty handles. A rule between
// fields of one component is simpler in the reader (FieldReader::Require), and a
// number's limits belong in the read itself (FieldReader's Range forms).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace sp {

struct ComponentType;
struct Template;
struct TemplateRecipe;

class ContentCheck {
public:
    // A component read at load, on node `node` of its template's tree.
    struct Checked {
        int node = 0;
        std::unique_ptr<Component> instance;
        const ComponentType* type = nullptr;
    };

    // A loaded template's tree with its components as read at load.
    class Tree {
    public:
        Tree(const TemplateRecipe* recipe, const std::vector<Checked>* components)
            : recipe_(recipe), components_(components) {}

        // The first component of type T on the root, on the root's child `index`, or anywhere.
        template <class T>
        const T* OnRoot() const {
            return Find<T>(0);
        }
        template <class T>
        const T* OnChild(size_t index) const {
            int node = ChildNode(index);
            return node < 0 ? nullptr : Find<T>(node);
        }
        template <class T>
        std::vector<const T*> All() const {
            std::vector<const T*> found;
            if (components_)
                for (const Checked& c : *components_)
                    if (auto* t = dynamic_cast<const T*>(c.instance.get())) found.push_back(t);
            return found;
        }
        size_t ChildCount() const;  // of the root
        // The nodes carrying `tag`, in tree order, and a node's name (for messages).
        std::vector<int> NodesTagged(std::string_view tag) const;
        std::string_view NodeName(int node) const;
        // The first component of type T on `node` or on its nearest parent that has one.
        template <class T>
        const T* OnNodeOrAbove(int node) const {
            for (; node >= 0; node = ParentNode(node))
                if (const T* found = Find<T>(node)) return found;
            return nullptr;
        }

    private:
        int ChildNode(size_t index) const;
        int ParentNode(int node) const;  // -1 above the root
        template <class T>
        const T* Find(int node) const {
            if (components_)
                for (const Checked& c : *components_)
                    if (c.node == node)
                        if (auto* t = dynamic_cast<const T*>(c.instance.get())) return t;
            return nullptr;
        }

        const TemplateRecipe* recipe_;
        const std::vector<Checked>* components_;
    };

    // The checked tree of any template of the loaded data (a template reference the reader read).
    Tree TreeOf(const Template& t) const;

    // Fails the load at the component's field `key` (empty: the component itself), or at
    // element `index` of an array field: "<file>: <path>: <message>".
    void Fail(std::string_view key, const std::string& message);
    void Fail(std::string_view key, size_t index, const std::string& message);
    bool failed() const { return !error_.empty(); }

private:
    friend class SceneLoader;

    struct Entry {
        const Template* key;
        const TemplateRecipe* recipe;
        const std::vector<Checked>* components;
    };

    std::vector<Entry> trees_;
    // The component the running rule checks.
    const std::string* file_ = nullptr;
    const std::string* path_ = nullptr;
    std::string error_;  // the first failure, "<file>: <path>: <message>"
};

}  // namespace sp
