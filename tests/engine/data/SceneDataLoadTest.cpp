// Scene data that loads: the trees it builds (names, tags, layers, poses, order,
// active flags), component fields, references, template references, tuning
// values, includes, and the independence of two instances.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/epsilon.hpp>
#include <nlohmann/json.hpp>

#include "DataTestTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace sp::testing {
namespace {

// Each test gets its own engine, scene and registry. The usual path is Load, then
// scene.Instantiate on a template from the data, then checks on the objects and components that
// come out.
class SceneDataLoadTest : public ::testing::Test {
protected:
    SceneDataLoadTest() {
        RegisterTestTypes(registry);
        // These counts are static and outlive a test, so they are cleared for each one.
        // Probe::runs is not cleared here; the test that uses it does so itself, before its load
        // adds the first entry.
        Spinner::createdCount = 0;
        Marker::attached = 0;
    }

    // Loads or fails the test with the loader's message.
    std::unique_ptr<SceneData> Load(std::string_view text, const MemoryFiles& files = {}) {
        // The name given to the text also sets the folder for its includes: "balls.json" is looked
        // up as "content/balls.json", so files must use that full path as the key. The options
        // point back at files, which lives until Load returns, even when it is the default
        // argument.
        LoadResult result = SceneData::LoadString(text, "content/main.json", registry, files.Options());
        // These checks don't stop the test, so the result may be null after a failed load, and
        // callers begin with ASSERT_TRUE(data).
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.error.empty());
        return std::move(result.data);
    }

    // Looks up a path such as "hoop/rim" starting below parent, whose own name is not part of it.
    // Gives null when nothing is found; parent itself must not be null. Among siblings of the same
    // name the first one is returned, which the test with two "hoop" children relies on.
    static SceneObject* Child(SceneObject* parent, std::string_view path) {
        Transform* t = parent->transform.Find(path);
        return t ? t->gameObject() : nullptr;
    }

    Engine engine;
    // Refers into engine, so engine has to be declared first: members are initialised in the order
    // of their declaration.
    Scene& scene = engine.scene();
    ComponentRegistry registry;
};

bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
// Used for colours. The margin of 0.0001 is far below one step of an 8-bit channel, 1/255 or about
// 0.004, so 127 and 128 are not taken for the same colour.
bool Near(glm::vec4 a, glm::vec4 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
// A quaternion and its negative are the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so this limit accepts
// a difference of about half a degree.
bool SameRotation(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

TEST_F(SceneDataLoadTest, BuildsTheTreeWithNamesTagsLayersPosesAndChildOrder) {
    auto data = Load(R"({
      "templates": {
        "Court": {
          "name": "BasketballCourt", "tag": "Area", "layer": "Ground",
          "position": [0, 0, 30], "rotation": [0, 90, 0], "scale": [2, 1, 2],
          "children": [
            { "name": "hoop", "position": [0, 3, 4], "layer": "Targets",
              "children": [ { "name": "rim", "tag": "Rim", "position": [0, 0.5, 0] } ] },
            { "name": "spawner", "active": false, "rotation": [10, 20, 30] },
            { "name": "hoop", "tag": "Second" }
          ]
        },
        "Hidden": { "active": false }
      }
    })");
    ASSERT_TRUE(data);

    const Template& court = data->Get("Court");
    EXPECT_EQ(court.name, "BasketballCourt");
    EXPECT_TRUE(court.active);
    SceneObject* root = scene.Instantiate(court);
    EXPECT_EQ(root->name, "BasketballCourt");
    EXPECT_EQ(root->tag, "Area");
    EXPECT_EQ(scene.LayerName(root->layer), "Ground");
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_TRUE(Near(root->transform.LocalPosition(), {0, 0, 30}));
    EXPECT_TRUE(SameRotation(root->transform.LocalRotation(), QuatFromEuler({0, 90, 0})));
    EXPECT_TRUE(Near(root->transform.LocalScale(), {2, 1, 2}));

    ASSERT_EQ(root->transform.ChildCount(), 3);
    std::vector<std::string> names, tags;
    for (int i = 0; i < 3; ++i) {
        names.push_back(root->transform.GetChild(i)->gameObject()->name);
        tags.push_back(root->transform.GetChild(i)->gameObject()->tag);
    }
    // Children keep the order of the data, and two siblings may share a name. The tags tell the
    // two "hoop" objects apart.
    EXPECT_EQ(names, (std::vector<std::string>{"hoop", "spawner", "hoop"}));
    EXPECT_EQ(tags, (std::vector<std::string>{"Untagged", "Untagged", "Second"}));

    // The rim's world position, checked below, works out like this: (0, 0.5, 0) in a hoop at (0,
    // 3, 4) is (0, 3.5, 4) in the root's space; the root's scale of (2, 1, 2) makes it (0, 3.5,
    // 8); 90 degrees about Y turns +Z into +X, giving (8, 3.5, 0); the root's position then adds
    // 30 on Z.
    SceneObject* rim = Child(root, "hoop/rim");
    ASSERT_TRUE(rim);
    EXPECT_EQ(rim->tag, "Rim");
    // A layer is not handed down: the hoop is on "Targets", yet its child without a layer is on
    // "Default".
    EXPECT_EQ(scene.LayerName(rim->layer), "Default");
    EXPECT_EQ(scene.LayerName(Child(root, "hoop")->layer), "Targets");
    // World pose composes the data's local poses: rotated 90 about Y and scaled 2 on X and Z.
    EXPECT_TRUE(Near(rim->transform.Position(), {8, 3.5f, 30}));

    // The path lookup finds inactive objects too.
    SceneObject* spawner = Child(root, "spawner");
    EXPECT_FALSE(spawner->activeSelf());
    EXPECT_TRUE(SameRotation(spawner->transform.LocalRotation(), QuatFromEuler({10, 20, 30})));

    const Template& hidden = data->Get("Hidden");
    EXPECT_EQ(hidden.name, "Hidden") << "a root without a name takes its template's key";
    EXPECT_FALSE(hidden.active);
    EXPECT_FALSE(scene.Instantiate(hidden)->activeSelf());
}

TEST_F(SceneDataLoadTest, ComponentFieldsAreReadBeforeOnCreate) {
    auto data = Load(R"({
      "templates": {
        "Ball": {
          "components": [
            { "type": "Spinner", "speed": 45.5 },
            { "type": "Display", "ballType": "Golf", "count": 7, "glow": true, "label": "Hole in one",
              "offset": [1, 2.5, -3], "size": [4, 5], "color": "#FF8000",
              "weights": [0.5, 1, 2], "costs": [10, 200, 3000], "names": ["a", "b"] },
            { "type": "Display", "color": [0.25, 0.5, 0.75], "enabled": false },
            { "type": "Display", "color": "#00000080" }
          ]
        }
      }
    })");
    ASSERT_TRUE(data);
    SceneObject* ball = scene.Instantiate(data->Get("Ball"));

    auto* spinner = ball->GetComponent<Spinner>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->speed, 45.5f);
    // speedAtCreate starts at -1 and is copied from speed inside OnCreate, so 45.5 here shows that
    // the reader had run by then.
    EXPECT_EQ(spinner->speedAtCreate, 45.5f) << "fields are set before the script's OnCreate";
    EXPECT_EQ(Spinner::createdCount, 1);

    std::vector<Display*> displays;
    ball->GetComponents(displays);
    ASSERT_EQ(displays.size(), 3u);
    const Display& d = *displays[0];
    // Choice gives the position in the list in RegisterTestTypes, counted from 0, so "Golf" is 3.
    EXPECT_EQ(d.ballType, 3);
    EXPECT_EQ(d.count, 7);
    EXPECT_TRUE(d.glow);
    EXPECT_EQ(d.label, "Hole in one");
    EXPECT_TRUE(Near(d.offset, {1, 2.5f, -3}));
    EXPECT_EQ(d.size, glm::vec2(4, 5));
    // FF, 80 and 00 are 255, 128 and 0, each divided by 255. Six digits leave out alpha, which
    // becomes 1.
    EXPECT_TRUE(Near(d.color, {1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(d.weights, (std::vector<float>{0.5f, 1, 2}));
    EXPECT_EQ(d.costs, (std::vector<int>{10, 200, 3000}));
    EXPECT_EQ(d.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(d.isActiveAndEnabled());

    // Defaults for what the data leaves out, and the reserved "enabled" field.
    const Display& plain = *displays[1];
    EXPECT_EQ(plain.ballType, 0);
    // The reader's defaults win over the member initialisers: count and size start at 0 in
    // Display, but the reader passes 1 for either one when it is left out.
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.size, glm::vec2(1));
    EXPECT_TRUE(Near(plain.color, {0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FALSE(plain.enabled());
    // With eight digits the last two are alpha: 80 is 128, giving 128/255.
    EXPECT_TRUE(Near(displays[2]->color, {0, 0, 0, 128 / 255.0f}));
}

TEST_F(SceneDataLoadTest, ObjectReferencesResolveWithinTheirOwnTree) {
    auto data = Load(R"({
      "templates": {
        "Hoop": {
          "components": [
            { "type": "Spinner", "speed": 1, "target": "@model/mesh" },
            { "type": "Display", "spinner": "@model" },
            { "type": "Spawner", "prefab": "#Hoop", "points": ["@", "@model", "@model/mesh", "@model"] }
          ],
          "children": [
            { "name": "model",
              "components": [ { "type": "Spinner", "speed": 2, "target": "@" } ],
              "children": [ { "name": "mesh" } ] }
          ]
        }
      }
    })");
    ASSERT_TRUE(data);
    // The Spawner names its own template "#Hoop" as prefab. That only stores a pointer to the
    // template, so it is allowed, whereas a child that uses its own template is refused.
    SceneObject* first = scene.Instantiate(data->Get("Hoop"));
    SceneObject* second = scene.Instantiate(data->Get("Hoop"));
    ASSERT_NE(first, second);

    for (SceneObject* root : {first, second}) {
        SceneObject* model = Child(root, "model");
        SceneObject* mesh = Child(root, "model/mesh");
        ASSERT_TRUE(model && mesh);
        EXPECT_EQ(root->GetComponent<Spinner>()->target.get(), mesh);
        EXPECT_EQ(model->GetComponent<Spinner>()->target.get(), root);
        // A reference to a component type fills with that object's component, added after the referrer.
        EXPECT_EQ(root->GetComponent<Display>()->spinner.get(), model->GetComponent<Spinner>());
        const auto& points = root->GetComponent<Spawner>()->points;
        // A path listed twice gives two entries; the array is not reduced to distinct objects.
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points[0].get(), root);
        EXPECT_EQ(points[1].get(), model);
        EXPECT_EQ(points[2].get(), mesh);
        EXPECT_EQ(points[3].get(), model);
    }

    // Two independent trees: removing one leaves the other and its references whole.
    size_t objectsBefore = scene.ObjectCount();
    scene.DestroyImmediate(first);
    // Three objects go: the root, "model" and "mesh". DestroyImmediate takes effect at once, so
    // the count can be read straight after it.
    EXPECT_EQ(scene.ObjectCount(), objectsBefore - 3);
    EXPECT_EQ(second->GetComponent<Spinner>()->target.get(), Child(second, "model/mesh"));
    EXPECT_EQ(second->GetComponent<Display>()->spinner.get(),
              Child(second, "model")->GetComponent<Spinner>());
}

TEST_F(SceneDataLoadTest, TemplateReferencesPointAtLoadedTemplatesOfAnyFile) {
    MemoryFiles files;
    files.files["content/balls.json"] =
        R"({ "templates": { "Ball": { "components": [ { "type": "Marker" } ] } } })";
    auto data = Load(R"({
      "include": ["balls.json"],
      "templates": {
        "Spawner": {
          "components": [ { "type": "Spawner", "prefab": "#Ball", "prefabs": ["#Ball", "#Spawner"] } ]
        }
      }
    })",
                     files);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->TemplateNames(), (std::vector<std::string>{"Ball", "Spawner"}));
    auto* spawner = scene.Instantiate(data->Get("Spawner"))->GetComponent<Spawner>();
    // Compares addresses: the reference is the very template that Find returns, not a copy of it.
    EXPECT_EQ(spawner->prefab, data->Find("Ball"));
    EXPECT_EQ(spawner->fallback, nullptr);
    EXPECT_EQ(spawner->prefabs, (std::vector<const Template*>{data->Find("Ball"), data->Find("Spawner")}));

    // Building the Spawner only stores pointers to its prefabs. A Ball's Marker is attached when
    // the test instantiates the prefab itself.
    EXPECT_EQ(Marker::attached, 0);
    SceneObject* ball = scene.Instantiate(*spawner->prefab);
    EXPECT_EQ(ball->name, "Ball");
    EXPECT_EQ(Marker::attached, 1);
}

