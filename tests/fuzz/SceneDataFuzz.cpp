// The scene data fuzz target: any bytes go through SceneData::LoadString, and
// whatever loads is instantiated, its references and templates used, and run
// for a few frames, so the promise "loaded means Instantiate cannot fail" is
// tested along with the loader's guards. The component types are the scene
// data tests' own (tests/engine/data/DataTestTypes.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "tests/engine/data/DataTestTypes.h"

namespace sp {
namespace {

const ComponentRegistry& Registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        testing::RegisterTestTypes(r);
        return r;
    }();
    return registry;
}

// The input is fuzz/main.json; it may include itself, the shared file, or nothing that exists.
constexpr std::string_view kShared = R"({
  "values": { "speed": 90, "name": "shared", "offset": [0, 1, 0] },
  "templates": { "Shared": { "tag": "Shared", "components": [ { "type": "Spinner", "speed": "$speed",
                                                                  "target": "@child" } ],
                             "children": [ { "name": "child", "position": "$offset" } ] } }
})";

// Uses what the loaded objects hold: spinners turn their targets, displays
// reach their spinners, and spawners instantiate their templates at their
// points (a template may spawn itself, so at most `budget` of them).
void Exercise(Scene& scene, int budget) {
    size_t seen = 0;  // objects already looked at: new ones come last
    while (budget > 0) {
        std::vector<testing::Spawner*> spawners;
        size_t index = 0;
        scene.ForEachObject([&](SceneObject& o) {
            if (index++ < seen) return;
            if (auto* s = o.GetComponent<testing::Spinner>(); s && s->target)
                s->target->transform.Rotate({0, s->speed * 0.02f, 0});
            if (auto* d = o.GetComponent<testing::Display>(); d && d->spinner)
                d->spinner->speed += static_cast<float>(d->count);
            o.GetComponents(spawners);
        });
        seen = index;
        if (spawners.empty()) return;
        for (testing::Spawner* s : spawners) {
            std::vector<const Template*> all = s->prefabs;
            all.push_back(s->prefab);
            all.push_back(s->fallback);
            Transform* parent = s->points.empty() || !s->points[0] ? nullptr : &s->points[0]->transform;
            for (const Template* t : all)
                if (t && budget-- > 0) scene.Instantiate(*t, parent);
        }
    }
}

}  // namespace
}  // namespace sp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace sp;
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    LoadOptions options;
    options.readFile = [text](const std::string& path, std::string& out) {
        if (path == "fuzz/main.json")
            out = text;
        else if (path == "fuzz/shared.json")
            out = kShared;
        else
            return false;
        return true;
    };
    LoadResult result = SceneData::LoadString(text, "fuzz/main.json", Registry(), options);
    if (result.ok != result.error.empty() || result.ok != (result.data != nullptr)) __builtin_trap();
    if (!result.ok) return 0;

    // Build everything twice, use it, run a few frames, then unload.
    Engine engine;
    for (const std::string& name : result.data->TemplateNames()) {
        const Template& t = result.data->Get(name);
        SceneObject* first = engine.scene().Instantiate(t);
        engine.scene().Instantiate(t, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), &first->transform);
    }
    Exercise(engine.scene(), 64);
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    engine.scene().Unload();
    engine.Frame(0.02f);
    return 0;
}
