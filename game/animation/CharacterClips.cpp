#include "game/animation/CharacterClips.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/anim/HumanoidRig.h"

namespace sp::game {

namespace {

using B = HumanoidBone;
constexpr KeyEase kHold = KeyEase::Hold;

// Angle conventions (local Euler degrees, x = pitch, y = yaw, z = roll):
//   arms and legs hang along -Y: x < 0 swings them forward, x > 0 back; z > 0
//   moves them towards +X (out for the right side, in for the left).
//   Elbows bend with forearm x < 0, knees with shin x > 0.
//   Spine, chest, neck, head point up: x > 0 leans forward, y > 0 turns to the
//   right, z > 0 leans to the left. Feet point +Z: x > 0 points the toes down.
struct Angles {
    B bone;
    glm::vec3 euler;
};

void Key(AnimationClip& c, float t, std::initializer_list<Angles> bones, KeyEase ease = KeyEase::Smooth) {
    for (const Angles& a : bones) c.AddKey(a.bone, t, a.euler, ease);
}

B Mirror(B b) {
    switch (b) {
        case B::LeftUpperArm:
            return B::RightUpperArm;
        case B::LeftForearm:
            return B::RightForearm;
        case B::LeftHand:
            return B::RightHand;
        case B::RightUpperArm:
            return B::LeftUpperArm;
        case B::RightForearm:
            return B::LeftForearm;
        case B::RightHand:
            return B::LeftHand;
        case B::LeftThigh:
            return B::RightThigh;
        case B::LeftShin:
            return B::RightShin;
        case B::LeftFoot:
            return B::RightFoot;
        case B::RightThigh:
            return B::LeftThigh;
        case B::RightShin:
            return B::LeftShin;
        case B::RightFoot:
            return B::LeftFoot;
        default:
            return b;
    }
}

// The same key reflected left-to-right: the other side's bones, yaw and roll negated.
void KeyMirrored(AnimationClip& c, float t, std::initializer_list<Angles> bones,
                 KeyEase ease = KeyEase::Smooth) {
    for (const Angles& a : bones)
        c.AddKey(Mirror(a.bone), t, glm::vec3(a.euler.x, -a.euler.y, -a.euler.z), ease);
}

// Arm keys that put a wrist on `target`, given in the chest's frame (origin at
// the chest's pivot, +Y up the torso, +Z out of the chest), with the elbow bent
// towards `elbow` (a direction in the same frame). Two-handed grips on a club or
// a bat come out exact this way, where hand-set angles never quite meet.
void KeyReach(AnimationClip& c, float t, bool right, glm::vec3 target, glm::vec3 elbow,
              KeyEase ease = KeyEase::Smooth) {
    const B upper = right ? B::RightUpperArm : B::LeftUpperArm;
    const B fore = right ? B::RightForearm : B::LeftForearm;
    const B hand = right ? B::RightHand : B::LeftHand;
    const glm::vec3 shoulder = HumanoidRig::RestPosition(upper);
    const float l1 = glm::length(HumanoidRig::RestPosition(fore));
    const float l2 = glm::length(HumanoidRig::RestPosition(hand));

    // Triangle shoulder-elbow-wrist, with the reach kept just short of straight.
    glm::vec3 toTarget = target - shoulder;
    const float reach = std::clamp(glm::length(toTarget), std::abs(l1 - l2) + 0.01f, (l1 + l2) * 0.999f);
    const glm::vec3 axis = glm::normalize(toTarget);
    const glm::vec3 bend = glm::normalize(elbow - glm::dot(elbow, axis) * axis);
    const float cosA = (l1 * l1 + reach * reach - l2 * l2) / (2 * l1 * reach);
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const glm::vec3 upperDir = cosA * axis + sinA * bend;
    const glm::vec3 elbowPos = shoulder + l1 * upperDir;
    const glm::vec3 foreDir = glm::normalize(shoulder + axis * reach - elbowPos);

    // The upper arm's -Y runs down the bone and its +Z faces the way the elbow
    // folds (forearm keys bend about X only, like a hinge). +Z comes from the
    // bend plane rather than the forearm, so a near-straight arm stays defined.
    const glm::vec3 y = -upperDir;
    glm::vec3 z = glm::cross(glm::cross(axis, bend), upperDir);
    if (glm::dot(z, bend) > 0) z = -z;
    const glm::vec3 x = glm::cross(y, z);
    const float fold = std::acos(std::clamp(glm::dot(upperDir, foreDir), -1.0f, 1.0f));
    c.AddKey(upper, t, glm::quat_cast(glm::mat3(x, y, z)), ease);
    c.AddKey(fore, t, glm::vec3(-glm::degrees(fold), 0, 0), ease);
}

// The relaxed stance actions start from and settle back into.
void KeyStance(AnimationClip& c, float t, KeyEase ease = KeyEase::Smooth) {
    Key(c, t,
        {{B::Hips, {0, 0, 0}},
         {B::Spine, {2, 0, 0}},
         {B::Chest, {-1, 0, 0}},
         {B::Neck, {0, 0, 0}},
         {B::Head, {1, 0, 0}},
         {B::LeftUpperArm, {3, 0, -6}},
         {B::LeftForearm, {-12, 0, 0}},
         {B::LeftHand, {-5, 0, 0}},
         {B::RightUpperArm, {3, 0, 6}},
         {B::RightForearm, {-12, 0, 0}},
         {B::RightHand, {-5, 0, 0}},
         {B::LeftThigh, {-2, 0, -2}},
         {B::LeftShin, {4, 0, 0}},
         {B::LeftFoot, {-2, 0, 0}},
         {B::RightThigh, {-2, 0, 2}},
         {B::RightShin, {4, 0, 0}},
         {B::RightFoot, {-2, 0, 0}}},
        ease);
    c.AddHipsKey(t, {0, 0, 0}, ease);
}

// ---- Loops ----

std::shared_ptr<AnimationClip> MakeIdle() {
    // Breathing lifts the chest and shoulders on a slow 2.4 s cycle; the weight
    // shifts between the feet on the same cycle, half a beat later.
    auto c = std::make_shared<AnimationClip>("Idle", 2.4f, true);
    KeyStance(*c, 0);
    Key(*c, 1.2f,
        {{B::Spine, {1, 0, 0}},
         {B::Chest, {-4, 0, 0}},
         {B::Head, {-1, 0, 0}},
         {B::LeftUpperArm, {1, 0, -8}},
         {B::RightUpperArm, {1, 0, 8}},
         {B::LeftForearm, {-14, 0, 0}},
         {B::RightForearm, {-14, 0, 0}}});
    c->AddHipsKey(1.2f, {0, -0.004f, 0});
    // Weight shift: the pelvis rolls over one leg, the torso rights itself.
    Key(*c, 0.6f, {{B::Hips, {0, 2, 2}}, {B::Neck, {0, 0, -1.5f}}});
    Key(*c, 1.8f, {{B::Hips, {0, -2, -2}}, {B::Neck, {0, 0, 1.5f}}});
    Key(*c, 0.6f, {{B::LeftThigh, {-2, 0, -4}}, {B::RightThigh, {-2, 0, 0}}});
    Key(*c, 1.8f, {{B::LeftThigh, {-2, 0, 0}}, {B::RightThigh, {-2, 0, 4}}});
    return c;
}

std::shared_ptr<AnimationClip> MakeRun() {
    // Two strides in 0.64 s. Each step: contact, down (absorb), passing, up
    // (push-off); the second step is the first reflected. Arms swing against
    // the legs, the chest counter-turns the pelvis, the body bobs twice.
    auto c = std::make_shared<AnimationClip>("Run", 0.64f, true);
    const float half = 0.32f;
    const auto step = [&](float t, std::initializer_list<Angles> bones) {
        Key(*c, t, bones);
        KeyMirrored(*c, t + half, bones);
    };
    // Right foot contact, reaching forward; the left leg trails folded.
    step(0.0f, {{B::Hips, {0, -7, 0}},
                {B::Spine, {12, 0, 0}},
                {B::Chest, {-2, 9, 0}},
                {B::Head, {-8, -2, 0}},
                {B::RightThigh, {-30, 0, 0}},
                {B::RightShin, {25, 0, 0}},
                {B::RightFoot, {-5, 0, 0}},
                {B::LeftThigh, {22, 0, 0}},
                {B::LeftShin, {75, 0, 0}},
                {B::LeftFoot, {25, 0, 0}},
                {B::RightUpperArm, {38, 0, 10}},
                {B::RightForearm, {-70, 0, 0}},
                {B::LeftUpperArm, {-48, 0, -8}},
                {B::LeftForearm, {-95, 0, 0}}});
    // Down: the right knee takes the weight.
    step(0.08f, {{B::Hips, {0, -4, 0}},
                 {B::Chest, {-2, 5, 0}},
                 {B::RightThigh, {-18, 0, 0}},
                 {B::RightShin, {45, 0, 0}},
                 {B::RightFoot, {-27, 0, 0}},
                 {B::LeftThigh, {8, 0, 0}},
                 {B::LeftShin, {100, 0, 0}},
                 {B::LeftFoot, {30, 0, 0}},
                 {B::RightUpperArm, {25, 0, 10}},
                 {B::RightForearm, {-75, 0, 0}},
                 {B::LeftUpperArm, {-32, 0, -8}},
                 {B::LeftForearm, {-92, 0, 0}}});
    // Passing: the left knee comes through under the body.
    step(0.16f, {{B::Hips, {0, 0, 0}},
                 {B::Chest, {-2, 0, 0}},
                 {B::RightThigh, {2, 0, 0}},
                 {B::RightShin, {22, 0, 0}},
                 {B::RightFoot, {-24, 0, 0}},
                 {B::LeftThigh, {-30, 0, 0}},
                 {B::LeftShin, {95, 0, 0}},
                 {B::LeftFoot, {20, 0, 0}},
                 {B::RightUpperArm, {5, 0, 9}},
                 {B::RightForearm, {-82, 0, 0}},
                 {B::LeftUpperArm, {-8, 0, -9}},
                 {B::LeftForearm, {-85, 0, 0}}});
    // Up: the right toe pushes off, the left knee drives high.
    step(0.24f, {{B::Hips, {0, 4, 0}},
                 {B::Chest, {-2, -5, 0}},
                 {B::RightThigh, {25, 0, 0}},
                 {B::RightShin, {10, 0, 0}},
                 {B::RightFoot, {15, 0, 0}},
                 {B::LeftThigh, {-52, 0, 0}},
                 {B::LeftShin, {78, 0, 0}},
                 {B::LeftFoot, {5, 0, 0}},
                 {B::RightUpperArm, {-25, 0, 8}},
                 {B::RightForearm, {-92, 0, 0}},
                 {B::LeftUpperArm, {28, 0, -10}},
                 {B::LeftForearm, {-72, 0, 0}}});
    // Bob: lowest as the knee takes the weight, highest in the flight between steps.
    const std::pair<float, float> bob[] = {
        {0, -0.058f}, {0.08f, -0.064f}, {0.16f, -0.035f}, {0.24f, -0.012f}, {0.28f, -0.004f}};
    for (const auto& [t, y] : bob) {
        c->AddHipsKey(t, {0, y, 0});
        c->AddHipsKey(half + t, {0, y, 0});
    }
    return c;
}

std::shared_ptr<AnimationClip> MakeSit() {
    // Seated on a chair about 0.42 high (the root stands where the seat is),
    // thighs level, shins down, leaning in with the hands on the knees. Slow
    // breathing and a glance to each side keep it alive.
    auto c = std::make_shared<AnimationClip>("Sit", 3.0f, true);
    for (float t : {0.0f, 1.5f}) {
        const float breath = t == 0 ? 0.0f : 1.0f;
        Key(*c, t,
            {{B::Hips, {0, 0, 0}},
             {B::Spine, {14 - breath, 0, 0}},
             {B::Chest, {4 - 2 * breath, 0, 0}},
             {B::LeftThigh, {-88, 0, -4}},
             {B::RightThigh, {-88, 0, 4}},
             {B::LeftShin, {86, 0, 0}},
             {B::RightShin, {86, 0, 0}},
             {B::LeftFoot, {2, 0, 0}},
             {B::RightFoot, {2, 0, 0}},
             {B::LeftUpperArm, {-36 + breath, 0, 8}},
             {B::RightUpperArm, {-36 + breath, 0, -8}},
             {B::LeftForearm, {-30, 0, 0}},
             {B::RightForearm, {-30, 0, 0}},
             {B::LeftHand, {30, 0, 0}},
             {B::RightHand, {30, 0, 0}}});
        c->AddHipsKey(t, {0, -0.405f - 0.004f * breath, 0});
    }
    Key(*c, 0.0f, {{B::Head, {-8, 0, 0}}});
    Key(*c, 0.9f, {{B::Head, {-8, 14, 0}}}, kHold);
    Key(*c, 1.5f, {{B::Head, {-8, 0, 0}}});
    Key(*c, 2.3f, {{B::Head, {-8, -12, 0}}}, kHold);
    return c;
}

std::shared_ptr<AnimationClip> MakeFly() {
    // Gliding: the body pitched forward, arms spread like wings and slowly
    // flapping, legs trailing together with a small flutter.
    auto c = std::make_shared<AnimationClip>("Fly", 1.2f, true);
    for (int i = 0; i < 2; ++i) {
        const float t = 0.6f * static_cast<float>(i);
        const float up = i == 0 ? 1.0f : -1.0f;  // wings up, then down
        Key(*c, t,
            {{B::Hips, {62, 0, 0}},
             {B::Spine, {6 - 3 * up, 0, 0}},
             {B::Chest, {0, 0, 0}},
             {B::Neck, {-25, 0, 0}},
             {B::Head, {-30, 0, 0}},
             {B::LeftUpperArm, {-10, 0, -78 - 12 * up}},
             {B::RightUpperArm, {-10, 0, 78 + 12 * up}},
             {B::LeftForearm, {-10, 0, -6 * up}},
             {B::RightForearm, {-10, 0, 6 * up}},
             {B::LeftHand, {0, 0, -8 * up}},
             {B::RightHand, {0, 0, 8 * up}},
             {B::LeftThigh, {12 + 6 * up, 0, 2}},
             {B::RightThigh, {12 - 6 * up, 0, -2}},
             {B::LeftShin, {18 - 8 * up, 0, 0}},
             {B::RightShin, {18 + 8 * up, 0, 0}},
             {B::LeftFoot, {45, 0, 0}},
             {B::RightFoot, {45, 0, 0}}});
        c->AddHipsKey(t, {0, 0.03f * up, 0});
    }
    return c;
}

// ---- Park actions ----

std::shared_ptr<AnimationClip> MakeShoot() {
    // Two-hand overhead throw: gather the ball at the chest, dip and draw it
    // behind the head (held), then drive up off the legs and whip the arms
    // forward, releasing at 0.45 s with a wrist flick; follow through and settle.
    auto c = std::make_shared<AnimationClip>("Shoot", 1.0f, false);
    Key(*c, 0.0f,
        {{B::Spine, {4, 0, 0}},
         {B::Chest, {0, 0, 0}},
         {B::Head, {-4, 0, 0}},
         {B::LeftUpperArm, {-40, 0, 6}},
         {B::RightUpperArm, {-40, 0, -6}},
         {B::LeftForearm, {-105, 0, 20}},
         {B::RightForearm, {-105, 0, -20}},
         {B::LeftHand, {-20, 0, 10}},
         {B::RightHand, {-20, 0, -10}},
         {B::LeftThigh, {-12, 0, -3}},
         {B::RightThigh, {-12, 0, 3}},
         {B::LeftShin, {22, 0, 0}},
         {B::RightShin, {22, 0, 0}},
         {B::LeftFoot, {-10, 0, 0}},
         {B::RightFoot, {-10, 0, 0}}});
    c->AddHipsKey(0.0f, {0, -0.015f, 0});
    Key(*c, 0.3f,
        {{B::Spine, {-10, 0, 0}},
         {B::Chest, {-10, 0, 0}},
         {B::Head, {-12, 0, 0}},
         {B::LeftUpperArm, {-165, 0, -4}},
         {B::RightUpperArm, {-165, 0, 4}},
         {B::LeftForearm, {-75, 0, 15}},
         {B::RightForearm, {-75, 0, -15}},
         {B::LeftHand, {-30, 0, 10}},
         {B::RightHand, {-30, 0, -10}},
         {B::LeftThigh, {-28, 0, -3}},
         {B::RightThigh, {-28, 0, 3}},
         {B::LeftShin, {50, 0, 0}},
         {B::RightShin, {50, 0, 0}},
         {B::LeftFoot, {-22, 0, 0}},
         {B::RightFoot, {-22, 0, 0}}},
        kHold);
    c->AddHipsKey(0.3f, {0, -0.08f, 0}, kHold);
    Key(*c, 0.45f,
        {{B::Spine, {8, 0, 0}},
         {B::Chest, {6, 0, 0}},
         {B::Head, {-6, 0, 0}},
         {B::LeftUpperArm, {-140, 0, -3}},
         {B::RightUpperArm, {-140, 0, 3}},
         {B::LeftForearm, {-15, 0, 12}},
         {B::RightForearm, {-15, 0, -12}},
         {B::LeftHand, {15, 0, 5}},
         {B::RightHand, {15, 0, -5}},
         {B::LeftThigh, {-2, 0, -3}},
         {B::RightThigh, {-2, 0, 3}},
         {B::LeftShin, {4, 0, 0}},
         {B::RightShin, {4, 0, 0}},
         {B::LeftFoot, {18, 0, 0}},
         {B::RightFoot, {18, 0, 0}}});
    c->AddHipsKey(0.45f, {0, 0.03f, 0});
    Key(*c, 0.62f,
        {{B::Spine, {14, 0, 0}},
         {B::Chest, {8, 0, 0}},
         {B::Head, {-4, 0, 0}},
         {B::LeftUpperArm, {-105, 0, -4}},
         {B::RightUpperArm, {-105, 0, 4}},
         {B::LeftForearm, {-8, 0, 10}},
         {B::RightForearm, {-8, 0, -10}},
         {B::LeftHand, {45, 0, 0}},
         {B::RightHand, {45, 0, 0}},
         {B::LeftThigh, {-6, 0, -3}},
         {B::RightThigh, {-6, 0, 3}},
         {B::LeftShin, {12, 0, 0}},
         {B::RightShin, {12, 0, 0}},
         {B::LeftFoot, {0, 0, 0}},
         {B::RightFoot, {0, 0, 0}}},
        kHold);
    c->AddHipsKey(0.62f, {0, -0.01f, 0});
    KeyStance(*c, 1.0f, kHold);
    c->AddEvent(0.45f, "ShootRelease");
    return c;
}

std::shared_ptr<AnimationClip> MakeGolf() {
    // A right-handed swing, side-on to the shot: the pelvis turns to face +X
    // so the target (the root's +Z) is on the golfer's left. Address, a slow
    // coil to the top (held), a fast unwind through contact, and a high finish
    // facing the target, up on the right toe. The hands stay
    // together on the grip throughout, the right one just below the left.
    constexpr float kContact = CharacterClips::kGolfContactSeconds;
    constexpr float kTop = kContact * 0.72f;
    constexpr float kFollow = kContact + 0.18f;
    constexpr float kFinish = kContact + 0.5f;  // the shot's follow-through ends with it
    auto c = std::make_shared<AnimationClip>("Golf", kFinish, false);
    const auto grip = [&](float t, glm::vec3 left, glm::vec3 right, glm::vec3 leftElbow, glm::vec3 rightElbow,
                          KeyEase ease) {
        KeyReach(*c, t, false, left, leftElbow, ease);
        KeyReach(*c, t, true, right, rightElbow, ease);
    };
    // Address: bent over the ball, arms hanging, hands together.
    Key(*c, 0.0f,
        {{B::Hips, {0, 85, 0}},
         {B::Spine, {24, 0, 0}},
         {B::Chest, {10, 0, 0}},
         {B::Neck, {10, 0, 0}},
         {B::Head, {12, 0, 0}},
         {B::LeftHand, {0, 0, 10}},
         {B::RightHand, {0, 0, -10}},
         {B::LeftThigh, {-18, 0, -5}},
         {B::RightThigh, {-18, 0, 5}},
         {B::LeftShin, {26, 0, 0}},
         {B::RightShin, {26, 0, 0}},
         {B::LeftFoot, {-8, 0, 0}},
         {B::RightFoot, {-8, 0, 0}}});
    grip(0.0f, {-0.01f, -0.17f, 0.33f}, {0.01f, -0.24f, 0.35f}, {-0.4f, 0, -1}, {0.4f, 0, -1},
         KeyEase::Smooth);
    c->AddHipsKey(0.0f, {0, -0.04f, 0});
    // Halfway back: the shoulders turn the straight left arm across.
    Key(*c, kContact * 0.4f, {{B::Hips, {0, 93, 0}}, {B::Spine, {22, 10, 0}}, {B::Chest, {8, 28, 0}}});
    grip(kContact * 0.4f, {0.2f, -0.02f, 0.3f}, {0.24f, -0.06f, 0.28f}, {-0.3f, -1, -0.3f}, {0.3f, -1, -0.5f},
         KeyEase::Smooth);
    // Top of the backswing: shoulders coiled away, hands high over the right shoulder.
    Key(*c, kTop,
        {{B::Hips, {0, 100, 0}},
         {B::Spine, {20, 18, 0}},
         {B::Chest, {6, 50, 0}},
         {B::Neck, {10, -30, 0}},
         {B::Head, {12, -30, 0}},
         {B::LeftHand, {-30, 0, 0}},
         {B::RightHand, {-20, 0, 0}},
         {B::LeftThigh, {-22, 0, 2}},
         {B::RightThigh, {-16, 0, 5}},
         {B::LeftShin, {34, 0, 0}},
         {B::RightShin, {22, 0, 0}},
         {B::LeftFoot, {-6, 0, 0}},
         {B::RightFoot, {-8, 0, 0}}},
        kHold);
    grip(kTop, {0.22f, 0.42f, 0.06f}, {0.25f, 0.47f, 0.03f}, {0, -1, 0}, {0.3f, -1, 0}, kHold);
    c->AddHipsKey(kTop, {0, -0.035f, 0}, kHold);
    // Contact: hips already opening towards the target, hands back at address, a touch ahead.
    Key(*c, kContact,
        {{B::Hips, {0, 60, 0}},
         {B::Spine, {24, 5, 0}},
         {B::Chest, {10, 12, 0}},
         {B::Neck, {10, 5, 0}},
         {B::Head, {12, 5, 0}},
         {B::LeftHand, {0, 0, 10}},
         {B::RightHand, {0, 0, -10}},
         {B::LeftThigh, {-14, 0, -6}},
         {B::RightThigh, {-20, 0, -2}},
         {B::LeftShin, {14, 0, 0}},
         {B::RightShin, {34, 0, 0}},
         {B::LeftFoot, {-4, 0, 0}},
         {B::RightFoot, {6, 0, 0}}});
    grip(kContact, {-0.06f, -0.18f, 0.33f}, {-0.04f, -0.25f, 0.35f}, {-0.4f, 0, -1}, {0.4f, 0, -1},
         KeyEase::Smooth);
    c->AddHipsKey(kContact, {0, -0.015f, 0});
    // Follow-through: chest past the target, arms swinging up to the left.
    Key(*c, kFollow,
        {{B::Hips, {0, 25, 0}},
         {B::Spine, {12, -10, 0}},
         {B::Chest, {4, -30, 0}},
         {B::Neck, {0, 10, 0}},
         {B::Head, {0, 10, 0}},
         {B::LeftHand, {-20, 0, 0}},
         {B::RightHand, {-20, 0, 0}},
         {B::LeftThigh, {-6, 0, -4}},
         {B::RightThigh, {4, 0, -4}},
         {B::LeftShin, {6, 0, 0}},
         {B::RightShin, {40, 0, 0}},
         {B::LeftFoot, {0, 0, 0}},
         {B::RightFoot, {30, 0, 0}}});
    grip(kFollow, {-0.3f, 0.1f, 0.28f}, {-0.27f, 0.06f, 0.32f}, {-1, -0.5f, 0}, {0, -1, 0}, KeyEase::Smooth);
    c->AddHipsKey(kFollow, {0, -0.005f, 0});
    // Finish, held: facing the target, hands high behind the left shoulder.
    Key(*c, kFinish,
        {{B::Hips, {0, 5, 0}},
         {B::Spine, {-4, -8, 0}},
         {B::Chest, {-4, -20, 0}},
         {B::Neck, {0, 5, 0}},
         {B::Head, {-4, 5, 0}},
         {B::LeftHand, {-20, 0, 0}},
         {B::RightHand, {-20, 0, 0}},
         {B::LeftThigh, {-2, 0, -3}},
         {B::RightThigh, {12, 0, -6}},
         {B::LeftShin, {4, 0, 0}},
         {B::RightShin, {42, 0, 0}},
         {B::LeftFoot, {0, 0, 0}},
         {B::RightFoot, {45, 0, 0}}},
        kHold);
    grip(kFinish, {-0.2f, 0.5f, -0.06f}, {-0.15f, 0.53f, -0.02f}, {-1, -0.6f, 0}, {0, -1, 0.3f}, kHold);
    c->AddHipsKey(kFinish, {0, -0.01f, 0}, kHold);
    c->AddEvent(kContact, "GolfContact");
    return c;
}

std::shared_ptr<AnimationClip> MakeFootball() {
    // A right-foot kick: plant the left foot, draw the right leg far back with
    // the arms opening for balance (held), snap through contact, carry
    // the leg high in the follow-through and settle.
    constexpr float kContact = CharacterClips::kKickContactSeconds;
    constexpr float kBack = kContact * 0.76f;  // leg drawn back, held
    constexpr float kHigh = kContact + 0.14f;
    constexpr float kSettled = kContact + 0.4f;
    auto c = std::make_shared<AnimationClip>("Football", kSettled, false);
    KeyStance(*c, 0.0f);
    Key(*c, kContact * 0.4f,
        {{B::Spine, {8, 0, 0}},
         {B::Chest, {0, -6, 0}},
         {B::LeftThigh, {-24, 0, -2}},
         {B::LeftShin, {20, 0, 0}},
         {B::LeftFoot, {-6, 0, 0}},
         {B::RightThigh, {18, 0, 2}},
         {B::RightShin, {45, 0, 0}},
         {B::RightFoot, {20, 0, 0}},
         {B::LeftUpperArm, {-20, 0, -20}},
         {B::RightUpperArm, {20, 0, 15}},
         {B::LeftForearm, {-30, 0, 0}},
         {B::RightForearm, {-30, 0, 0}}});
    c->AddHipsKey(kContact * 0.4f, {0, -0.01f, 0.02f});
    Key(*c, kBack,
        {{B::Hips, {0, 12, 0}},
         {B::Spine, {-6, 0, 4}},
         {B::Chest, {-4, -18, 0}},
         {B::Head, {14, -6, 0}},
         {B::LeftThigh, {-16, 0, -4}},
         {B::LeftShin, {32, 0, 0}},
         {B::LeftFoot, {-14, 0, 0}},
         {B::RightThigh, {48, 0, 4}},
         {B::RightShin, {105, 0, 0}},
         {B::RightFoot, {42, 0, 0}},
         {B::LeftUpperArm, {-45, 0, -62}},
         {B::RightUpperArm, {35, 0, 30}},
         {B::LeftForearm, {-25, 0, 0}},
         {B::RightForearm, {-35, 0, 0}}},
        kHold);
    c->AddHipsKey(kBack, {0, -0.06f, 0.03f}, kHold);
    Key(*c, kContact,
        {{B::Hips, {0, -8, 0}},
         {B::Spine, {6, 0, 2}},
         {B::Chest, {2, 10, 0}},
         {B::Head, {16, 0, 0}},
         {B::LeftThigh, {-12, 0, -4}},
         {B::LeftShin, {22, 0, 0}},
         {B::LeftFoot, {-8, 0, 0}},
         {B::RightThigh, {-40, 0, 0}},
         {B::RightShin, {22, 0, 0}},
         {B::RightFoot, {42, 0, 0}},
         {B::LeftUpperArm, {15, 0, -65}},
         {B::RightUpperArm, {-35, 0, 25}},
         {B::LeftForearm, {-25, 0, 0}},
         {B::RightForearm, {-40, 0, 0}}});
    c->AddHipsKey(kContact, {0, -0.04f, 0.05f});
    Key(*c, kHigh,
        {{B::Hips, {0, -16, 0}},
         {B::Spine, {-10, 0, 0}},
         {B::Chest, {-4, 14, 0}},
         {B::Head, {8, 0, 0}},
         {B::LeftThigh, {-6, 0, -3}},
         {B::LeftShin, {10, 0, 0}},
         {B::LeftFoot, {14, 0, 0}},
         {B::RightThigh, {-82, 0, -4}},
         {B::RightShin, {12, 0, 0}},
         {B::RightFoot, {30, 0, 0}},
         {B::LeftUpperArm, {30, 0, -55}},
         {B::RightUpperArm, {-55, 0, 22}},
         {B::LeftForearm, {-25, 0, 0}},
         {B::RightForearm, {-45, 0, 0}}},
        kHold);
    c->AddHipsKey(kHigh, {0, 0.02f, 0.06f}, kHold);
    KeyStance(*c, kSettled, kHold);
    c->AddHipsKey(kSettled, {0, -0.01f, 0.04f}, kHold);
    c->AddEvent(kContact, "KickContact");
    return c;
}

std::shared_ptr<AnimationClip> MakeBaseball() {
    // A right-handed bat swing, side-on: the pelvis faces +X, the pitch comes
    // from the root's +Z. Stance with the hands cocked by the right shoulder,
    // load with a small leg lift (held), stride and unwind so the arms extend
    // through contact at 0.52 s, then wrap the bat round the left shoulder.
    // Both hands stay on the handle, the right one above the left.
    auto c = std::make_shared<AnimationClip>("Baseball", 1.0f, false);
    const auto grip = [&](float t, glm::vec3 left, glm::vec3 right, glm::vec3 leftElbow, glm::vec3 rightElbow,
                          KeyEase ease) {
        KeyReach(*c, t, false, left, leftElbow, ease);
        KeyReach(*c, t, true, right, rightElbow, ease);
    };
    Key(*c, 0.0f,
        {{B::Hips, {0, 80, 0}},
         {B::Spine, {10, 0, 0}},
         {B::Chest, {4, 8, 0}},
         {B::Neck, {0, -35, 0}},
         {B::Head, {0, -40, 0}},
         {B::RightHand, {-10, 0, 0}},
         {B::LeftHand, {-10, 0, 0}},
         {B::LeftThigh, {-16, 0, -8}},
         {B::RightThigh, {-16, 0, 8}},
         {B::LeftShin, {28, 0, 0}},
         {B::RightShin, {28, 0, 0}},
         {B::LeftFoot, {-10, 0, 0}},
         {B::RightFoot, {-10, 0, 0}}});
    grip(0.0f, {0.14f, 0.2f, 0.16f}, {0.16f, 0.26f, 0.14f}, {0, -1, 0}, {1, -0.2f, -0.3f}, KeyEase::Smooth);
    c->AddHipsKey(0.0f, {0, -0.04f, 0});
    // Load: coil back, hands drift back, the front leg lifts.
    Key(*c, 0.32f,
        {{B::Hips, {0, 92, 0}},
         {B::Chest, {4, 22, 0}},
         {B::Neck, {0, -45, 0}},
         {B::Head, {0, -45, 0}},
         {B::LeftThigh, {-40, 0, 4}},
         {B::LeftShin, {50, 0, 0}},
         {B::LeftFoot, {10, 0, 0}},
         {B::RightThigh, {-14, 0, 8}},
         {B::RightShin, {30, 0, 0}}},
        kHold);
    grip(0.32f, {0.2f, 0.24f, 0.06f}, {0.22f, 0.3f, 0.04f}, {0, -1, 0}, {1, -0.2f, -0.3f}, kHold);
    c->AddHipsKey(0.32f, {0, 0.005f, 0}, kHold);
    // Contact: stride planted, hips open, arms reaching through the hitting zone.
    Key(*c, 0.52f,
        {{B::Hips, {0, 35, 0}},
         {B::Spine, {12, 0, 0}},
         {B::Chest, {6, -15, 0}},
         {B::Neck, {0, -10, 0}},
         {B::Head, {6, -15, 0}},
         {B::RightHand, {0, 0, 0}},
         {B::LeftHand, {0, 0, 0}},
         {B::LeftThigh, {-24, 0, -10}},
         {B::LeftShin, {8, 0, 0}},
         {B::LeftFoot, {-6, 0, 0}},
         {B::RightThigh, {6, 0, 2}},
         {B::RightShin, {38, 0, 0}},
         {B::RightFoot, {28, 0, 0}}});
    grip(0.52f, {-0.02f, -0.06f, 0.46f}, {0.02f, -0.02f, 0.44f}, {0, -1, -0.2f}, {0.3f, -1, -0.3f},
         KeyEase::Smooth);
    c->AddHipsKey(0.52f, {0, -0.01f, 0});
    // Follow-through: hands carry round and up.
    Key(*c, 0.7f,
        {{B::Hips, {0, 5, 0}},
         {B::Spine, {6, 0, 0}},
         {B::Chest, {2, -45, 0}},
         {B::Neck, {0, 0, 0}},
         {B::Head, {0, 0, 0}},
         {B::RightThigh, {10, 0, 0}},
         {B::RightShin, {45, 0, 0}},
         {B::RightFoot, {40, 0, 0}}});
    grip(0.7f, {-0.32f, 0.12f, 0.28f}, {-0.28f, 0.16f, 0.3f}, {-1, -0.5f, 0}, {0, -1, 0}, KeyEase::Smooth);
    c->AddHipsKey(0.7f, {0, -0.03f, 0});
    // Finish, held: wrapped round, hands high over the left shoulder, up on the right toe.
    Key(*c, 1.0f,
        {{B::Hips, {0, -5, 0}},
         {B::Spine, {0, 0, 0}},
         {B::Chest, {-2, -55, 0}},
         {B::Neck, {0, 20, 0}},
         {B::Head, {0, 15, 0}},
         {B::RightHand, {-10, 0, 0}},
         {B::LeftHand, {-10, 0, 0}},
         {B::LeftThigh, {-10, 0, -6}},
         {B::LeftShin, {8, 0, 0}},
         {B::LeftFoot, {0, 0, 0}},
         {B::RightThigh, {12, 0, -4}},
         {B::RightShin, {45, 0, 0}},
         {B::RightFoot, {48, 0, 0}}},
        kHold);
    grip(1.0f, {-0.22f, 0.42f, -0.04f}, {-0.18f, 0.46f, 0.0f}, {-1, -0.6f, 0}, {0, -1, 0.3f}, kHold);
    c->AddHipsKey(1.0f, {0, -0.01f, 0}, kHold);
    c->AddEvent(0.52f, "TriggedBallThrower");
    return c;
}

// ---- Runner moves ----

// The running body actions start from and run back into: mid-stride, legs passing.
void KeyRunPassing(AnimationClip& c, float t, KeyEase ease = KeyEase::Smooth) {
    Key(c, t,
        {{B::Hips, {0, 0, 0}},
         {B::Spine, {12, 0, 0}},
         {B::Chest, {-2, 0, 0}},
         {B::Neck, {0, 0, 0}},
         {B::Head, {-8, 0, 0}},
         {B::RightThigh, {2, 0, 0}},
         {B::RightShin, {22, 0, 0}},
         {B::RightFoot, {-24, 0, 0}},
         {B::LeftThigh, {-30, 0, 0}},
         {B::LeftShin, {95, 0, 0}},
         {B::LeftFoot, {20, 0, 0}},
         {B::RightUpperArm, {5, 0, 9}},
         {B::RightForearm, {-82, 0, 0}},
         {B::RightHand, {0, 0, 0}},
         {B::LeftUpperArm, {-8, 0, -9}},
         {B::LeftForearm, {-85, 0, 0}},
         {B::LeftHand, {0, 0, 0}}},
        ease);
    c.AddHipsKey(t, {0, -0.035f, 0}, ease);
}

std::shared_ptr<AnimationClip> MakeJump() {
    // Crouch (anticipation), spring up with the arms thrown high, tuck at the
    // top, reach down for the ground, absorb the landing (held) and run on.
    // The game lifts the root; the hips only carry the crouches.
    auto c = std::make_shared<AnimationClip>("Jump", 0.8f, false);
    KeyRunPassing(*c, 0.0f);
    const auto legs = [&](float t, float thigh, float shin, float foot, KeyEase ease) {
        Key(*c, t,
            {{B::LeftThigh, {thigh, 0, -3}},
             {B::RightThigh, {thigh, 0, 3}},
             {B::LeftShin, {shin, 0, 0}},
             {B::RightShin, {shin, 0, 0}},
             {B::LeftFoot, {foot, 0, 0}},
             {B::RightFoot, {foot, 0, 0}}},
            ease);
    };
    const auto arms = [&](float t, float upper, float out, float fore, KeyEase ease) {
        Key(*c, t,
            {{B::LeftUpperArm, {upper, 0, -out}},
             {B::RightUpperArm, {upper, 0, out}},
             {B::LeftForearm, {fore, 0, 0}},
             {B::RightForearm, {fore, 0, 0}}},
            ease);
    };
    // Crouch.
    legs(0.12f, -50, 95, -45, kHold);
    arms(0.12f, 50, 12, -25, kHold);
    Key(*c, 0.12f, {{B::Spine, {30, 0, 0}}, {B::Head, {-18, 0, 0}}}, kHold);
    c->AddHipsKey(0.12f, {0, -0.26f, -0.04f}, kHold);
    // Take-off.
    legs(0.22f, 6, 6, 40, KeyEase::Smooth);
    arms(0.22f, -155, 22, -20, KeyEase::Smooth);
    Key(*c, 0.22f, {{B::Spine, {-6, 0, 0}}, {B::Head, {-4, 0, 0}}});
    c->AddHipsKey(0.22f, {0, 0.07f, 0});
    // Tuck.
    legs(0.4f, -75, 110, 20, kHold);
    arms(0.4f, -110, 40, -35, kHold);
    Key(*c, 0.4f, {{B::Spine, {18, 0, 0}}, {B::Head, {-12, 0, 0}}}, kHold);
    c->AddHipsKey(0.4f, {0, 0.05f, 0}, kHold);
    // Reach for the ground.
    legs(0.58f, -22, 28, 10, KeyEase::Smooth);
    arms(0.58f, -60, 35, -30, KeyEase::Smooth);
    Key(*c, 0.58f, {{B::Spine, {8, 0, 0}}});
    c->AddHipsKey(0.58f, {0, 0.0f, 0});
    // Landing.
    legs(0.66f, -52, 92, -40, kHold);
    arms(0.66f, -35, 30, -45, kHold);
    Key(*c, 0.66f, {{B::Spine, {28, 0, 0}}, {B::Head, {-16, 0, 0}}}, kHold);
    c->AddHipsKey(0.66f, {0, -0.25f, 0.02f}, kHold);
    KeyRunPassing(*c, 0.8f);
    return c;
}

std::shared_ptr<AnimationClip> MakeAttack() {
    // A right straight punch: wind the shoulder back with the fist cocked
    // (held), step in and drive it out level with the chest, hold the
    // extension a moment, pull back into the run.
    auto c = std::make_shared<AnimationClip>("Attack", 0.7f, false);
    KeyRunPassing(*c, 0.0f);
    Key(*c, 0.15f,
        {{B::Spine, {6, 0, 0}},
         {B::Chest, {-4, 35, 0}},
         {B::Head, {-6, -30, 0}},
         {B::RightUpperArm, {35, 0, 40}},
         {B::RightForearm, {-125, 0, 0}},
         {B::RightHand, {-10, 0, 0}},
         {B::LeftUpperArm, {-70, 0, -10}},
         {B::LeftForearm, {-95, 0, 0}},
         {B::LeftThigh, {-30, 0, -4}},
         {B::LeftShin, {40, 0, 0}},
         {B::LeftFoot, {-10, 0, 0}},
         {B::RightThigh, {20, 0, 4}},
         {B::RightShin, {35, 0, 0}},
         {B::RightFoot, {20, 0, 0}}},
        kHold);
    c->AddHipsKey(0.15f, {0, -0.06f, -0.03f}, kHold);
    Key(*c, 0.27f,
        {{B::Spine, {14, 0, 0}},
         {B::Chest, {0, -30, 0}},
         {B::Head, {-12, 25, 0}},
         {B::RightUpperArm, {-88, 0, 4}},
         {B::RightForearm, {-6, 0, 0}},
         {B::RightHand, {0, 0, 0}},
         {B::LeftUpperArm, {25, 0, -20}},
         {B::LeftForearm, {-115, 0, 0}},
         {B::LeftThigh, {-40, 0, -4}},
         {B::LeftShin, {35, 0, 0}},
         {B::LeftFoot, {-5, 0, 0}},
         {B::RightThigh, {28, 0, 4}},
         {B::RightShin, {20, 0, 0}},
         {B::RightFoot, {30, 0, 0}}});
    c->AddHipsKey(0.27f, {0, -0.07f, 0.08f});
    Key(*c, 0.4f, {{B::RightUpperArm, {-84, 0, 6}}, {B::RightForearm, {-12, 0, 0}}, {B::Chest, {0, -26, 0}}},
        kHold);
    KeyRunPassing(*c, 0.7f);
    return c;
}

std::shared_ptr<AnimationClip> MakeSlide() {
    // A feet-first slide: drop fast, lie back with the leading leg straight and
    // the other folded under, one hand trailing, the other up for balance;
    // hold it along the ground, then spring back up into the run.
    auto c = std::make_shared<AnimationClip>("Slide", 0.9f, false);
    KeyRunPassing(*c, 0.0f);
    const std::initializer_list<Angles> lying = {
        {B::Hips, {-30, 0, 0}},        {B::Spine, {-12, 0, 0}},
        {B::Chest, {-6, 0, 0}},        {B::Neck, {20, 0, 0}},
        {B::Head, {25, 0, 0}},         {B::RightThigh, {-45, 0, 2}},
        {B::RightShin, {4, 0, 0}},     {B::RightFoot, {-20, 0, 0}},
        {B::LeftThigh, {-90, 0, -12}}, {B::LeftShin, {110, 0, 0}},
        {B::LeftFoot, {10, 0, 0}},     {B::LeftUpperArm, {50, 0, -30}},
        {B::LeftForearm, {-20, 0, 0}}, {B::RightUpperArm, {-80, 0, 30}},
        {B::RightForearm, {-30, 0, 0}}};
    // Dropping: the leading leg shoots forward as the hips fall.
    Key(*c, 0.07f,
        {{B::Hips, {-12, 0, 0}},
         {B::RightThigh, {-60, 0, 2}},
         {B::RightShin, {20, 0, 0}},
         {B::LeftThigh, {-40, 0, -8}},
         {B::LeftShin, {110, 0, 0}}});
    c->AddHipsKey(0.07f, {0, -0.32f, -0.03f});
    Key(*c, 0.15f, lying, kHold);
    c->AddHipsKey(0.15f, {0, -0.64f, -0.05f}, kHold);
    Key(*c, 0.6f, lying, kHold);
    c->AddHipsKey(0.6f, {0, -0.62f, -0.05f}, kHold);
    // Back up: feet under the body, pushing off into the run.
    Key(*c, 0.76f,
        {{B::Hips, {0, 0, 0}},
         {B::Spine, {28, 0, 0}},
         {B::Chest, {4, 0, 0}},
         {B::Neck, {0, 0, 0}},
         {B::Head, {-14, 0, 0}},
         {B::RightThigh, {-50, 0, 4}},
         {B::RightShin, {100, 0, 0}},
         {B::RightFoot, {-40, 0, 0}},
         {B::LeftThigh, {-35, 0, -4}},
         {B::LeftShin, {95, 0, 0}},
         {B::LeftFoot, {-35, 0, 0}},
         {B::LeftUpperArm, {20, 0, -25}},
         {B::RightUpperArm, {-40, 0, 25}}});
    c->AddHipsKey(0.76f, {0, -0.26f, 0});
    KeyRunPassing(*c, 0.9f);
    return c;
}

std::shared_ptr<AnimationClip> MakeDodge() {
    // A quick duck and lean to the left: the body drops and tilts away, the
    // right leg pushes off wide, arms fly out; held an instant, then back.
    auto c = std::make_shared<AnimationClip>("Dodge", 0.6f, false);
    KeyRunPassing(*c, 0.0f);
    Key(*c, 0.16f,
        {{B::Hips, {0, 0, 12}},
         {B::Spine, {18, 0, 16}},
         {B::Chest, {6, -10, 10}},
         {B::Head, {-10, 0, -14}},
         {B::LeftThigh, {-35, 0, -6}},
         {B::LeftShin, {65, 0, 0}},
         {B::LeftFoot, {-15, 0, 0}},
         {B::RightThigh, {0, 0, 28}},
         {B::RightShin, {10, 0, 0}},
         {B::RightFoot, {10, 0, 0}},
         {B::LeftUpperArm, {-20, 0, -35}},
         {B::LeftForearm, {-40, 0, 0}},
         {B::RightUpperArm, {-10, 0, 70}},
         {B::RightForearm, {-30, 0, 0}}},
        kHold);
    c->AddHipsKey(0.16f, {-0.14f, -0.12f, 0}, kHold);
    Key(*c, 0.34f, {{B::Spine, {16, 0, 14}}, {B::Chest, {6, -8, 8}}}, kHold);
    c->AddHipsKey(0.34f, {-0.13f, -0.1f, 0}, kHold);
    KeyRunPassing(*c, 0.6f);
    return c;
}

std::shared_ptr<AnimationClip> MakeBlock() {
    // Braced guard: crouch with one foot forward and both forearms raised in
    // front of the face, chin tucked; hold through the impact, then run on.
    auto c = std::make_shared<AnimationClip>("Block", 0.7f, false);
    KeyRunPassing(*c, 0.0f);
    const std::initializer_list<Angles> guard = {{B::Spine, {22, 0, 0}},
                                                 {B::Chest, {6, 0, 0}},
                                                 {B::Neck, {10, 0, 0}},
                                                 {B::Head, {8, 0, 0}},
                                                 {B::LeftUpperArm, {-75, 0, -22}},
                                                 {B::RightUpperArm, {-75, 0, 22}},
                                                 {B::LeftForearm, {-105, 0, 0}},
                                                 {B::RightForearm, {-105, 0, 0}},
                                                 {B::LeftHand, {-10, 0, 0}},
                                                 {B::RightHand, {-10, 0, 0}},
                                                 {B::LeftThigh, {-38, 0, -6}},
                                                 {B::LeftShin, {45, 0, 0}},
                                                 {B::LeftFoot, {-8, 0, 0}},
                                                 {B::RightThigh, {12, 0, 6}},
                                                 {B::RightShin, {40, 0, 0}},
                                                 {B::RightFoot, {12, 0, 0}}};
    Key(*c, 0.12f, guard, kHold);
    c->AddHipsKey(0.12f, {0, -0.1f, -0.02f}, kHold);
    Key(*c, 0.45f, guard, kHold);
    Key(*c, 0.45f, {{B::Spine, {26, 0, 0}}}, kHold);
    c->AddHipsKey(0.45f, {0, -0.12f, -0.04f}, kHold);
    KeyRunPassing(*c, 0.7f);
    return c;
}

}  // namespace

std::shared_ptr<AnimationClip> CharacterClips::Make(std::string_view name) {
    if (name == "Idle") return MakeIdle();
    if (name == "Run") return MakeRun();
    if (name == "Sit") return MakeSit();
    if (name == "Fly") return MakeFly();
    if (name == "Shoot") return MakeShoot();
    if (name == "Golf") return MakeGolf();
    if (name == "Football") return MakeFootball();
    if (name == "Baseball") return MakeBaseball();
    if (name == "Jump") return MakeJump();
    if (name == "Attack") return MakeAttack();
    if (name == "Slide") return MakeSlide();
    if (name == "Dodge") return MakeDodge();
    if (name == "Block") return MakeBlock();
    return nullptr;
}

}  // namespace sp::game