TEST_F(SceneDataLoadTest, ValuesStandInForAnyFieldAndMayComeFromAnIncludedFile) {
    MemoryFiles files;
    files.files["content/tuning.json"] = R"({ "values": { "playerSpeed": 6, "height": 1.5 } })";
    auto data = Load(R"({
      "include": ["tuning.json"],
      "values": { "label": "Fast", "offset": [1, 2, 3], "costs": [5, 10], "kind": "Baseball",
                  "red": "#FF0000" },
      "templates": {
        "Player": {
          "position": [0, "$height", 0],
          "components": [
            { "type": "Spinner", "speed": "$playerSpeed" },
            { "type": "Display", "label": "$label", "offset": "$offset", "costs": "$costs",
              "ballType": "$kind", "color": "$red", "names": ["$label", "$$5", "plain"] }
          ]
        }
      }
    })",
                     files);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Number("playerSpeed", 0), 6);
    EXPECT_EQ(data->Number("missing", -1), -1);
    ASSERT_TRUE(data->FindValue("label"));

    SceneObject* player = scene.Instantiate(data->Get("Player"));
    // A value can stand for one element of an array: "$height" fills Y alone with 1.5.
    EXPECT_TRUE(Near(player->transform.LocalPosition(), {0, 1.5f, 0}));
    EXPECT_EQ(player->GetComponent<Spinner>()->speed, 6);
    const Display& d = *player->GetComponent<Display>();
    EXPECT_EQ(d.label, "Fast");
    EXPECT_TRUE(Near(d.offset, {1, 2, 3}));
    EXPECT_EQ(d.costs, (std::vector<int>{5, 10}));
    EXPECT_EQ(d.ballType, 2);
    EXPECT_TRUE(Near(d.color, {1, 0, 0, 1}));
    EXPECT_EQ(d.names, (std::vector<std::string>{"Fast", "$5", "plain"})) << "\"$$\" writes a literal '$'";
}

// Removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The process id keeps test programs running side by side out of each other's folders, and
        // the counter does the same for several TempDir objects in one process.
        path_ = std::filesystem::temp_directory_path() /
                ("sp-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // With an error code a failed delete is not reported by throwing, which from a destructor
        // would end the program.
        std::filesystem::remove_all(path_, ec);
    }
    void Write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load reads it.
        std::ofstream(path_ / name) << text;
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

TEST_F(SceneDataLoadTest, IncludesOnDiskAreRelativeToTheIncludingFileAndLoadOnce) {
    TempDir dir;
    // main -> parts/balls -> shared, and main -> shared directly: shared is read once.
    dir.Write("main.json", R"({ "include": ["parts/balls.json", "shared.json"],
        "templates": { "Park": { "components": [ { "type": "Spawner", "prefab": "#Ball" } ] } } })");
    // Here "../shared.json" is resolved from the parts folder, and "$spin" comes from a file that
    // this one includes.
    dir.Write("parts/balls.json", R"({ "include": ["../shared.json"],
        "templates": { "Ball": { "components": [ { "type": "Spinner", "speed": "$spin" } ] } } })");
    // A second definition of a value is refused as a duplicate, so if this file were taken in
    // twice, "spin" would make the load fail. The two comments, one of each kind, show that the
    // data may contain them.
    dir.Write("shared.json", R"(// Tuning shared by every area.
                               { "values": { "spin": 90 /* degrees per second */ } })");

    LoadResult result = SceneData::LoadFile(dir.File("main.json"), registry);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data->TemplateCount(), 2u);
    SceneObject* park = scene.Instantiate(result.data->Get("Park"));
    SceneObject* ball = scene.Instantiate(*park->GetComponent<Spawner>()->prefab);
    EXPECT_EQ(ball->GetComponent<Spinner>()->speed, 90);

    LoadResult missing = SceneData::LoadFile(dir.File("absent.json"), registry);
    EXPECT_FALSE(missing.ok);
    // The path is compared in its generic form, with forward slashes. A main file that can't be
    // read gives no JSON path, unlike a failed include, which is reported at its place in the
    // including file.
    EXPECT_EQ(missing.error,
              std::filesystem::path(dir.File("absent.json")).generic_string() + ": cannot read the file");
}

