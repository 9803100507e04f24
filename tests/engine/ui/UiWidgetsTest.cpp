// The element models: canvas-group fades awaited by a routine, clamped fills,
// slider and dropdown values, world overlays following their targets, and what
// the automation reads back from the UI.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FadeTween.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"

namespace sp {
namespace {

// Each test builds UI components on objects in a fresh engine, drives them through their setters,
// and checks what they report back. The fixture supplies the engine, its UI system and a canvas on
// the root object, and the tests hang their elements below that root or place world overlays
// straight in the scene. Only the fade test advances time, by calling engine.Frame, because tweens
// and routines move on per frame. The other tests read results directly after a call, so they also
// pin down that clamping, following and listing need no frame in between.
class Host : public Script {};

// The members initialise in declaration order and depend on it: scene and ui are references into
// engine, root is created in scene, and canvas is added to root. The UI system therefore exists
// before the first canvas does; the late-system test needs its own engine for the opposite order.
class UiWidgetsTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
    UiSystem& ui = engine.AddSystem<UiSystem>(engine);
    SceneObject* root = scene.CreateObject("HUD");
    Canvas* canvas = root->AddComponent<Canvas>();

    // Without a parent the object goes under the canvas root, so its elements belong to that
    // canvas. Objects that must stay outside it are created through scene directly.
    SceneObject* Child(const char* name, SceneObject* parent = nullptr) {
        return scene.CreateObject(name, &(parent ? parent : root)->transform);
    }
};

// The routine holds references across its suspension, so the tweens, the group and the flag must
// all outlive it. The flag is set only once the awaited fade has ended, which lets the test tell a
// finished fade from one still running.
Routine FadeOut(Tweens& tweens, CanvasGroup& group, bool& done) {
    co_await Until(FadeTween(tweens, group, 0, 0.5f));
    done = true;
}

TEST_F(UiWidgetsTest, FadeTweenReachesItsAlphaAndWakesTheRoutineAwaitingIt) {
    SceneObject* panel = Child("panel");
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    SceneObject* label = Child("label", panel);
    UiText* text = label->AddComponent<UiText>();
    Host* host = panel->AddComponent<Host>();

    bool done = false;
    host->StartRoutine(FadeOut(engine.tweens(), *group, done));
    // Fifteen frames of 1/60 s make 0.25 s, half of the 0.5 s fade, so the alpha must lie strictly
    // between the ends and the routine must still be waiting.
    for (int i = 0; i < 15; ++i) engine.Frame(1 / 60.0f);
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_LT(group->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(text->EffectiveAlpha(), group->alpha()) << "the group's alpha reaches its elements";
    EXPECT_FALSE(done);

    // Up to 0.5 s more, twice what the fade still needs, leaves room for the frame on which the
    // routine resumes. The loop is bounded, so a routine that never wakes fails the test instead
    // of hanging it.
    for (int i = 0; i < 30 && !done; ++i) engine.Frame(1 / 60.0f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);

    // Beyond the range: clamped, and an overshooting ease cannot push it out either.
    FadeTween(engine.tweens(), *group, 3, 0.1f).SetEase(Ease::OutBack);
    // The 0.1 s fade takes about six frames, so ten run past its end. The check sits inside the
    // loop because an overshoot happens midway and would be gone by the final check.
    for (int i = 0; i < 10; ++i) {
        engine.Frame(1 / 60.0f);
        EXPECT_LE(group->alpha(), 1.0f);
    }
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
}

TEST_F(UiWidgetsTest, NestedGroupsMultiplyTheirAlphas) {
    SceneObject* outer = Child("outer");
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    SceneObject* inner = Child("inner", outer);
    inner->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    UiImage* image = Child("image", inner)->AddComponent<UiImage>();
    image->colour.w = 0.8f;
    // Both groups and the image's own colour count: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.2f);
}

TEST_F(UiWidgetsTest, FillsClampToTheUnitRange) {
    UiImage* image = Child("bar")->AddComponent<UiImage>();
    WorldBar* bar = Child("worldBar")->AddComponent<WorldBar>();
    CanvasGroup* group = Child("group")->AddComponent<CanvasGroup>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, out;
    };
    // NaN needs its own case: each ordered comparison with it is false, so a clamp built on plain
    // comparisons can let it through. Here it must come out as 0.
    for (Case c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.3f, 0.3f}, Case{1, 1}, Case{1.7f, 1}, Case{nan, 0}}) {
        image->SetFillAmount(c.in);
        bar->SetFill(c.in);
        group->SetAlpha(c.in);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.out) << c.in;
        EXPECT_FLOAT_EQ(bar->fill(), c.out) << c.in;
        EXPECT_FLOAT_EQ(group->alpha(), c.out) << c.in;
    }
}

