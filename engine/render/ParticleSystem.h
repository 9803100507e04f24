// A particle emitter simulated on the CPU into a fixed-capacity buffer that the
// front end draws as camera-facing billboards. Particles live in world space:
// once emitted they no longer follow the emitter. Stepping allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Random.h"
#include "engine/render/RenderComponent.h"

namespace sp {

struct Particle {
    glm::vec3 position{0};  // world units
    glm::vec3 velocity{0};  // world units per second
    glm::vec4 colour{1};    // RGBA 0..1, after the fade
    float size = 1;         // world units across, after the size change
    float age = 0;          // seconds since emission, < lifetime
    float lifetime = 1;     // seconds
};

// What scene data sets on an emitter.
struct ParticleSettings {
    float duration = 1;            // seconds per emission cycle, > 0
    bool looping = true;           // starts a new cycle (and burst) when one ends
    bool playOnAwake = true;       // plays on the first step after going live
    float rate = 10;               // particles per second over the cycle, >= 0
    int burstCount = 0;            // particles at the start of each cycle, >= 0
    float lifetime = 1;            // seconds, > 0
    float startSpeed = 5;          // world units per second
    float speedSpread = 0;         // each particle's speed varies by up to this fraction, 0..1
    float startSize = 0.2f;        // world units, >= 0
    float endSizeScale = 1;        // size at death as a multiple of startSize, >= 0
    glm::vec4 colour{1, 1, 1, 1};  // RGBA 0..1 at birth
    bool fadeOut = true;           // alpha falls to 0 over the lifetime
    float gravity = 0;             // multiple of 9.81 units/s² pulling down (negative lifts)
    float shapeRadius = 0;         // world units: emitted anywhere inside this sphere
    float spreadAngle = 180;       // degrees from the emitter's up: 180 everywhere, 90 a dome, less a cone
    int maxParticles = 256;        // buffer capacity, 1..65536; emission stops while it is full
};

// Reads the fields present in `data` (same names as the struct; colour as
// [r, g, b, a]); missing or mistyped fields keep their values.
void ReadParticleSettings(const nlohmann::json& data, ParticleSettings& settings);

class ParticleSystem : public RenderComponent {
public:
    ParticleSettings settings;

    // Starts a new cycle (with its burst) from now; live particles carry on.
    void Play();
    // Ends emission; live particles finish their lives unless cleared too.
    void Stop(bool clear = false);
    void Clear() { count_ = 0; }
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }

    // One step: ages, moves and retires the live particles, then emits.
    void Simulate(float dt);

    std::span<const Particle> particles() const { return {buffer_.data(), count_}; }
    int aliveCount() const { return static_cast<int>(count_); }
    int capacity() const { return static_cast<int>(buffer_.size()); }

    // Seeded from the engine's Random when attached; reseed for a repeatable effect.
    void Seed(uint32_t seed) { random_.Seed(seed); }

protected:
    void BecameLive() override;
    void BecameDormant() override;

private:
    void OnAttached() override;
    void EnsureCapacity();
    // `count` particles spread along the emitter's path this step, from `from` to its position now.
    void Emit(int count, glm::vec3 from);
    // A unit vector within `spreadDegrees` of the emitter's up.
    glm::vec3 RandomDirection(float spreadDegrees);

    Random random_;
    std::vector<Particle> buffer_;  // live ones first, [0, count_)
    size_t count_ = 0;
    float cycleTime_ = 0;        // seconds into the current cycle
    float emitCarry_ = 0;        // fraction of a particle owed by the rate
    glm::vec3 lastPosition_{0};  // emitter position at the end of the last step
    bool playing_ = false;
    bool emitting_ = false;
    bool autoPlayPending_ = false;
};

}  // namespace sp