TEST_F(SceneDataLoadTest, LoadingAttachesNothingAndEachInstanceIsFresh) {
    auto data = Load(R"({ "templates": { "Ball": {
        "components": [ { "type": "Marker" }, { "type": "Spinner", "speed": 3 } ],
        "children": [ { "name": "model", "components": [ { "type": "Marker" } ] } ] } } })");
    ASSERT_TRUE(data);
    EXPECT_EQ(Marker::attached, 0) << "the load-time check never attaches a component";
    EXPECT_EQ(Spinner::createdCount, 0);
    EXPECT_EQ(scene.ObjectCount(), 0u);

    SceneObject* a = scene.Instantiate(data->Get("Ball"));
    SceneObject* b = scene.Instantiate(data->Get("Ball"), glm::vec3(5, 0, 0), QuatFromEuler({0, 180, 0}));
    // Two Markers in each tree, one on the root and one on "model", times two instances. Likewise
    // one Spinner and two objects per tree give the 2 and 4 below.
    EXPECT_EQ(Marker::attached, 4);
    EXPECT_EQ(Spinner::createdCount, 2);
    EXPECT_EQ(scene.ObjectCount(), 4u);
    EXPECT_NE(a->GetComponent<Spinner>(), b->GetComponent<Spinner>());
    EXPECT_TRUE(Near(b->transform.Position(), {5, 0, 0})) << "Instantiate's pose wins over the data's";

    a->GetComponent<Spinner>()->speed = 100;
    EXPECT_EQ(b->GetComponent<Spinner>()->speed, 3);
}

TEST_F(SceneDataLoadTest, ReadersRunOnceDetachedAtLoadThenOnTheNewComponent) {
    Probe::runs.clear();
    auto data = Load(R"({ "templates": { "T": { "components": [ { "type": "Probe", "note": "n" } ] } } })");
    ASSERT_TRUE(data);
    EXPECT_EQ(Probe::runs, (std::vector<std::string>{"check"}));
    scene.Instantiate(data->Get("T"));
    scene.Instantiate(data->Get("T"));
    // There is one check however many copies are made. Each Instantiate runs the reader again, on
    // a component that already has its object.
    EXPECT_EQ(Probe::runs, (std::vector<std::string>{"check", "build+object", "build+object"}));
}

TEST_F(SceneDataLoadTest, TypesMayOptOutOfTheUnknownFieldCheck) {
    auto data = Load(R"({ "templates": { "T": {
        "components": [ { "type": "Loose", "known": 2, "extra": [1, 2] } ] } } })");
    ASSERT_TRUE(data);
    // For a type registered without allowUnknownFields, such as Spinner, "extra" would be refused
    // as an unknown field.
    EXPECT_EQ(scene.Instantiate(data->Get("T"))->GetComponent<Loose>()->known, 2);
}

TEST_F(SceneDataLoadTest, TheRegistryMayGoOnceLoadingIsDone) {
    std::unique_ptr<SceneData> data;
    {
        ComponentRegistry shortLived;
        RegisterTestTypes(shortLived);
        LoadResult result = SceneData::LoadString(
            R"({ "templates": { "T": { "components": [ { "type": "Spinner", "speed": 4 } ] } } })", "t.json",
            shortLived);
        ASSERT_TRUE(result.ok) << result.error;
        data = std::move(result.data);
    }
    // Instantiate runs the reader once more after the registry is gone, so the data has to keep
    // what it needs for that.
    EXPECT_EQ(scene.Instantiate(data->Get("T"))->GetComponent<Spinner>()->speed, 4);
}

// A death test forks; the browser build (under node) cannot.
#if GTEST_HAS_DEATH_TEST
TEST(FailSceneDataTest, PrintsTheMessageAndExitsWithStatusTwo) {
    // The pattern is matched against what the child process writes to stderr. The dot is escaped
    // so that it stands for itself, and the start and end marks leave room for nothing but "error:
    // ", the message and one newline.
    EXPECT_EXIT(FailSceneData("content/main.json: /templates: expected an object"),
                ::testing::ExitedWithCode(2),
                "^error: content/main\\.json: /templates: expected an object\n$");
}
#endif

}  // namespace
}  // namespace sp::testing