TEST_F(UiWidgetsTest, SliderClampsRoundsAndReportsOnlyChanges) {
    UiSlider* slider = Child("slider")->AddComponent<UiSlider>();
    std::vector<float> reported;
    slider->onChange = [&](float v) { reported.push_back(v); };
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);

    struct Case {
        float in, out;
    };
    // The cases share one slider, so their order matters: -1 leaves the value at 0, and only then
    // does 0.2, rounding to 0, count as no change.
    for (Case c : {Case{3.4f, 3}, Case{3.6f, 4}, Case{12, 10}, Case{-1, 0}, Case{0.2f, 0}}) {
        slider->SetValue(c.in);
        EXPECT_FLOAT_EQ(slider->value(), c.out) << c.in;
    }
    EXPECT_EQ(reported, (std::vector<float>{3, 4, 10, 0})) << "0.2 rounds to the value it already had";

    // Rounding has to be off first, or 2.5 could not be held. Normalised over 0 to 10 it gives
    // 0.25.
    slider->SetWholeNumbers(false);
    slider->SetValue(2.5f);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.25f);

    slider->SetRange(5, 2);  // backwards: the ends swap and the value is pulled in
    EXPECT_FLOAT_EQ(slider->minValue(), 2);
    EXPECT_FLOAT_EQ(slider->maxValue(), 5);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // The new minimum lies above the current 2.5, so the value moves up to 3.
    slider->SetRange(3, 5);
    EXPECT_FLOAT_EQ(slider->value(), 3);

    // Dropping the earlier reports makes the emptiness check below speak for the silent setter
    // alone.
    reported.clear();
    slider->SetValueWithoutNotify(4);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_TRUE(reported.empty());
}

TEST_F(UiWidgetsTest, DropdownKeepsItsChoiceWithinTheOptions) {
    UiDropdown* dropdown = Child("quality")->AddComponent<UiDropdown>();
    std::vector<int> reported;
    dropdown->onChange = [&](int i) { reported.push_back(i); };
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(dropdown->selectedText(), "");

    // Gaining options moves the choice from -1, meaning none, to the first one. This is not
    // reported, as the list checked below starts with 2.
    dropdown->SetOptions({"Low", "Medium", "High"});
    EXPECT_EQ(dropdown->value(), 0);
    dropdown->SetValue(2);
    EXPECT_EQ(dropdown->selectedText(), "High");
    dropdown->SetValue(7);  // clamps to High: no change
    dropdown->SetValue(-3);
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(reported, (std::vector<int>{2, 0}));
    EXPECT_EQ(dropdown->IndexOf("Medium"), 1);
    EXPECT_EQ(dropdown->IndexOf("Ultra"), -1);

    dropdown->SetValue(2);
    dropdown->SetOptions({"On", "Off"});
    EXPECT_EQ(dropdown->value(), 1) << "the old index is gone: the last option";
    dropdown->SetOptions({});
    EXPECT_EQ(dropdown->value(), -1);
}

TEST_F(UiWidgetsTest, WorldLabelFollowsItsTargetThenItsOwnObject) {
    SceneObject* player = scene.CreateObject("player");
    SceneObject* labelObject = scene.CreateObject("trophies");
    // The label's own position differs from each of the player's, so the last check can tell the
    // fallback from a stale target position.
    labelObject->transform.SetPosition({5, 0, 5});
    WorldLabel* label = labelObject->AddComponent<WorldLabel>();
    label->target = player;
    label->offset = {0, 2.5f, 0};

    player->transform.SetPosition({1, 0, 3});
    EXPECT_EQ(label->WorldPosition(), glm::vec3(1, 2.5f, 3));
    player->transform.SetPosition({-4, 1, 30});
    EXPECT_EQ(label->WorldPosition(), glm::vec3(-4, 3.5f, 30));

    // The label still has its target set when the player goes. It must then use its own object,
    // with the offset still applied: (5, 0, 5) + (0, 2.5, 0).
    scene.DestroyImmediate(player);
    EXPECT_EQ(label->WorldPosition(), glm::vec3(5, 2.5f, 5));
}

