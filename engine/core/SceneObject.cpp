/*
 * Holds an object's components and carries changes of its active state down the tree. activeSelf_
 * is what was asked of this object, while activeInHierarchy_ also takes its parents into account.
 * SetActive and OnParentChanged work out the second from the first, and PropagateActive stores it,
 * refreshes the components and goes on to the children.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Scene.h"
#include "engine/core/Script.h"

namespace sp {

namespace detail {
ObjectSlot* SlotOf(const SceneObject* object) {
    return object->slot_;
}
}  // namespace detail

SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(std::string_view layerName) {
    layer = scene_->Layer(layerName);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    c->OnAttached();
    // Registered before RefreshLive, which may run OnCreate, so the script keeps its place ahead
    // of scripts that its own OnCreate adds.
    if (auto* script = dynamic_cast<Script*>(c)) scene_->RegisterScript(*script);
    c->RefreshLive();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = transform.Parent();
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    // Under an inactive parent only the flag is stored; the parent's next activation picks it up.
    if (parentActive) PropagateActive(active);
}

void SceneObject::OnParentChanged() {
    Transform* parent = transform.Parent();
    bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    bool shouldBe = parentActive && activeSelf_;
    if (shouldBe != activeInHierarchy_) PropagateActive(shouldBe);
}

void SceneObject::PropagateActive(bool active) {
    if (activeInHierarchy_ == active) return;
    activeInHierarchy_ = active;
    // Callbacks may change this object's state again; stop as soon as they do.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_ == active; ++i)
        components_[i]->RefreshLive();
    for (int i = 0; i < transform.ChildCount() && activeInHierarchy_ == active; ++i) {
        SceneObject* child = transform.GetChild(i)->gameObject();
        // A child switched off by its own flag is already dormant, and so is what lies below it.
        if (child->activeSelf_) child->PropagateActive(active);
    }
}

bool SceneObject::SendMessage(std::string_view operation) {
    bool handled = false;
    // InvokeOperation stands left of the ||, so later scripts are called even after one has
    // handled the operation.
    for (size_t i = 0; i < components_.size(); ++i)
        if (auto* script = dynamic_cast<Script*>(components_[i].get()))
            handled = script->InvokeOperation(operation) || handled;
    return handled;
}

}  // namespace sp
