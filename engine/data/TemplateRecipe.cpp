#include "engine/data/TemplateRecipe.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/FieldReader.h"

namespace sp {

int TemplateRecipe::FindNode(std::string_view path, int base) const {
    if (base < 0 || static_cast<size_t>(base) >= nodes.size()) return -1;
    int at = base;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        if (name.empty()) return -1;
        int next = -1;
        // Tree order puts a node's children after it, in sibling order.
        for (size_t j = static_cast<size_t>(at) + 1; j < nodes.size() && next < 0; ++j)
            if (nodes[j].parent == at && nodes[j].name == name) next = static_cast<int>(j);
        if (next < 0) return -1;
        at = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
        if (path.empty()) return -1;  // "a/" names nothing
    }
    return at;
}

void TemplateRecipe::Build(SceneObject& root) const {
    Scene& scene = root.scene();

    // Objects first, so every reference below has its target. The root is inactive,
    // so nothing below it is created (OnCreate) before its fields are read.
    std::vector<SceneObject*> objects(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ObjectPlan& node = nodes[i];
        SceneObject* object =
            i == 0 ? &root
                   : scene.CreateObject(node.name, &objects[static_cast<size_t>(node.parent)]->transform,
                                        node.active);
        object->tag = node.tag;
        object->SetLayer(node.layer);
        object->transform.SetLocalPosition(node.position);
        object->transform.SetLocalRotation(node.rotation);
        object->transform.SetLocalScale(node.scale);
        objects[i] = object;
    }

    // Components in tree order, each reading its fields.
    std::vector<detail::RefBinding> bindings;
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (const ComponentPlan& plan : nodes[i].components) {
            Component* component = plan.type->add(*objects[i]);
            if (plan.type->read) {
                FieldReader reader = FieldReader::ForBuild(*plan.fields, *data, *this, objects.data(),
                                                           bindings, nodes[i].refBase);
                plan.type->read(*component, reader);
            }
            if (!plan.enabled) component->SetEnabled(false);
        }
    }

    // References last: a field may name a component added after its own.
    for (const detail::RefBinding& b : bindings) b.assign(b.out, *b.target);
}

}  // namespace sp
