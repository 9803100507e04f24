// A timed pose track: per-bone keyframes of local rotation, optional keys for
// the hips' offset, and named events. Sampled with a smooth (Catmull-Rom)
// curve through the keys, so motion carries through them without stopping.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/HumanoidBone.h"
#include "engine/anim/HumanoidPose.h"

namespace sp {

// How the curve passes a key: Smooth flows through it; Hold comes to rest on it
// (zero velocity), for the extremes of an action: wind-up, impact, landing.
enum class KeyEase : uint8_t { Smooth, Hold };

// Calls the named operation on the animator object's scripts when the play
// head passes `time`.
struct AnimationEvent {
    float time = 0;  // seconds into the clip, 0..length
    std::string name;
};

class AnimationClip {
public:
    // length in seconds, > 0. A looping clip's keys lie in [0, length); the
    // curve runs from the last key back round to the first.
    AnimationClip(std::string name, float length, bool loop);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }

    // A key at the time of an existing key of the same track replaces it.
    void AddKey(HumanoidBone bone, float time, glm::vec3 eulerDegrees, KeyEase ease = KeyEase::Smooth);
    void AddKey(HumanoidBone bone, float time, glm::quat rotation, KeyEase ease = KeyEase::Smooth);
    void AddHipsKey(float time, glm::vec3 offset, KeyEase ease = KeyEase::Smooth);
    bool HasTrack(HumanoidBone bone) const { return !bones_[BoneIndex(bone)].keys.empty(); }
    size_t KeyCount(HumanoidBone bone) const { return bones_[BoneIndex(bone)].keys.size(); }

    // The pose at `time` seconds (wrapped when looping, else clamped to the
    // ends). Bones without keys take the rest pose. Allocates nothing.
    void Sample(float time, bool loop, HumanoidPose& out) const;
    void Sample(float time, HumanoidPose& out) const { Sample(time, loop_, out); }

    // Events are data: scene data may add, move or remove them at any time.
    // Kept sorted by time; equal times fire in the order they were added.
    void AddEvent(float time, std::string name);
    // Removes every event of this name; returns how many there were.
    size_t RemoveEvents(std::string_view name);
    const std::vector<AnimationEvent>& events() const { return events_; }

private:
    struct Key {
        float time;
        glm::vec4 value;  // quaternion (x, y, z, w) or hips offset (x, y, z, 0)
        KeyEase ease;
    };
    // The curve between two keys as a cubic in u = (time - start) * inverseLength, 0..1.
    struct Segment {
        float start;
        float inverseLength;
        glm::vec4 a, b, c, d;  // value = ((a u + b) u + c) u + d
    };
    struct Track {
        std::vector<Key> keys;        // ascending time
        std::vector<Segment> open;    // key i to i + 1, played once
        std::vector<Segment> looped;  // the same looping, then the last key round to the first
    };

    void Insert(Track& track, float time, glm::vec4 value, KeyEase ease, bool rotation);
    // Fits the segments once per edit, so sampling is a search and a cubic.
    void Fit(Track& track, bool rotation) const;
    Segment FitSegment(const Track& track, size_t i, bool loop, bool rotation) const;
    glm::vec4 Evaluate(const Track& track, float time, bool loop, bool rotation) const;

    std::string name_;
    float length_;
    bool loop_;
    std::array<Track, kHumanoidBoneCount> bones_;
    Track hips_;
    std::vector<AnimationEvent> events_;
    // The pose last sampled, and where: characters that started together sample the same time
    // of the same clip each frame, and then copy it. Any edit of the keys forgets it.
    mutable struct {
        bool valid = false;
        bool loop = false;
        float time = 0;  // as asked, before wrapping or clamping
        HumanoidPose pose;
    } last_;
};

}  // namespace sp
