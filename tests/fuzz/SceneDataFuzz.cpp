// The scene data fuzz target: any bytes go through SceneData::LoadString, and
// whatever loads is instantiated and run for a few frames, so the promise "loaded
// means Instantiate cannot fail" is tested along with the loader's guards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/FieldReader.h"
#include "engine/data/SceneData.h"

namespace sp {
namespace {

// Instantiations that scripts may start per input, so a self-spawning template stays small.
int spawnBudget = 0;

class FuzzSpinner : public Script {
public:
    float speed = 0;  // degrees per second
    Ref<SceneObject> target;
    void Update() override {
        if (target) target->transform.Rotate({0, speed * deltaTime(), 0});
    }
};

class FuzzDisplay : public Script {
public:
    int kind = 0;
    int count = 0;
    bool glow = false;
    std::string label;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    glm::vec4 color{0};
    std::vector<float> weights;
    std::vector<int> costs;
    std::vector<std::string> names;
    Ref<FuzzSpinner> spinner;
    void LateUpdate() override {
        if (spinner) spinner->speed += 1;
    }
};

class FuzzSpawner : public Script {
public:
    const Template* prefab = nullptr;
    std::vector<const Template*> extras;
    std::vector<Ref<SceneObject>> points;
    int count = 0;
    void Start() override {
        for (int i = 0; i < count && prefab && spawnBudget > 0; ++i, --spawnBudget) {
            Transform* parent = points.empty() || !points[0] ? &transform() : &points[0]->transform;
            scene().Instantiate(*prefab, parent);
        }
    }
};

class FuzzTag : public Component {};

const ComponentRegistry& Registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        r.Register<FuzzSpinner>("Spinner", [](FuzzSpinner& s, FieldReader& f) {
            s.speed = f.Float("speed");
            f.OptionalObjectRef("target", s.target);
        });
        r.Register<FuzzDisplay>("Display", [](FuzzDisplay& d, FieldReader& f) {
            d.kind = f.Choice("kind", {"Basketball", "Football", "Baseball", "Golf"}, 0);
            d.count = f.Int("count", 0);
            d.glow = f.Bool("glow", false);
            d.label = f.String("label", "");
            d.size = f.Vec2("size", glm::vec2(1));
            d.offset = f.Vec3("offset", glm::vec3(0));
            d.color = f.Color("color", glm::vec4(1));
            d.weights = f.FloatArray("weights", {});
            d.costs = f.IntArray("costs", {});
            d.names = f.StringArray("names", {});
            f.OptionalObjectRef("spinner", d.spinner);
        });
        r.Register<FuzzSpawner>("Spawner", [](FuzzSpawner& s, FieldReader& f) {
            s.prefab = f.TemplateRef("prefab");
            s.extras = f.OptionalTemplateRefArray("extras");
            f.OptionalObjectRefArray("points", s.points);
            s.count = f.Int("count", 1);
        });
        r.Register<FuzzTag>("Tag");
        r.Register<FuzzTag>("Loose", {}, {.allowUnknownFields = true});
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

    // Build everything twice, run a few frames, then unload.
    Engine engine;
    spawnBudget = 64;
    for (const std::string& name : result.data->TemplateNames()) {
        const Template& t = result.data->Get(name);
        SceneObject* first = engine.scene().Instantiate(t);
        engine.scene().Instantiate(t, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), &first->transform);
    }
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    engine.scene().Unload();
    engine.Frame(0.02f);
    return 0;
}
