// A node of the scene: name, tag, layer, active flags, a transform and its
// components. The Scene owns every object; hold a Ref<SceneObject>, never a
// pointer past the current call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace sp {

class Scene;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // index into the scene's layer names; 0 is "Default"
    Transform transform{*this};

    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivation runs OnDisable of every live script below at once, parent first.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    void SetLayer(std::string_view layerName);

    // Adds a component; a script on an active object gets OnCreate and OnEnable inside this call.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // This object first, then each parent up to the root.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->Parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    // This object first, then its descendants depth-first in child order.
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* c = GetComponent<T>()) return c;
        for (int i = 0; i < transform.ChildCount(); ++i)
            if (auto* c = transform.GetChild(i)->gameObject()->GetComponentInChildren<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named operation on every script of this object that defines it.
    // Returns whether any did.
    bool SendMessage(std::string_view operation);

    bool destroyPending() const { return destroyPending_; }
    bool keptAcrossLoads() const { return keptAcrossLoads_; }

private:
    friend class Scene;
    friend class Transform;
    friend detail::ObjectSlot* detail::SlotOf(const SceneObject*);

    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void PropagateActive(bool active);

    Scene* scene_;
    detail::ObjectSlot* slot_ = nullptr;
    size_t index_ = 0;        // position in the scene's object list
    uint32_t slotIndex_ = 0;  // position in the scene's slot list
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool keptAcrossLoads_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace sp
