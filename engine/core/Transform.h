// Position, rotation and scale of a scene object, its parent and its ordered
// children. Axes: +Y up, +Z forward, +X right; Euler angles are degrees applied
// Z, then X, then Y. The world pose is cached and recomputed on demand.
#pragma once

#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace sp {

class SceneObject;

enum class Space { Self, World };

// Degrees (Z, then X, then Y) <-> quaternion.
glm::quat QuatFromEuler(glm::vec3 degrees);
glm::vec3 EulerFromQuat(glm::quat q);

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* gameObject() const { return owner_; }

    // Local pose, relative to the parent.
    glm::vec3 LocalPosition() const { return localPosition_; }
    glm::quat LocalRotation() const { return localRotation_; }
    glm::vec3 LocalScale() const { return localScale_; }
    glm::vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
    // Inline: the animation pass sets thousands of bones a frame.
    void SetLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        MarkDirty();
    }
    void SetLocalRotation(glm::quat r) {
        localRotation_ = glm::normalize(r);
        MarkDirty();
    }
    void SetLocalScale(glm::vec3 s) {
        localScale_ = s;
        MarkDirty();
    }
    void SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

    // World pose.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    glm::vec3 LossyScale() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat r);
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
    void SetPositionAndRotation(glm::vec3 p, glm::quat r);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const { return Rotation() * d; }

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    // Turns so that Forward() points at the target; no change when the target is here.
    void LookAt(glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});
    void Translate(glm::vec3 delta, Space space = Space::Self);
    void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);

    // Hierarchy. A parent of nullptr makes this a root. Refuses cycles.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;
    // Direct child by name, or a path "a/b/c".
    Transform* Find(std::string_view path) const;

private:
    friend class Scene;  // detaches a dying subtree without activation bookkeeping
    // A clean node has clean ancestors (Recompute reads the parent first), so a
    // node that is already dirty has only dirty descendants: stop there.
    void MarkDirty() {
        if (!dirty_) MarkSubtreeDirty();
    }
    void MarkSubtreeDirty();
    void Recompute() const;

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};

    mutable bool dirty_ = true;
    mutable glm::mat4 world_{1};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
};

}  // namespace sp
