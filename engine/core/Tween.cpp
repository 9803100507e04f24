/*
 * Runs tweens from a pool of reusable slots. A factory call claims a slot and returns a handle
 * with its index and generation, through which the caller can set ease, delay and callback or kill
 * the tween. Advance adds the frame time, has Begin capture the start pose once the delay has run
 * out, writes the eased value through Apply and frees the slot at the goal. Reusing a slot raises
 * its generation, so an old handle stops matching instead of steering the slot's new tween.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/SceneObject.h"

namespace sp {

float ApplyEase(Ease ease, float t) {
    constexpr float kPi = glm::pi<float>();
    constexpr float kBack = 1.70158f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5 when t is 0.5, so the motion has no jump; t = 0.75 gives -1 +
            // 2.5 * 0.75 = 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InBack:
            // Dips below zero early: t = 0.5 gives about -0.088, so a position tween first backs
            // away from its goal.
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
        // Four parabolas that meet at 1. At t = 1 the last has t = 0.125 / 2.75, giving 0.015625 +
        // 0.984375 = 1.
        case Ease::OutBounce: {
            if (t < 1 / 2.75f) return 7.5625f * t * t;
            if (t < 2 / 2.75f) {
                t -= 1.5f / 2.75f;
                return 7.5625f * t * t + 0.75f;
            }
            if (t < 2.5f / 2.75f) {
                t -= 2.25f / 2.75f;
                return 7.5625f * t * t + 0.9375f;
            }
            t -= 2.625f / 2.75f;
            return 7.5625f * t * t + 0.984375f;
        }
    }
    return t;
}

bool Tween::IsActive() const {
    return owner_ && owner_->Find(index_, generation_);
}

// Like the other setters, does nothing on an empty or stale handle and still returns it, so
// chained calls need no check.
Tween& Tween::SetEase(Ease ease) {
    if (auto* d = owner_ ? owner_->Find(index_, generation_) : nullptr) d->ease = ease;
    return *this;
}

// Elapsed time is not reset. Raising the delay above it holds a running tween in place until time
// catches up, and the start pose already captured is kept.
Tween& Tween::SetDelay(float seconds) {
    if (auto* d = owner_ ? owner_->Find(index_, generation_) : nullptr) d->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* d = owner_ ? owner_->Find(index_, generation_) : nullptr) d->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    auto* d = owner_ ? owner_->Find(index_, generation_) : nullptr;
    if (!d) return;
    if (complete && d->target) {
        // A tween still in its delay has no start pose yet, and Apply reads one even when it goes
        // straight to the goal.
        if (!d->started) owner_->Begin(*d);
        owner_->Apply(*d, 1);
    }
    owner_->Finish(index_, complete);
}

// The pointer aims into tweens_, so it is good only until Create grows the vector.
Tweens::Data* Tweens::Find(uint32_t index, uint32_t generation) {
    if (index >= tweens_.size()) return nullptr;
    Data& d = tweens_[index];
    return d.active && d.generation == generation ? &d : nullptr;
}

Tween Tweens::Create(SceneObject& target, Kind kind, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(tweens_.size());
        tweens_.emplace_back();
    }
    Data& d = tweens_[index];
    // Read before the reset below, which would set it back to 0 and let handles from the slot's
    // earlier use match again.
    uint32_t generation = d.generation + 1;
    d = Data{};
    d.generation = generation;
    d.target = &target;
    d.kind = kind;
    d.duration = std::max(0.0f, duration);
    d.active = true;
    ++activeCount_;
    return Tween(this, index, generation);
}

Tween Tweens::Move(Transform& t, glm::vec3 to, float duration) {
    Tween h = Create(*t.gameObject(), Kind::Move, duration);
    // Indexed through the handle after Create returns, since Create may have reallocated tweens_.
    tweens_[h.index_].toV = to;
    return h;
}

Tween Tweens::LocalMove(Transform& t, glm::vec3 to, float duration) {
    Tween h = Create(*t.gameObject(), Kind::LocalMove, duration);
    tweens_[h.index_].toV = to;
    return h;
}

Tween Tweens::Jump(Transform& t, glm::vec3 to, float power, int count, float duration) {
    Tween h = Create(*t.gameObject(), Kind::Jump, duration);
    Data& d = tweens_[h.index_];
    d.toV = to;
    d.power = power;
    // At least one hop, so a count of 0 or less still gives a jump.
    d.count = std::max(1, count);
    return h;
}

Tween Tweens::Rotate(Transform& t, glm::quat to, float duration) {
    Tween h = Create(*t.gameObject(), Kind::Rotate, duration);
    tweens_[h.index_].toQ = glm::normalize(to);
    return h;
}

Tween Tweens::Rotate(Transform& t, glm::vec3 euler, float duration) {
    return Rotate(t, QuatFromEuler(euler), duration);
}

Tween Tweens::LocalRotate(Transform& t, glm::quat to, float duration) {
    Tween h = Create(*t.gameObject(), Kind::LocalRotate, duration);
    tweens_[h.index_].toQ = glm::normalize(to);
    return h;
}

Tween Tweens::LocalRotate(Transform& t, glm::vec3 euler, float duration) {
    return LocalRotate(t, QuatFromEuler(euler), duration);
}

Tween Tweens::Scale(Transform& t, glm::vec3 to, float duration) {
    Tween h = Create(*t.gameObject(), Kind::Scale, duration);
    tweens_[h.index_].toV = to;
    return h;
}

Tween Tweens::Float(SceneObject& owner, float from, float to, float duration,
                    std::function<void(float)> apply) {
    Tween h = Create(owner, Kind::Float, duration);
    Data& d = tweens_[h.index_];
    d.fromF = from;
    d.toF = to;
    d.apply = std::move(apply);
    return h;
}

void Tweens::Begin(Data& d) {
    // The start pose is taken when the tween starts (after its delay), not when it is made.
    Transform& t = d.target->transform;
    switch (d.kind) {
        case Kind::Move:
        case Kind::Jump:
            d.fromV = t.Position();
            break;
        case Kind::LocalMove:
            d.fromV = t.LocalPosition();
            break;
        case Kind::Rotate:
            d.fromQ = t.Rotation();
            break;
        case Kind::LocalRotate:
            d.fromQ = t.LocalRotation();
            break;
        case Kind::Scale:
            d.fromV = t.LocalScale();
            break;
        // The start value was given at creation, so there is nothing to capture.
        case Kind::Float:
            break;
    }
    d.started = true;
}

void Tweens::Apply(Data& d, float t) {
    float e = ApplyEase(d.ease, t);
    Transform& tr = d.target->transform;
    switch (d.kind) {
        case Kind::Move:
            tr.SetPosition(glm::mix(d.fromV, d.toV, e));
            break;
        case Kind::LocalMove:
            tr.SetLocalPosition(glm::mix(d.fromV, d.toV, e));
            break;
        case Kind::Jump: {
            glm::vec3 p = glm::mix(d.fromV, d.toV, e);
            // Each hop is a parabola over its share of the (uneased) time.
            float hop = t >= 1 ? 0 : std::fmod(t * static_cast<float>(d.count), 1.0f);
            // 4 * hop * (1 - hop) peaks at 1 in mid-hop. With count 2, t = 0.25 gives hop 0.5 and
            // the full power in height, and t = 0.5 gives hop 0, a landing.
            p.y += d.power * 4 * hop * (1 - hop);
            tr.SetPosition(p);
            break;
        }
        case Kind::Rotate:
            tr.SetRotation(glm::slerp(d.fromQ, d.toQ, e));
            break;
        case Kind::LocalRotate:
            tr.SetLocalRotation(glm::slerp(d.fromQ, d.toQ, e));
            break;
        case Kind::Scale:
            tr.SetLocalScale(glm::mix(d.fromV, d.toV, e));
            break;
        case Kind::Float:
            if (d.apply) d.apply(d.fromF + (d.toF - d.fromF) * e);
            break;
    }
}

// Frees the slot however the tween ended. The caller must pass an active slot, or the count drops
// twice and the index enters free_ twice.
void Tweens::Finish(uint32_t index, bool runCallback) {
    Data& d = tweens_[index];
    // Moved out first because the slot is cleared and back in free_ before the call, so a tween
    // started by the callback may take this same slot.
    std::function<void()> callback = std::move(d.onComplete);
    d.active = false;
    d.onComplete = nullptr;
    d.apply = nullptr;
    d.target = nullptr;
    --activeCount_;
    free_.push_back(index);
    // The callback may start new tweens, which can move tweens_: d is not touched after this.
    if (runCallback && callback) callback();
}

// Callbacks are not run, so no new tweens can appear during the loop.
void Tweens::KillAll(const SceneObject& target) {
    for (uint32_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i].active && tweens_[i].target.get() == &target) Finish(i, false);
}

void Tweens::Advance(float dt) {
    // Tweens made during this pass (by a callback) start moving next frame.
    const size_t count = tweens_.size();
    // Slots are reused but never erased, so i stays valid when a callback grows the vector, and d
    // is fetched afresh on each turn.
    for (uint32_t i = 0; i < count; ++i) {
        Data& d = tweens_[i];
        if (!d.active) continue;
        if (!d.target) {
            Finish(i, false);
            continue;
        }
        d.elapsed += dt;
        // elapsed includes the delay, so time past it is not lost: delay 0.2 and a first step of
        // 0.25 start the motion at run 0.05.
        if (d.elapsed < d.delay) continue;
        if (!d.started) Begin(d);
        // Frame times summed in floats fall a hair short of round durations: snap the last step.
        float run = d.elapsed - d.delay;
        // Testing the duration for zero first also avoids a division by zero; such a tween reaches
        // its goal on the first step past its delay. With duration 0.5, run 0.25 gives t = 0.5,
        // which OutQuad eases to 0.75.
        float t = d.duration <= 0 || run >= d.duration - 1e-5f ? 1.0f : run / d.duration;
        Apply(d, t);
        if (t >= 1) Finish(i, true);
    }
}

}  // namespace sp