namespace sp::testing {
namespace {

// A child written {"use": "#T"} places a copy of template T there: its references
// stay inside the copy, and the user may rename, move and hide it.
TEST_F(SceneDataLoadTest, UsedTemplatesArePlacedWithTheirOwnReferences) {
    auto data = Load(R"({
      "templates": {
        "Station": {
          "components": [ { "type": "Spinner", "speed": 2, "target": "@pad" } ],
          "children": [ { "name": "pad", "position": [0, 0, 1] } ]
        },
        "Area": {
          "children": [
            { "use": "#Station", "name": "Shop", "position": [5, 0, 0] },
            { "use": "#Station", "position": [-5, 0, 0], "active": false },
            { "name": "Boss", "components": [ { "type": "Spinner", "speed": 1, "target": "@Shop/pad" } ] }
          ]
        }
      }
    })");
    ASSERT_TRUE(data);
    SceneObject* area = scene.Instantiate(data->Get("Area"));
    SceneObject* shop = Child(area, "Shop");
    // A use without a name takes the name of the used template, here its key "Station", so the
    // second copy is found under that.
    SceneObject* second = Child(area, "Station");
    ASSERT_TRUE(shop && second);
    EXPECT_TRUE(Near(shop->transform.Position(), {5, 0, 0}));
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(shop->GetComponent<Spinner>()->target.get(), Child(shop, "pad"));
    EXPECT_EQ(second->GetComponent<Spinner>()->target.get(), Child(second, "pad"))
        << "each copy's references point into that copy";
    // A reference in Area may reach into a placed copy by the name the use gave it: "@Shop/pad",
    // not "@Station/pad", which would be the second copy.
    EXPECT_EQ(Child(area, "Boss")->GetComponent<Spinner>()->target.get(), Child(shop, "pad"));
}

// A use's "set" changes fields of the placed copy's components, on its root or
// below it, leaving the template and its other copies as they are.
TEST_F(SceneDataLoadTest, AUseSetsFieldsOfItsOwnCopy) {
    // A key in "set" is a component type, with a path below the copy's root and a colon in front
    // if needed. "Spinner" alone is the one on the root; "pad/wheel:Spinner" is two levels down.
    // Values such as "$fast" work here too.
    auto data = Load(R"({
      "values": { "fast": 9 },
      "templates": {
        "Station": {
          "components": [ { "type": "Spinner", "speed": 2, "target": "@pad" } ],
          "children": [ { "name": "pad", "children": [
            { "name": "wheel", "components": [ { "type": "Spinner", "speed": 3 } ] } ] } ]
        },
        "Area": {
          "children": [
            { "use": "#Station", "name": "Fast",
              "set": { "Spinner": { "speed": "$fast" }, "pad/wheel:Spinner": { "speed": 4, "target": "@pad" } } },
            { "use": "#Station", "name": "Plain" }
          ]
        }
      }
    })");
    ASSERT_TRUE(data);
    SceneObject* area = scene.Instantiate(data->Get("Area"));
    SceneObject* fast = Child(area, "Fast");
    SceneObject* plain = Child(area, "Plain");
    ASSERT_TRUE(fast && plain);
    EXPECT_FLOAT_EQ(fast->GetComponent<Spinner>()->speed, 9);
    EXPECT_EQ(fast->GetComponent<Spinner>()->target.get(), Child(fast, "pad")) << "unset fields stay";
    SceneObject* wheel = Child(Child(fast, "pad"), "wheel");
    ASSERT_TRUE(wheel);
    EXPECT_FLOAT_EQ(wheel->GetComponent<Spinner>()->speed, 4);
    // The reference is set on "wheel" but resolved from the root of the copy, so "@pad" is Fast's
    // own "pad" and is not looked up below the wheel.
    EXPECT_EQ(wheel->GetComponent<Spinner>()->target.get(), Child(fast, "pad"))
        << "a set reference names an object of the used template";
    EXPECT_FLOAT_EQ(plain->GetComponent<Spinner>()->speed, 2);
    EXPECT_FLOAT_EQ(Child(Child(plain, "pad"), "wheel")->GetComponent<Spinner>()->speed, 3);
    SceneObject* station = scene.Instantiate(data->Get("Station"));
    EXPECT_FLOAT_EQ(station->GetComponent<Spinner>()->speed, 2);
}

