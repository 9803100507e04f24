// Shared pieces of the animation tests: an engine with the animator system, a
// rigged character, tiny hand-made clips and a script that records callbacks.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Script.h"

namespace sp::test {

// The rotation of a pure pitch key, in degrees.
inline float PitchDegrees(glm::quat q) {
    if (q.w < 0) q = -q;
    return glm::degrees(2 * std::atan2(q.x, q.w));
}

// A clip that holds the right upper arm at one pitch for its whole length.
inline std::shared_ptr<AnimationClip> HoldClip(const std::string& name, float pitch, float length,
                                               bool loop) {
    auto c = std::make_shared<AnimationClip>(name, length, loop);
    c->AddKey(HumanoidBone::RightUpperArm, 0, glm::vec3(pitch, 0, 0));
    return c;
}

// A controller with one looping "Idle" state: a relaxed standing pose, elbows
// and knees a little bent, so limbs have a way to fold.
inline std::shared_ptr<AnimatorController> StanceController() {
    using B = HumanoidBone;
    auto clip = std::make_shared<AnimationClip>("Idle", 1.0f, true);
    const std::pair<B, glm::vec3> keys[] = {
        {B::Spine, {2, 0, 0}},         {B::Chest, {-1, 0, 0}},         {B::Head, {1, 0, 0}},
        {B::LeftUpperArm, {3, 0, -6}}, {B::LeftForearm, {-12, 0, 0}},  {B::LeftHand, {-5, 0, 0}},
        {B::RightUpperArm, {3, 0, 6}}, {B::RightForearm, {-12, 0, 0}}, {B::RightHand, {-5, 0, 0}},
        {B::LeftThigh, {-2, 0, -2}},   {B::LeftShin, {4, 0, 0}},       {B::LeftFoot, {-2, 0, 0}},
        {B::RightThigh, {-2, 0, 2}},   {B::RightShin, {4, 0, 0}},      {B::RightFoot, {-2, 0, 0}}};
    for (const auto& [bone, euler] : keys) clip->AddKey(bone, 0, euler);
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", std::move(clip));
    return c;
}

// Records animation callbacks as "enter:X", "exit:X", "ik", "op:NAME".
class Recorder : public Script {
public:
    explicit Recorder(std::vector<std::string>& out) : out_(out) {}
    void OnAnimationStateEnter(std::string_view s) override { out_.push_back("enter:" + std::string(s)); }
    void OnAnimationStateExit(std::string_view s) override { out_.push_back("exit:" + std::string(s)); }
    void OnAnimatorIK(int layer) override {
        out_.push_back("ik" + std::to_string(layer));
        if (onIK) onIK();
    }
    void Listen(std::string op) {
        DefineOperation(op, [this, op] { out_.push_back("op:" + op); });
    }
    std::function<void()> onIK;

private:
    std::vector<std::string>& out_;
};

class AnimFixture {
public:
    Engine engine;
    AnimatorSystem& system = engine.AddSystem<AnimatorSystem>(engine);

    // A character: root object, rig, animator with `controller`.
    struct Character {
        SceneObject* root;
        HumanoidRig* rig;
        Animator* animator;
    };
    Character MakeCharacter(std::shared_ptr<const AnimatorController> controller, glm::vec3 at = {0, 0, 0}) {
        SceneObject* root = engine.scene().CreateObject("character");
        root->transform.SetPosition(at);
        HumanoidRig* rig = HumanoidRig::Build(*root);
        Animator* animator = root->AddComponent<Animator>(std::move(controller));
        return {root, rig, animator};
    }
    // One engine frame of `dt` seconds (at most Time::kMaxFrameDelta).
    void Frame(float dt = 1 / 60.0f) { engine.Frame(dt); }
    void Frames(int n, float dt = 1 / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

}  // namespace sp::test
