// Particles: bursts and rates, ageing and death, Stop, the capacity, gravity,
// repeatable runs from one seed, and playing on going live within the frame loop.
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDataSystem.h"

namespace sp {
namespace {

// The members initialise in the order they are declared, and each one needs those before it: the
// scene comes from the engine, the emitter from the scene, the system from the emitter. Most tests
// run no engine frames and move time on only through Simulate.
class ParticleSystemTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* emitter = scene.CreateObject("confetti");
    ParticleSystem* ps = emitter->AddComponent<ParticleSystem>();

    // With the rate at 0 the burst is the only source, so counts are exact. Emission ends at 0.5 s
    // while particles live for 1 s, which leaves a stretch where nothing is emitted but particles
    // remain. Call it before Play, which emits the burst at once.
    void OneShotBurst(int count) {
        ps->settings.playOnAwake = false;
        ps->settings.looping = false;
        ps->settings.rate = 0;
        ps->settings.burstCount = count;
        ps->settings.duration = 0.5f;
        ps->settings.lifetime = 1;
    }
};

TEST_F(ParticleSystemTest, BurstParticlesAgeAndDieAtTheirLifetime) {
    OneShotBurst(20);
    // Must come before Play, as the burst takes the emitter's position when it is emitted.
    emitter->transform.SetPosition({3, 1, 2});
    ps->Play();
    ASSERT_EQ(ps->aliveCount(), 20);
    EXPECT_TRUE(ps->isPlaying());
    for (const Particle& p : ps->particles()) {
        EXPECT_EQ(p.position, glm::vec3(3, 1, 2)) << "no shape radius: all from the emitter";
        EXPECT_NEAR(glm::length(p.velocity), ps->settings.startSpeed, 1e-4f);
        EXPECT_EQ(p.age, 0);
    }

    ps->Simulate(0.4f);
    EXPECT_EQ(ps->aliveCount(), 20);
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(p.age, 0.4f, 1e-6f);
        // Alpha falls in step with age: 1 - 0.4 / 1 = 0.6.
        EXPECT_NEAR(p.colour.w, 0.6f, 1e-5f) << "fading out over the lifetime";
    }
    // Now at 0.8 s: past the 0.5 s of emission but short of the lifetime.
    ps->Simulate(0.4f);
    EXPECT_EQ(ps->aliveCount(), 20);
    EXPECT_TRUE(ps->isPlaying()) << "particles still alive";
    // Brings the age to 1.05 s, just over the lifetime of 1.
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->aliveCount(), 0);
    EXPECT_FALSE(ps->isPlaying()) << "a finished one-shot with no particles left has stopped";
}

TEST_F(ParticleSystemTest, RateEmitsSteadilyAndStopEndsEmission) {
    ps->settings.playOnAwake = false;
    ps->settings.rate = 20;
    // Longer than the two seconds simulated, so no particle dies of age and the counts reflect
    // emission alone.
    ps->settings.lifetime = 10;
    ps->settings.looping = true;
    ps->Play();
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);  // one second
    // One particle of leeway, because a hundred additions of 0.01 may land just short of or past a
    // whole particle.
    EXPECT_NEAR(ps->aliveCount(), 20, 1);

    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    int alive = ps->aliveCount();
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);
    EXPECT_EQ(ps->aliveCount(), alive) << "no new particles; the old ones live on";
    // Passing true also removes the living particles, where the plain Stop above leaves them to
    // age.
    ps->Stop(true);
    EXPECT_EQ(ps->aliveCount(), 0);
}

// Play gives the first 5, and the cycle ends at 0.5 s and 1.0 s add 5 each, making 15. Looping is
// not set here, so the test relies on it being on by default.
TEST_F(ParticleSystemTest, LoopingRepeatsTheBurstEachCycle) {
    ps->settings.playOnAwake = false;
    ps->settings.rate = 0;
    ps->settings.burstCount = 5;
    ps->settings.duration = 0.5f;
    ps->settings.lifetime = 10;
    ps->Play();
    for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);  // two cycles end: two more bursts
    EXPECT_EQ(ps->aliveCount(), 15);
}

