// Tweens: a transform (or any float) eased from where it is to a goal over a
// duration. They advance once per frame after the routines' frame waits, can be
// awaited with Until(tween), and die with their target object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"

namespace sp {

class SceneObject;
class Transform;
class Tweens;

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce
};
constexpr Ease kDefaultEase = Ease::OutQuad;

// t in [0, 1] -> eased progress (OutBack overshoots past 1 on the way).
float ApplyEase(Ease ease, float t);

// A handle to a running tween. Stale handles are harmless: they read inactive.
class Tween {
public:
    Tween() = default;
    bool IsActive() const;
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Runs once when the tween reaches its goal; not when it is killed.
    Tween& OnComplete(std::function<void()> callback);
    // Stops it where it is; with complete, jumps to the goal and runs OnComplete.
    void Kill(bool complete = false);

private:
    friend class Tweens;
    Tween(Tweens* owner, uint32_t index, uint32_t generation)
        : owner_(owner), index_(index), generation_(generation) {}
    Tweens* owner_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

class Tweens {
public:
    Tween Move(Transform& target, glm::vec3 to, float duration);
    Tween LocalMove(Transform& target, glm::vec3 to, float duration);
    // Moves to `to` in `count` hops of height `power` (world space).
    Tween Jump(Transform& target, glm::vec3 to, float power, int count, float duration);
    // Rotations take the shortest way to the goal.
    Tween Rotate(Transform& target, glm::quat to, float duration);
    Tween Rotate(Transform& target, glm::vec3 eulerDegrees, float duration);
    Tween LocalRotate(Transform& target, glm::quat to, float duration);
    Tween LocalRotate(Transform& target, glm::vec3 eulerDegrees, float duration);
    Tween Scale(Transform& target, glm::vec3 to, float duration);
    // A float from `from` to `to`, handed to `apply` each frame; dies with `owner`.
    // Canvas-group fades are built on this.
    Tween Float(SceneObject& owner, float from, float to, float duration, std::function<void(float)> apply);

    void KillAll(const SceneObject& target);
    void Advance(float dt);
    size_t ActiveCount() const { return activeCount_; }

private:
    friend class Tween;
    enum class Kind : uint8_t { Move, LocalMove, Jump, Rotate, LocalRotate, Scale, Float };
    struct Data {
        Ref<SceneObject> target;
        Kind kind = Kind::Move;
        Ease ease = kDefaultEase;
        bool active = false;
        bool started = false;
        uint32_t generation = 0;
        int count = 0;    // Jump: hops
        float power = 0;  // Jump: hop height
        float duration = 0, delay = 0, elapsed = 0;
        glm::vec3 fromV{0}, toV{0};
        glm::quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};
        float fromF = 0, toF = 0;
        std::function<void()> onComplete;
        std::function<void(float)> apply;
    };
    Tween Create(SceneObject& target, Kind kind, float duration);
    Data* Find(uint32_t index, uint32_t generation);
    void Begin(Data& d);
    void Apply(Data& d, float t);
    void Finish(uint32_t index, bool runCallback);

    std::vector<Data> tweens_;
    std::vector<uint32_t> free_;
    size_t activeCount_ = 0;
};

}  // namespace sp
