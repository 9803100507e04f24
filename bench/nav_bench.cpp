// Navigation figures: one crowd update of 200 agents over 50 areas, each walking
// between random points of its own area, and the cost of building an area's tile.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"

namespace sp {
namespace {

constexpr float kAreaLength = 30.0f;  // units along +Z per area
constexpr float kFrame = 1 / 60.0f;   // seconds per update

// Areas 40 units across and kAreaLength along +Z, area 0 centred on the origin.
NavSettings Layout() {
    NavSettings s;
    s.mesh.originX = -20;
    s.mesh.tileSizeX = 40;
    s.mesh.originZ = -kAreaLength / 2;
    s.mesh.tileSizeZ = kAreaLength;
    return s;
}

float AreaZ(int area) {
    return kAreaLength * static_cast<float>(area);
}

// A court-sized floor with a few things standing on it, like a sport area.
NavBox Floor(int area, float width) {
    return {{-width / 2, -0.5f, AreaZ(area) - 15}, {width / 2, 0, AreaZ(area) + 15}};
}
std::vector<NavBox> Obstacles(int area) {
    float z = AreaZ(area);
    return {
        {{-6, 0, z - 9}, {-3, 1, z - 7}}, {{2, 0, z - 1}, {4, 2, z + 1}}, {{-1, 0, z + 8}, {1, 3, z + 10}}};
}

struct Park {
    Engine engine;
    NavigationSystem& nav = engine.AddSystem<NavigationSystem>(engine, Layout());
    std::vector<NavAgent*> agents;
    std::vector<int> homes;

    Park(int areas, int agentsPerArea, NavAvoidance avoidance) {
        for (int area = 0; area < areas; ++area) {
            NavBox floor = Floor(area, 20);
            std::vector<NavBox> obstacles = Obstacles(area);
            nav.AddTile(area, {&floor, 1}, obstacles);
            for (int i = 0; i < agentsPerArea; ++i) {
                SceneObject* o = engine.scene().CreateObject("worker", nullptr, false);
                o->transform.SetPosition(RandomPoint(area));
                NavAgent* agent = o->AddComponent<NavAgent>();
                agent->avoidance = avoidance;
                o->SetActive(true);
                agents.push_back(agent);
                homes.push_back(area);
            }
        }
    }

    glm::vec3 RandomPoint(int area) {
        Random& r = engine.random();
        return {r.Range(-9.0f, 9.0f), 0, AreaZ(area) + r.Range(-14.0f, 14.0f)};
    }

    // What the workers' scripts do: a new errand for every agent that arrived.
    void GiveErrands() {
        for (size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->hasPath()) agents[i]->SetDestination(RandomPoint(homes[i]));
    }
};

void BM_CrowdUpdate(benchmark::State& state) {
    const int areas = 50;
    const int agentCount = static_cast<int>(state.range(0));
    const auto avoidance = static_cast<NavAvoidance>(state.range(1));
    auto park = std::make_unique<Park>(areas, agentCount / areas, avoidance);
    // Let paths settle and agents spread out before measuring.
    for (int frame = 0; frame < 300; ++frame) {
        park->GiveErrands();
        park->nav.AfterUpdate(kFrame);
    }
    for (auto _ : state) {
        park->GiveErrands();
        park->nav.AfterUpdate(kFrame);
    }
    state.counters["agents"] = static_cast<double>(park->nav.AgentCount());
}
BENCHMARK(BM_CrowdUpdate)
    ->ArgNames({"agents", "avoidance"})
    ->Args({200, static_cast<int>(NavAvoidance::None)})
    ->Args({200, static_cast<int>(NavAvoidance::Low)})
    ->Args({200, static_cast<int>(NavAvoidance::Medium)})
    ->Args({200, static_cast<int>(NavAvoidance::High)})
    ->Unit(benchmark::kMicrosecond);

// One area's tile on its own: floor width 10 (a narrow court) or 40 (the whole tile).
void BM_BuildTile(benchmark::State& state) {
    Engine engine;
    NavigationSystem& nav = engine.AddSystem<NavigationSystem>(engine, Layout());
    NavBox floor = Floor(0, static_cast<float>(state.range(0)));
    std::vector<NavBox> obstacles = Obstacles(0);
    for (auto _ : state) benchmark::DoNotOptimize(nav.AddTile(0, {&floor, 1}, obstacles));
    state.counters["polygons"] = nav.mesh().PolygonCount(0);
}
BENCHMARK(BM_BuildTile)->ArgName("width")->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// A new area beside an existing one: its tile plus the neighbour rebuilt to join it.
void BM_AddAreaBesideAnother(benchmark::State& state) {
    Engine engine;
    NavigationSystem& nav = engine.AddSystem<NavigationSystem>(engine, Layout());
    NavBox first = Floor(0, 20), second = Floor(1, 20);
    nav.AddTile(0, {&first, 1}, Obstacles(0));
    std::vector<NavBox> obstacles = Obstacles(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(nav.AddTile(1, {&second, 1}, obstacles));
        state.PauseTiming();
        nav.RemoveTile(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddAreaBesideAnother)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sp

BENCHMARK_MAIN();