TEST_F(UiWidgetsTest, SystemListsLiveOverlaysAndCanvasesOnly) {
    SceneObject* area = scene.CreateObject("buyArea");
    WorldLabel* price = area->AddComponent<WorldLabel>();
    WorldBar* fill = area->AddComponent<WorldBar>();
    // The comparison covers order too: overlays are listed as they were added.
    EXPECT_EQ(ui.worldOverlays(), (std::vector<WorldOverlay*>{price, fill}));
    area->SetActive(false);
    EXPECT_TRUE(ui.worldOverlays().empty());
    area->SetActive(true);
    EXPECT_EQ(ui.worldOverlays().size(), 2u);
    scene.DestroyImmediate(area);
    EXPECT_TRUE(ui.worldOverlays().empty());

    root->SetActive(false);
    EXPECT_TRUE(ui.canvases().empty());
    root->SetActive(true);
    EXPECT_EQ(ui.canvases(), (std::vector<Canvas*>{canvas}));
}

TEST_F(UiWidgetsTest, SystemAddedLateAdoptsWhatIsAlreadyLive) {
    // The fixture's engine already has its UI system, so a second engine is needed to have
    // components live before the system arrives.
    Engine other;
    SceneObject* hud = other.scene().CreateObject("HUD");
    Canvas* c = hud->AddComponent<Canvas>();
    WorldLabel* label = other.scene().CreateObject("price")->AddComponent<WorldLabel>();
    UiSystem& late = other.AddSystem<UiSystem>(other);
    EXPECT_EQ(late.canvases(), (std::vector<Canvas*>{c}));
    EXPECT_EQ(late.worldOverlays(), (std::vector<WorldOverlay*>{label}));
}

TEST_F(UiWidgetsTest, DescribeListsWhatIsOnScreenByObjectName) {
    SceneObject* top = Child("Top");
    UiText* money = Child("Money", top)->AddComponent<UiText>();
    money->text = "<color=yellow>$</color> 120";
    UiText* hidden = Child("Hint")->AddComponent<UiText>();
    hidden->text = "secret";
    hidden->gameObject()->SetActive(false);
    SceneObject* buy = Child("BuyButton");
    // Image and button share one object and so form one element, which is why two elements are
    // expected below: Money and BuyButton.
    buy->AddComponent<UiImage>()->sprite = "button";
    buy->AddComponent<UiButton>()->binding = "Buy";
    WorldLabel* price = scene.CreateObject("price")->AddComponent<WorldLabel>();
    price->text = "<b>50</b>";

    nlohmann::json out;
    ui.Describe(out);
    const nlohmann::json& hud = out["canvases"][0];
    EXPECT_EQ(hud["name"], "HUD");
    // The nested braces build a JSON object, not an array. Texts are keyed by object name with the
    // markup stripped, while an element's path also names its parents below the canvas.
    EXPECT_EQ(hud["texts"], (nlohmann::json{{"Money", "$ 120"}}));
    ASSERT_EQ(hud["elements"].size(), 2u) << hud.dump();
    EXPECT_EQ(hud["elements"][0]["path"], "Top/Money");
    EXPECT_EQ(hud["elements"][1]["button"]["binding"], "Buy");
    EXPECT_EQ(hud["elements"][1]["button"]["interactable"], true);
    EXPECT_EQ(hud["elements"][1]["image"]["sprite"], "button");
    EXPECT_EQ(out["worldLabels"][0]["text"], "50");

    // Called on the canvas itself, this writes its elements at the top level of out, beside the
    // system's keys. The third one is the inactive Hint.
    canvas->Describe(out, true);
    EXPECT_EQ(out["elements"].size(), 3u) << "inactive ones when asked";
    EXPECT_EQ(canvas->FindElement<UiText>("Hint"), hidden);
    EXPECT_EQ(canvas->FindElement<UiText>("Nope"), nullptr);
}

}  // namespace
}  // namespace sp
