// Component types that only the scene data tests register, and files held in
// memory for loads that include others.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Script.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/ContentCheck.h"
#include "engine/data/FieldReader.h"
#include "engine/data/SceneData.h"

namespace sp::testing {

// A script with a required number and an optional target; remembers what it saw in OnCreate.
class Spinner : public Script {
public:
    float speed = 0;  // degrees per second
    Ref<SceneObject> target;
    float speedAtCreate = -1;
    static inline int createdCount = 0;
    void OnCreate() override {
        ++createdCount;
        speedAtCreate = speed;
    }
};

// Every kind of optional field.
class Display : public Script {
public:
    int ballType = 0;
    int count = 0;
    bool glow = false;
    std::string label;
    glm::vec3 offset{0};
    glm::vec2 size{0};
    glm::vec4 color{0};
    std::vector<float> weights;
    std::vector<int> costs;
    std::vector<std::string> names;
    Ref<Spinner> spinner;
};

// Template references and an array of object references.
class Spawner : public Script {
public:
    const Template* prefab = nullptr;
    const Template* fallback = nullptr;
    std::vector<const Template*> prefabs;
    std::vector<Ref<SceneObject>> points;
};

// Counts attachments: the load-time check uses detached instances, so this stays 0 until Instantiate.
class Marker : public Component {
public:
    static inline int attached = 0;

protected:
    void OnAttached() override { ++attached; }
};

// Reads one field and lets the rest through.
class Loose : public Component {
public:
    float known = 0;
};

// Notes how its reader was run each time.
class Probe : public Component {
public:
    static inline std::vector<std::string> runs;  // "check" or "build", plus whether it had an object
};

// Content rules: numbers with limits, a rule between two fields, and a rule on the templates it names.
class Pool : public Component {
public:
    int size = 4;                        // 1..64
    int reserved = 0;                    // 0..size
    float delay = 1;                     // seconds, above 0
    glm::vec3 extent{1};                 // each 0.001..1000
    std::vector<const Template*> items;  // each with a Marker on its root
};

inline void RegisterTestTypes(ComponentRegistry& registry) {
    registry.Register<Spinner>("Spinner", [](Spinner& s, FieldReader& r) {
        s.speed = r.Float("speed");
        r.OptionalObjectRef("target", s.target);
    });
    registry.Register<Display>("Display", [](Display& d, FieldReader& r) {
        d.ballType = r.Choice("ballType", {"Basketball", "Football", "Baseball", "Golf"}, 0);
        d.count = r.Int("count", 1);
        d.glow = r.Bool("glow", false);
        d.label = r.String("label", "");
        d.offset = r.Vec3("offset", glm::vec3(0));
        d.size = r.Vec2("size", glm::vec2(1));
        d.color = r.Color("color", glm::vec4(1));
        d.weights = r.FloatArray("weights", {});
        d.costs = r.IntArray("costs", {});
        d.names = r.StringArray("names", {});
        r.OptionalObjectRef("spinner", d.spinner);
    });
    registry.Register<Spawner>("Spawner", [](Spawner& s, FieldReader& r) {
        s.prefab = r.TemplateRef("prefab");
        s.fallback = r.OptionalTemplateRef("fallback");
        s.prefabs = r.OptionalTemplateRefArray("prefabs");
        r.OptionalObjectRefArray("points", s.points);
    });
    registry.Register<Marker>("Marker");
    registry.Register<Probe>("Probe", [](Probe& p, FieldReader& r) {
        Probe::runs.push_back(std::string(r.checking() ? "check" : "build") +
                              (p.gameObject() ? "+object" : ""));
        if (r.Has("note")) r.String("note");
    });
    registry.Register<Pool>("Pool", [](Pool& p, FieldReader& r) {
        p.size = r.Int("size", p.size, Range::From(1, 64));
        p.reserved = r.Int("reserved", p.reserved, Range::From(0, 64));
        r.Require(p.reserved <= p.size, "reserved", "at most size (" + std::to_string(p.size) + ")");
        p.delay = r.Float("delay", p.delay, Range::Above(0, 60));
        p.extent = r.Vec3("extent", p.extent, Range::From(0.001, 1000));
        p.items = r.OptionalTemplateRefArray("items");
    });
    registry.AddRule<Pool>([](const Pool& p, ContentCheck& check) {
        for (size_t i = 0; i < p.items.size(); ++i) {
            ContentCheck::Tree item = check.TreeOf(*p.items[i]);
            if (!item.OnRoot<Marker>())
                check.Fail("items", i, "expected a template with a Marker on its root");
            // Nodes tagged "Guarded" need a Loose on themselves or a parent.
            for (int node : item.NodesTagged("Guarded"))
                if (!item.OnNodeOrAbove<Loose>(node))
                    check.Fail("items", i,
                               "expected \"" + std::string(item.NodeName(node)) + "\" under a Loose");
        }
    });
    registry.Register<Loose>("Loose", [](Loose& l, FieldReader& r) { l.known = r.Float("known", 0); },
                             {.allowUnknownFields = true});
}

// Files by path, for loads whose includes should not touch the disk.
struct MemoryFiles {
    std::map<std::string, std::string> files;
    LoadOptions Options() const {
        LoadOptions options;
        options.readFile = [this](const std::string& path, std::string& text) {
            auto it = files.find(path);
            if (it == files.end()) return false;
            text = it->second;
            return true;
        };
        return options;
    }
};

}  // namespace sp::testing
