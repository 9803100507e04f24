#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace sp {
namespace {

constexpr float kGravity = 9.81f;      // units per second squared
constexpr int kMaxCapacity = 65536;    // particles per emitter
constexpr float kMinDuration = 0.01f;  // seconds; keeps a looping cycle from spinning

template <class T>
void ReadField(const nlohmann::json& data, const char* key, T& field) {
    auto it = data.find(key);
    if (it == data.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) field = it->get<bool>();
    } else {
        if (it->is_number()) field = it->get<T>();
    }
}

}  // namespace

void ReadParticleSettings(const nlohmann::json& data, ParticleSettings& s) {
    if (!data.is_object()) return;
    ReadField(data, "duration", s.duration);
    ReadField(data, "looping", s.looping);
    ReadField(data, "playOnAwake", s.playOnAwake);
    ReadField(data, "rate", s.rate);
    ReadField(data, "burstCount", s.burstCount);
    ReadField(data, "lifetime", s.lifetime);
    ReadField(data, "startSpeed", s.startSpeed);
    ReadField(data, "speedSpread", s.speedSpread);
    ReadField(data, "startSize", s.startSize);
    ReadField(data, "endSizeScale", s.endSizeScale);
    ReadField(data, "fadeOut", s.fadeOut);
    ReadField(data, "gravity", s.gravity);
    ReadField(data, "shapeRadius", s.shapeRadius);
    ReadField(data, "spreadAngle", s.spreadAngle);
    ReadField(data, "maxParticles", s.maxParticles);
    if (auto it = data.find("colour"); it != data.end() && it->is_array() && it->size() >= 3) {
        for (int i = 0; i < 4 && i < static_cast<int>(it->size()); ++i)
            if ((*it)[static_cast<size_t>(i)].is_number())
                s.colour[i] = (*it)[static_cast<size_t>(i)].get<float>();
    }
}

void ParticleSystem::OnAttached() {
    // One draw from the game's sequence, then a sequence of its own, so effects
    // never shift the random numbers gameplay sees from frame to frame.
    random_.Seed(static_cast<uint32_t>(engine().random().Range(0, INT_MAX)));
}

void ParticleSystem::BecameLive() {
    RenderComponent::BecameLive();
    // Deferred to the first step, so settings written after AddComponent still apply.
    autoPlayPending_ = true;
}

void ParticleSystem::BecameDormant() {
    RenderComponent::BecameDormant();
    Stop(true);
    autoPlayPending_ = false;
}

void ParticleSystem::EnsureCapacity() {
    size_t wanted = static_cast<size_t>(std::clamp(settings.maxParticles, 1, kMaxCapacity));
    if (buffer_.size() == wanted) return;
    buffer_.resize(wanted);
    count_ = std::min(count_, wanted);
}

void ParticleSystem::Play() {
    EnsureCapacity();
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    lastPosition_ = transform().Position();
    autoPlayPending_ = false;
    Emit(settings.burstCount, lastPosition_);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Simulate(float dt) {
    if (autoPlayPending_) {
        autoPlayPending_ = false;
        if (settings.playOnAwake) Play();
    }
    if (dt <= 0) return;

    // Live particles: age, retire, fall, move, then fade and grow by age.
    const float sizeGrowth = settings.endSizeScale - 1;  // over a whole lifetime
    for (size_t i = 0; i < count_;) {
        Particle& p = buffer_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = buffer_[--count_];  // the last live one takes the slot: order is not kept
            continue;
        }
        p.velocity.y -= settings.gravity * kGravity * dt;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        p.size = settings.startSize * (1 + sizeGrowth * t);
        p.colour = settings.colour;
        if (settings.fadeOut) p.colour.w *= 1 - t;
        ++i;
    }

    // Emission: the rate over the cycle, a burst at each new cycle.
    glm::vec3 now = transform().Position();
    if (emitting_) {
        float duration = std::max(settings.duration, kMinDuration);
        // A one-shot emits only until its cycle ends; a loop's next cycle emits on at once.
        float emitTime = settings.looping ? dt : std::min(dt, std::max(duration - cycleTime_, 0.0f));
        cycleTime_ += dt;
        emitCarry_ += std::max(settings.rate, 0.0f) * emitTime;
        int due = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(due);
        Emit(due, lastPosition_);
        if (cycleTime_ >= duration) {
            if (settings.looping) {
                cycleTime_ = std::fmod(cycleTime_, duration);
                Emit(settings.burstCount, now);
            } else {
                emitting_ = false;
            }
        }
    }
    // A finished one-shot stops playing once its last particle is gone.
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
    lastPosition_ = now;
}

glm::vec3 ParticleSystem::RandomDirection(float spreadDegrees) {
    // Uniform over the spherical cap within the spread of the emitter's up.
    float spread = glm::radians(std::clamp(spreadDegrees, 0.0f, 180.0f));
    float cosTheta = random_.Range(std::cos(spread), 1.0f);
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    float phi = random_.Range(0.0f, glm::two_pi<float>());
    glm::vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    return transform().Rotation() * local;
}

void ParticleSystem::Emit(int count, glm::vec3 from) {
    if (count <= 0) return;
    EnsureCapacity();
    glm::vec3 to = transform().Position();
    for (int n = 0; n < count && count_ < buffer_.size(); ++n) {
        Particle& p = buffer_[count_++];
        glm::vec3 direction = RandomDirection(settings.spreadAngle);
        // Uniform in the sphere's volume: the cube root spreads them outward.
        glm::vec3 offset = RandomDirection(180) * settings.shapeRadius * std::cbrt(random_.Value());
        float along = static_cast<float>(n + 1) / static_cast<float>(count);
        float speed = settings.startSpeed * (1 + settings.speedSpread * random_.Range(-1.0f, 1.0f));
        p.position = from + (to - from) * along + offset;
        p.velocity = direction * speed;
        p.colour = settings.colour;
        p.size = settings.startSize;
        p.age = 0;
        p.lifetime = std::max(settings.lifetime, 1e-3f);
    }
}

}  // namespace sp
