// The automation's "call": a bound operation reached by its name on every live
// object that defines it, else through the UI's bindings, else refused.
#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace sp {
namespace {

class Pinged : public Script {
public:
    int calls = 0;
    void OnCreate() override {
        DefineOperation("Ping", [this] { ++calls; });
    }
};

TEST(GameHostCall, ReachesEveryLiveDefinerThenTheUiBindingsElseSaysWhy) {
    Engine engine;
    engine.AddSystem<UiSystem>(engine);
    GameHost host(engine);
    auto* a = engine.scene().CreateObject("A")->AddComponent<Pinged>();
    auto* b = engine.scene().CreateObject("B")->AddComponent<Pinged>();
    SceneObject* hidden = engine.scene().CreateObject("Hidden");
    auto* c = hidden->AddComponent<Pinged>();
    hidden->SetActive(false);

    EXPECT_EQ(host.Call("Ping"), "");
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(c->calls, 0) << "a hidden object's operations are out of reach, as its buttons are";

    int bound = 0;
    engine.GetSystem<UiSystem>()->Bind("Bound", [&bound] { ++bound; });
    EXPECT_EQ(host.Call("Bound"), "");
    EXPECT_EQ(bound, 1);

    std::string why = host.Call("Nothing");
    EXPECT_NE(why.find("'Nothing'"), std::string::npos) << why;
}

}  // namespace
}  // namespace sp
