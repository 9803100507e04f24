// An Animator in scene data plays the controller its "controller" field names,
// out of the library the game registered; any other name is bad data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/ControllerLibrary.h"
#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/SceneData.h"

namespace sp {
namespace {

// Builds scene JSON as text around one Animator component, loads it through a registry and checks
// either the resulting component or the exact error. The fixture registers two controllers, each
// with a single state, and the tests vary just the fields after the component's type. The good
// case goes on to instantiate the template in an engine, while the bad ones stop at the load
// result.
std::shared_ptr<AnimatorController> OneState(const char* name) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState(name, std::make_shared<AnimationClip>(name, 1.0f, true));
    return c;
}

// The fields are pasted straight after the type, so a non-empty string must begin with a comma. An
// empty string leaves the component without a controller.
std::string WithAnimator(const std::string& fields) {
    return R"({ "templates": { "T": { "components": [ { "type": "Animator")" + fields + " } ] } } }";
}

class AnimatorDataTest : public ::testing::Test {
protected:
    std::shared_ptr<AnimatorController> hero = OneState("Stand");
    std::shared_ptr<AnimatorController> crowd = OneState("Cheer");
    ComponentRegistry registry;
    AnimatorDataTest() {
        // The library is gone when this constructor returns, yet the tests load through the
        // registry later. Registration must therefore keep what it needs and not a reference to
        // the library.
        ControllerLibrary library;
        library.Add("hero", hero);
        library.Add("crowd", crowd);
        RegisterAnimatorComponent(registry, library);
    }
};

TEST_F(AnimatorDataTest, PlaysTheNamedController) {
    LoadResult loaded = SceneData::LoadString(WithAnimator(R"(, "controller": "crowd", "speed": 0.5)"),
                                              "main.json", registry);
    // Must stop the test on failure, because the loaded data is dereferenced below.
    ASSERT_TRUE(loaded.ok) << loaded.error;
    Engine engine;
    engine.AddSystem<AnimatorSystem>(engine);
    auto* animator = engine.scene().Instantiate(loaded.data->Get("T"))->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // Compares addresses: the animator must use the registered controller itself, not a copy.
    // "crowd" is the second one added, so picking the first would fail.
    EXPECT_EQ(animator->controller(), crowd.get());
    EXPECT_EQ(animator->speed, 0.5f);
}

TEST_F(AnimatorDataTest, RefusesAMissingOrUnknownController) {
    // A missing field is reported at the component's path, a wrong value at the path of the field
    // itself. The names are listed in the order they were added, not sorted.
    const std::pair<const char*, const char*> cases[] = {
        {"",
         R"(main.json: /templates/T/components/0: missing field "controller" (expected one of "hero", "crowd"))"},
        {R"(, "controller": "villain")",
         R"(main.json: /templates/T/components/0/controller: expected one of "hero", "crowd", found "villain")"},
        {R"(, "controller": 3)",
         R"(main.json: /templates/T/components/0/controller: expected one of "hero", "crowd", found 3)"}};
    for (auto [fields, error] : cases) {
        SCOPED_TRACE(fields);
        LoadResult loaded = SceneData::LoadString(WithAnimator(fields), "main.json", registry);
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.error, error);
    }
}

TEST(AnimatorDataEmptyTest, WithNoControllersEveryNameIsRefused) {
    ComponentRegistry registry;
    RegisterAnimatorComponent(registry, ControllerLibrary{});
    LoadResult loaded =
        SceneData::LoadString(WithAnimator(R"(, "controller": "hero")"), "main.json", registry);
    EXPECT_FALSE(loaded.ok);
    // With nothing to list, the message says so in place of the names; only that part of the text
    // is checked.
    EXPECT_NE(loaded.error.find("none is defined"), std::string::npos) << loaded.error;
}

}  // namespace
}  // namespace sp