TEST_F(SceneDataLoadTest, BadUsesAreReportedWhereTheyAreWritten) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Paths in the messages are JSON pointers, where a '/' inside a key is written ~1, so the key
    // "x/y:Spinner" appears as x~1y:Spinner. That row also shows that an entry with no fields is
    // still checked for its object. In the last row the fault lies in B itself and is reported
    // there, not at the child of A that uses B.
    const Case cases[] = {
        {R"({ "templates": { "A": { "children": [ { "use": "#Nope" } ] } } })",
         R"(content/main.json: /templates/A/children/0/use: no template "Nope")"},
        {R"({ "templates": { "A": { "children": [ { "use": "Nope" } ] } } })",
         R"(content/main.json: /templates/A/children/0/use: expected a template reference "#Name", found "Nope")"},
        {R"({ "templates": { "A": { "children": [ { "use": "#A" } ] } } })",
         R"(content/main.json: /templates/A/children/0/use: template "A" uses itself)"},
        {R"({ "templates": { "B": {}, "A": { "children": [ { "use": "#B", "tag": "x" } ] } } })",
         "content/main.json: /templates/A/children/0/tag: unknown field \"tag\" (a used template takes name, "
         "use, active, position, rotation, scale and set)"},
        {R"({ "templates": { "B": {}, "A": { "children": [ { "use": "#B", "set": [] } ] } } })",
         R"(content/main.json: /templates/A/children/0/set: expected an object of {"[child/path:]Component": {fields}}, found an array of 0)"},
        {R"({ "templates": { "B": {}, "A": { "children": [ { "use": "#B", "set": { "Spinner": { "speed": 1 } } } ] } } })",
         R"(content/main.json: /templates/A/children/0/set/Spinner: the used template has no Spinner component)"},
        {R"({ "templates": { "B": {}, "A": { "children": [ { "use": "#B", "set": { "x/y:Spinner": {} } } ] } } })",
         R"(content/main.json: /templates/A/children/0/set/x~1y:Spinner: the used template has no object "x/y")"},
        {R"({ "templates": { "B": { "components": [ { "type": "Spinner", "speed": 1 } ] },
                             "A": { "children": [ { "use": "#B", "set": { "Spinner": { "sped": 2 } } } ] } } })",
         R"(content/main.json: /templates/A/children/0/set/Spinner/sped: unknown field "sped" for Spinner)"},
        {R"({ "templates": { "B": { "components": [ { "type": "Spinner", "speed": 1 } ] },
                             "A": { "children": [ { "use": "#B", "set": { "Spinner": { "type": "Marker" } } } ] } } })",
         R"(content/main.json: /templates/A/children/0/set/Spinner/type: a component's type cannot be changed)"},
        {R"({ "templates": { "B": { "components": [ { "type": "Spinner", "speed": 1, "target": "@gone" } ] },
                             "A": { "children": [ { "use": "#B" } ] } } })",
         R"(content/main.json: /templates/B/components/0/target: no object "gone" in template "B")"},
    };
    for (const Case& c : cases) {
        LoadResult result = SceneData::LoadString(c.text, "content/main.json", registry);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_EQ(result.error, c.error);
    }
}

}  // namespace
}  // namespace sp::testing

namespace sp::testing {
namespace {

// The limits are inclusive where they say "from .. to", and a rule that holds lets the data through
// untouched: both bounds of each range, a used template's component, and a named template that passes.
TEST_F(SceneDataLoadTest, ValuesOnTheLimitsOfTheirRangesAndRulesThatHoldLoad) {
    // The lower end of the delay is open, so 0 can't be used and 1e-6 takes its place just above
    // it; the upper end of 60 is allowed. Reserved equal to size, 1 with 1 and 64 with 64, is the
    // edge of the rule between the two. The Pool on High has no "items", so its list is empty and
    // the Marker rule has nothing to check there.
    auto data = Load(R"({ "templates": {
        "Item": { "components": [ { "type": "Marker" } ] },
        "Low": { "components": [ { "type": "Pool", "size": 1, "reserved": 1, "delay": 1e-6,
                                   "extent": [0.001, 0.001, 0.001], "items": ["#Item"] } ] },
        "High": { "children": [ { "use": "#Low" } ],
                  "components": [ { "type": "Pool", "size": 64, "reserved": 64, "delay": 60,
                                    "extent": [1000, 1, 1000] } ] } } })");
    ASSERT_TRUE(data);
    SceneObject* high = scene.Instantiate(data->Get("High"));
    auto* pool = high->GetComponent<Pool>();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->size, 64);
    EXPECT_EQ(pool->reserved, 64);
    EXPECT_EQ(pool->delay, 60);
    EXPECT_EQ(pool->extent, glm::vec3(1000, 1, 1000));
    auto* low = Child(high, "Low")->GetComponent<Pool>();
    ASSERT_TRUE(low);
    EXPECT_EQ(low->size, 1);
    ASSERT_EQ(low->items.size(), 1u);
    EXPECT_EQ(low->items[0], data->Find("Item"));
}

}  // namespace
}  // namespace sp::testing