TEST_F(ParticleSystemTest, BufferNeverGrowsPastItsCapacity) {
    OneShotBurst(50);
    ps->settings.maxParticles = 8;
    ps->settings.looping = true;
    // Asks for 20 new particles per step of 0.02 s, on top of a burst of 50, against room for 8.
    // The run lasts 0.6 s, less than the lifetime, so no slot is freed by age.
    ps->settings.rate = 1000;
    ps->Play();
    // Taken after Play, so the check covers the stepping and not how the buffer is first set up.
    const Particle* storage = ps->particles().data();
    for (int i = 0; i < 30; ++i) {
        ps->Simulate(0.02f);
        EXPECT_LE(ps->aliveCount(), 8);
    }
    EXPECT_EQ(ps->aliveCount(), 8);
    EXPECT_EQ(ps->capacity(), 8);
    EXPECT_EQ(ps->particles().data(), storage) << "stepping never reallocates";
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDown) {
    OneShotBurst(10);
    ps->settings.gravity = 1;
    ps->settings.startSpeed = 0;
    ps->Play();
    for (int i = 0; i < 10; ++i) ps->Simulate(0.05f);
    for (const Particle& p : ps->particles()) {
        // The gravity setting scales 9.81: ten steps of 0.05 s give 0.5 s and a speed of about
        // -4.9.
        EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
        // The exact drop is 1.23; summing in steps gives 1.10 or 1.35, depending on whether
        // position or velocity moves first, so the bound holds for either order.
        EXPECT_LT(p.position.y, -1.0f);
    }
}

TEST_F(ParticleSystemTest, ShapeAndSpreadBoundWhereParticlesStartAndGo) {
    OneShotBurst(200);
    ps->settings.shapeRadius = 2;
    ps->settings.spreadAngle = 30;  // a cone around up
    ps->Play();
    // For a unit direction, y is the cosine of its angle from up, so staying within 30 degrees
    // means y of at least 0.866. Nothing is simulated, so positions are still the starting ones.
    float cosSpread = std::cos(glm::radians(30.0f));
    for (const Particle& p : ps->particles()) {
        EXPECT_LE(glm::length(p.position), 2 + 1e-4f);
        EXPECT_GE(glm::normalize(p.velocity).y, cosSpread - 1e-4f);
    }
}

TEST_F(ParticleSystemTest, OneSeedGivesTheSameRun) {
    auto run = [&](ParticleSystem& system) {
        system.settings = ParticleSettings{};
        system.settings.shapeRadius = 1;
        system.settings.speedSpread = 0.5f;
        // The seed goes in before Play, since Play can already emit and so draw random numbers.
        // Radius and speed spread are on so that those draws show in the positions.
        system.Seed(42);
        system.Play();
        for (int i = 0; i < 30; ++i) system.Simulate(0.02f);
        std::vector<glm::vec3> positions;
        for (const Particle& p : system.particles()) positions.push_back(p.position);
        return positions;
    };
    ParticleSystem* twin = scene.CreateObject("twin")->AddComponent<ParticleSystem>();
    std::vector<glm::vec3> first = run(*ps);
    EXPECT_FALSE(first.empty());
    // Compared exactly, without tolerance: the same seed, settings and steps must repeat the same
    // arithmetic. Both emitters stand at the origin.
    EXPECT_EQ(first, run(*twin));
}

TEST_F(ParticleSystemTest, PlaysOnAwakeWithSettingsWrittenAfterAddComponent) {
    engine.AddSystem<RenderDataSystem>(engine);
    ParticleSystem* puff = scene.CreateObject("puff")->AddComponent<ParticleSystem>();
    puff->settings.rate = 0;
    puff->settings.burstCount = 5;
    ParticleSystem* quiet = scene.CreateObject("quiet")->AddComponent<ParticleSystem>();
    quiet->settings.playOnAwake = false;
    quiet->settings.burstCount = 5;

    // The first frame starts the play, not AddComponent; otherwise the burst count written
    // afterwards would come too late and 5 particles would not appear.
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(puff->aliveCount(), 5);
    EXPECT_EQ(quiet->aliveCount(), 0);

    // Hidden: cleared; shown again: plays afresh.
    puff->gameObject()->SetActive(false);
    // No frame runs in between: deactivating clears the particles on the spot.
    EXPECT_EQ(puff->aliveCount(), 0);
    EXPECT_FALSE(puff->isPlaying());
    puff->gameObject()->SetActive(true);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(puff->aliveCount(), 5);
}

TEST(ParticleSettingsData, ReadsThePresentFieldsAndKeepsTheRest) {
    ParticleSettings s;
    // Covers three kinds of field: present and valid, present with the wrong type, and absent. The
    // colour has three numbers and ends up with alpha 1.
    ReadParticleSettings(nlohmann::json::parse(R"({"rate": 3, "burstCount": 12, "looping": false,
        "colour": [1, 0, 0], "gravity": "heavy", "spreadAngle": 45.5})"),
                         s);
    EXPECT_EQ(s.rate, 3);
    EXPECT_EQ(s.burstCount, 12);
    EXPECT_FALSE(s.looping);
    EXPECT_EQ(s.colour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(s.gravity, 0) << "a mistyped field keeps its value";
    EXPECT_EQ(s.spreadAngle, 45.5f);
    EXPECT_EQ(s.lifetime, ParticleSettings{}.lifetime);
}

}  // namespace
}  // namespace sp
