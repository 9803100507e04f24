// Helpers shared by the navigation tests: an engine with a NavigationSystem,
// floors 10 units wide along each area, agents on fresh objects and frame loops.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"

namespace sp::testing {

constexpr float kFrame = Time::kFixedStep;  // seconds per test frame
constexpr float kAreaLength = 30.0f;        // units along +Z per area

// Areas 40 units across and kAreaLength along +Z, area 0 centred on the origin.
inline NavSettings TestNav() {
    NavSettings s;
    s.mesh.originX = -20;
    s.mesh.tileSizeX = 40;
    s.mesh.originZ = -kAreaLength / 2;
    s.mesh.tileSizeZ = kAreaLength;
    return s;
}

// Area k's floor: x in [-5, 5], z in [30k - 15, 30k + 15], top at y = 0.
inline NavBox AreaFloor(int area) {
    float z = kAreaLength * static_cast<float>(area);
    return {{-5, -0.5f, z - 15}, {5, 0, z + 15}};
}

inline float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

class NavFixture : public ::testing::Test {
protected:
    Engine engine;
    NavigationSystem& nav = engine.AddSystem<NavigationSystem>(engine, TestNav());

    void AddArea(int area, std::initializer_list<NavBox> obstacles = {}) {
        NavBox floor = AreaFloor(area);
        ASSERT_TRUE(nav.AddTile(area, {&floor, 1}, {obstacles.begin(), obstacles.size()}));
    }

    // An agent on a new object at `at`, configured before it goes live.
    NavAgent* MakeAgent(glm::vec3 at, const std::function<void(NavAgent&)>& configure = {}) {
        SceneObject* o = engine.scene().CreateObject("agent", nullptr, false);
        o->transform.SetPosition(at);
        NavAgent* agent = o->AddComponent<NavAgent>();
        if (configure) configure(*agent);
        o->SetActive(true);
        return agent;
    }

    // Frames until `done` holds or `seconds` of game time pass; true if it held.
    bool RunUntil(const std::function<bool()>& done, float seconds,
                  const std::function<void()>& eachFrame = {}) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            engine.Frame(kFrame);
            if (eachFrame) eachFrame();
        }
        return done();
    }
    void Run(float seconds) {
        RunUntil([] { return false; }, seconds);
    }
};

}  // namespace sp::testing
