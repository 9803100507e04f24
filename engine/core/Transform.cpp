/*
 * Keeps each transform's local pose as the source and its world matrix and rotation as a cache
 * worked out on demand. A change marks the subtree dirty; the next read calls Recompute, which
 * asks the parent first, so stale ancestors are brought up to date before the child. Setters that
 * take world values convert them into the parent's space and store local ones. Changing the parent
 * also informs the owning object, whose active state may depend on it.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/SceneObject.h"

namespace sp {

glm::quat QuatFromEuler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied to a vector, this turns about z first, then x, then y.
    return qy * qx * qz;
}

glm::vec3 EulerFromQuat(glm::quat q) {
    // Inverse of qy * qx * qz, read off the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the value slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y
        // takes the whole turn: (90, 30, 10) comes back as about (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Brings angles into 0 up to but not including 360, so -90 becomes 270. A tiny negative
        // angle can round to exactly 360, which the second test turns into 0.
        if (deg[i] < 0) deg[i] += 360.0f;
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

void Transform::MarkSubtreeDirty() {
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::Recompute() const {
    glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1), localScale_);
    if (parent_) {
        world_ = parent_->LocalToWorld() * local;
        worldRotation_ = parent_->Rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const glm::mat4& Transform::LocalToWorld() const {
    if (dirty_) Recompute();
    return world_;
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

glm::quat Transform::Rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

glm::vec3 Transform::LossyScale() const {
    const glm::mat4& m = LocalToWorld();
    // The lengths of the matrix columns carry no sign, so a scale of -2 reads as 2.
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const {
    return glm::vec3(LocalToWorld() * glm::vec4(p, 1));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
}

void Transform::SetPosition(glm::vec3 p) {
    // Under an unrotated parent at (10, 0, 0) with scale 2, the world point (14, 0, 0) is stored
    // as (2, 0, 0).
    SetLocalPosition(parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1)) : p);
}

void Transform::SetRotation(glm::quat r) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}

void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat r) {
    SetPosition(p);
    SetRotation(r);
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - Position();
    float len = glm::length(dir);
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (len < 1e-6f) return;
    dir /= len;
    // Looking straight along the up axis: pick another up so the basis stays defined.
    if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f) worldUp = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, worldUp));
}

void Transform::Translate(glm::vec3 delta, Space space) {
    // Self turns the delta but does not scale it: after a 90 degree turn about y, (0, 0, 1) moves
    // one world unit along +x.
    glm::vec3 worldDelta = space == Space::Self ? Rotation() * delta : delta;
    SetPosition(Position() + worldDelta);
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space space) {
    glm::quat q = QuatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

// A transform counts as a child of itself, so SetParent also refuses to make one its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose must be read before the links change, as it is computed through the old
    // parent.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        localPosition_ = parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(pos, 1)) : pos;
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rot) : rot;
        // Scale is divided per axis: world scale 4 under a parent of 2 stores 2. A parent axis of
        // 0 stores 0 instead of dividing by it.
        glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1);
        localScale_ = glm::vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                                ps.z != 0 ? scale.z / ps.z : 0);
    }
    dirty_ = false;  // force the walk: the new parent's pose applies to the whole subtree
    MarkDirty();
    // Comes last because it can run script callbacks, which then see the new parent and pose.
    owner_->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the size is one less: among three children, index 5 becomes 2,
    // the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child of that name is taken without turning back, so with two children "a",
        // "a/b" looks only in the first. An empty path returns this transform.
        for (Transform* c : at->children_)
            if (c->gameObject()->name == name) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

}  // namespace sp
