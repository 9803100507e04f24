/*
 * Keeps keyframe tracks and turns a time into a full pose. Key edits go through Insert, which
 * holds the track in time order and has Fit rebuild its cubics at once, so Sample only picks a
 * segment and evaluates it. Each track carries cubics for both one-shot and looping play, because
 * Sample's caller chooses between them. The last pose is cached in the clip although Sample is
 * const, so calls on one clip must not overlap between threads.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Transform.h"

namespace sp {

namespace {

glm::vec4 ToVec(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToQuat(glm::vec4 v) {
    // The glm constructor takes w first, while the vector keeps it last.
    return glm::quat(v.w, v.x, v.y, v.z);
}

// q and -q are the same rotation; the curve must take the short way.
glm::vec4 Near(glm::vec4 v, glm::vec4 reference) {
    return glm::dot(v, reference) < 0 ? -v : v;
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length), loop_(loop) {
    assert(length > 0 && "AnimationClip length must be > 0 seconds: give the clip a duration");
}

void AnimationClip::AddKey(HumanoidBone bone, float time, glm::vec3 eulerDegrees, KeyEase ease) {
    AddKey(bone, time, QuatFromEuler(eulerDegrees), ease);
}

void AnimationClip::AddKey(HumanoidBone bone, float time, glm::quat rotation, KeyEase ease) {
    Insert(bones_[BoneIndex(bone)], time, ToVec(glm::normalize(rotation)), ease, true);
}

void AnimationClip::AddHipsKey(float time, glm::vec3 offset, KeyEase ease) {
    Insert(hips_, time, glm::vec4(offset, 0), ease, false);
}

void AnimationClip::Insert(Track& track, float time, glm::vec4 value, KeyEase ease, bool rotation) {
    assert(time >= 0 && time <= length_ && "Key time outside the clip: keep it within 0..length");
    assert((!loop_ || time < length_) && "A looping clip's key at its length is its key at 0: leave it out");
    auto& keys = track.keys;
    // Finds the first key not earlier than `time`, so inserting there keeps ascending order.
    // Replacement needs exactly equal floats: a key at 0.5001 beside one at 0.5 stays separate.
    auto at =
        std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == time)
        *at = {time, value, ease};
    else
        keys.insert(at, {time, value, ease});
    Fit(track, rotation);
}

void AnimationClip::Fit(Track& track, bool rotation) const {
    // The cached pose came from the old curve, so it is dropped before the early return, even when
    // the track has a single key.
    last_.valid = false;
    const size_t n = track.keys.size();
    track.open.clear();
    track.looped.clear();
    if (n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i) track.open.push_back(FitSegment(track, i, false, rotation));
    for (size_t i = 0; i < n; ++i) track.looped.push_back(FitSegment(track, i, true, rotation));
}

AnimationClip::Segment AnimationClip::FitSegment(const Track& track, size_t i, bool loop,
                                                 bool rotation) const {
    // Keys i -> j with times t1 < t2 on one unwrapped axis, and their
    // neighbours' times t0, t3 for the tangents. Segment n - 1 wraps round.
    const auto& k = track.keys;
    const size_t n = k.size();
    const size_t j = (i + 1) % n;
    const size_t prev = (i + n - 1) % n;
    const size_t next = (j + 1) % n;
    // Example with length 1 and keys at 0, 0.4 and 0.8: looped segment 2 gets t0 0.4, t1 0.8, t2
    // 1.0 and t3 1.4, so the times rise without a jump.
    const float jOffset = j > i ? 0 : length_;  // past the seam, times run on by one length
    const float t0 = k[prev].time - (prev < i ? 0 : length_);
    const float t1 = k[i].time;
    const float t2 = k[j].time + jOffset;
    const float t3 = k[next].time + jOffset + (next > j ? 0 : length_);
    const bool hasPrev = loop || i > 0;
    const bool hasNext = loop || j + 1 < n;

    glm::vec4 p1 = k[i].value;
    glm::vec4 p2 = k[j].value;
    glm::vec4 p0 = k[prev].value;
    glm::vec4 p3 = k[next].value;
    if (rotation) {
        // Signs are matched outward from p1; a flipped neighbour would make the differences below
        // describe a long detour.
        p2 = Near(p2, p1);
        p0 = Near(p0, p1);
        p3 = Near(p3, p2);
    }
    // Finite-difference tangents, scaled to the segment; a held key or an open end stops the motion.
    const float h = t2 - t1;
    glm::vec4 m1(0), m2(0);
    // Smooth values 0, 2, 3 at times 0, 1, 1.5 give the segment from 1 to 1.5 the start tangent (3
    // - 0) * 0.5 / 1.5 = 1.
    if (hasPrev && k[i].ease == KeyEase::Smooth) m1 = (p2 - p0) * (h / (t2 - t0));
    if (hasNext && k[j].ease == KeyEase::Smooth) m2 = (p3 - p1) * (h / (t3 - t1));

    // Cubic Hermite in power form.
    Segment s;
    s.start = t1;
    s.inverseLength = 1 / h;
    s.d = p1;
    s.c = m1;
    s.b = 3.0f * (p2 - p1) - 2.0f * m1 - m2;
    s.a = 2.0f * (p1 - p2) + m1 + m2;
    return s;
}

glm::vec4 AnimationClip::Evaluate(const Track& track, float t, bool loop, bool rotation) const {
    const auto& k = track.keys;
    const size_t n = k.size();
    if (n == 1) return k[0].value;

    // Segment search: few keys, so a forward scan.
    size_t i = 0;
    // With keys at 0.2 and 0.8 in a looping clip of length 1, time 0.1 lies in the wrap segment,
    // becomes 1.1, and gives u = 0.3 / 0.4 = 0.75.
    if (loop && (t < k[0].time || t >= k[n - 1].time)) {
        i = n - 1;
        if (t < k[0].time) t += length_;
    } else {
        if (!loop && t <= k[0].time) return k[0].value;
        if (!loop && t >= k[n - 1].time) return k[n - 1].value;
        while (i + 2 < n && k[i + 1].time <= t) ++i;
    }
    const Segment& s = loop ? track.looped[i] : track.open[i];
    const float u = std::clamp((t - s.start) * s.inverseLength, 0.0f, 1.0f);
    glm::vec4 v = ((s.a * u + s.b) * u + s.c) * u + s.d;
    // A cubic over the components leaves unit length, so a rotation is scaled back to it.
    return rotation ? v * (1 / std::sqrt(glm::dot(v, v))) : v;
}

void AnimationClip::Sample(float time, bool loop, HumanoidPose& out) const {
    if (last_.valid && last_.time == time && last_.loop == loop) {
        out = last_.pose;
        return;
    }
    last_.valid = true;
    last_.time = time;
    last_.loop = loop;

    // Time: wrapped into [0, length) when looping, else clamped to the clip.
    if (loop) {
        time = std::fmod(time, length_);
        if (time < 0) time += length_;
    } else {
        time = std::clamp(time, 0.0f, length_);
    }
    // Catches NaN, and infinity when looping, since fmod turns that into NaN. A one-shot given
    // infinity was already clamped to an end.
    if (!std::isfinite(time)) time = 0;

    for (size_t b = 0; b < kHumanoidBoneCount; ++b)
        out.rotation[b] =
            bones_[b].keys.empty() ? glm::quat(1, 0, 0, 0) : ToQuat(Evaluate(bones_[b], time, loop, true));
    out.hipsOffset = hips_.keys.empty() ? glm::vec3(0) : glm::vec3(Evaluate(hips_, time, loop, false));
    last_.pose = out;
}

void AnimationClip::AddEvent(float time, std::string name) {
    assert(time >= 0 && time <= length_ && "Event time outside the clip: keep it within 0..length");
    // The assert vanishes when NDEBUG is defined; the clamp still keeps the event within reach of
    // the play head.
    time = std::clamp(time, 0.0f, length_);
    auto at = std::upper_bound(events_.begin(), events_.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, {time, std::move(name)});
}

size_t AnimationClip::RemoveEvents(std::string_view name) {
    return std::erase_if(events_, [name](const AnimationEvent& e) { return e.name == name; });
}

}  // namespace sp
