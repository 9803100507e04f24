// Taps: hit testing (top-most, inactive, non-raycast and tap-through branches),
// buttons pressed by binding name or by a finger through the engine's input,
// sliders dragged, and whether a press began over the UI.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace sp {
namespace {

// Counts calls of one named operation.
class Shop : public Script {
public:
    // The operation's name is chosen per instance, so a test can match it to the binding of the
    // button it sits on.
    explicit Shop(std::string operation) : operation_(std::move(operation)) {}
    void OnCreate() override {
        DefineOperation(operation_, [this] { ++calls; });
    }
    int calls = 0;

private:
    std::string operation_;
};

// Members are built in the order they are declared, and each initialiser uses ones above it: the
// scene comes from the engine, the root from the scene, the canvas from the root. Keep that order
// when adding members.
class UiInteractionTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.scene();
    UiSystem& ui = engine.AddSystem<UiSystem>(engine);
    SceneObject* root = scene.CreateObject("HUD");
    Canvas* canvas = root->AddComponent<Canvas>();

    // An image covering [min, max] pixels of the parent's rect (the 1280x720 screen at scale 1).
    SceneObject* Box(const char* name, glm::vec2 min, glm::vec2 max, SceneObject* parent = nullptr) {
        // Without a parent the box goes directly under the HUD root, and later boxes become later
        // siblings, which draw on top.
        SceneObject* o = scene.CreateObject(name, &(parent ? parent : root)->transform);
        UiRect* rect = o->AddComponent<UiRect>();
        // With both anchors and the pivot at the parent's (0, 0) corner, the position is simply
        // the min corner and the size delta is the full size. A box from (200, 200) to (600, 600)
        // gets position (200, 200) and size (400, 400).
        rect->SetAnchors({0, 0}, {0, 0});
        rect->pivot = {0, 0};
        rect->anchoredPosition = min;
        rect->sizeDelta = max - min;
        o->AddComponent<UiImage>();
        return o;
    }
    // The object's name and the binding are separate strings, so tests can look a button up by
    // either one.
    SceneObject* Button(const char* name, const char* binding, glm::vec2 min, glm::vec2 max,
                        SceneObject* parent = nullptr) {
        SceneObject* o = Box(name, min, max, parent);
        o->AddComponent<UiButton>()->binding = binding;
        return o;
    }
    // Gives null both when nothing is hit and when the graphic hit is not an image.
    UiImage* HitImage(glm::vec2 p) { return dynamic_cast<UiImage*>(canvas->HitTest(p)); }
    // Pointer calls made on the input beforehand are acted on by the UI during this step, so tests
    // queue them first and check the result after it.
    void Frame() { engine.Frame(1 / 60.0f); }
};

TEST_F(UiInteractionTest, HitTestPicksTheTopMostGraphicUnderThePoint) {
    SceneObject* back = Box("back", {0, 0}, {400, 400});
    SceneObject* backChild = Box("backChild", {0, 0}, {100, 100}, back);
    SceneObject* front = Box("front", {200, 200}, {600, 600});

    // This point lies in both back and front, which overlap from (200, 200) to (400, 400).
    EXPECT_EQ(HitImage({300, 300}), front->GetComponent<UiImage>()) << "a later sibling draws on top";
    EXPECT_EQ(HitImage({50, 50}), backChild->GetComponent<UiImage>()) << "a child draws over its parent";
    // Inside back only: x = 350 is past the child's 100, and y = 100 is short of front's 200.
    EXPECT_EQ(HitImage({350, 100}), back->GetComponent<UiImage>());
    EXPECT_EQ(canvas->HitTest({900, 700}), nullptr);
    EXPECT_EQ(canvas->HitTest({400, 400}), front->GetComponent<UiImage>()) << "edges count";
}

// Each way of taking `front` out of the hit test, leaving `back` under the point.
struct SkipCase {
    const char* what;
    void (*apply)(SceneObject& front, SceneObject& frontParent);
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class HitTestSkips : public UiInteractionTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(HitTestSkips, FallsThroughToTheElementBelow) {
    SceneObject* back = Box("back", {0, 0}, {400, 400});
    SceneObject* parent = scene.CreateObject("group", &root->transform);
    SceneObject* front = Box("front", {0, 0}, {400, 400}, parent);
    // Proves that front takes the hit before the change. Without this, a case could pass merely
    // because front was never on top.
    ASSERT_EQ(HitImage({100, 100}), front->GetComponent<UiImage>());
    GetParam().apply(*front, *parent);
    EXPECT_EQ(HitImage({100, 100}), back->GetComponent<UiImage>()) << GetParam().what;
}

// Three cases change front itself and three change its parent, so the hit test has to take the
// state of ancestors into account as well as that of the graphic.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestSkips,
    ::testing::Values(
        SkipCase{"inactive object", [](SceneObject& f, SceneObject&) { f.SetActive(false); }},
        SkipCase{"inactive parent", [](SceneObject&, SceneObject& p) { p.SetActive(false); }},
        SkipCase{"disabled image",
                 [](SceneObject& f, SceneObject&) { f.GetComponent<UiImage>()->SetEnabled(false); }},
        SkipCase{"not a raycast target",
                 [](SceneObject& f, SceneObject&) { f.GetComponent<UiImage>()->raycastTarget = false; }},
        SkipCase{"group lets taps through",
                 [](SceneObject&, SceneObject& p) { p.AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        SkipCase{"group faded out",
                 [](SceneObject&, SceneObject& p) { p.AddComponent<CanvasGroup>()->SetAlpha(0); }}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(UiInteractionTest, TextsAndInvisibleImagesAndDisabledGroupsBehaveAsDocumented) {
    SceneObject* zone = Box("zone", {0, 0}, {100, 100});
    // Only the image's own alpha is zero here. That differs from a CanvasGroup faded to zero,
    // which does take its children out of the hit test.
    zone->GetComponent<UiImage>()->colour.w = 0;
    EXPECT_EQ(HitImage({50, 50}), zone->GetComponent<UiImage>()) << "an invisible image is still a hit zone";

    // The label is a child of the zone and so draws over it; the hit must still pass through to
    // the image behind.
    SceneObject* label = scene.CreateObject("label", &zone->transform);
    label->AddComponent<UiText>()->text = "tap me";
    EXPECT_EQ(HitImage({50, 50}), zone->GetComponent<UiImage>()) << "texts let taps through";

    CanvasGroup* group = zone->AddComponent<CanvasGroup>();
    // This setting alone would drop the zone from the hit test, so the hit below shows that
    // disabling the group cancels it.
    group->blocksRaycasts = false;
    group->SetEnabled(false);
    EXPECT_EQ(HitImage({50, 50}), zone->GetComponent<UiImage>()) << "a disabled group has no effect";
}

TEST_F(UiInteractionTest, HigherCanvasTakesTheHit) {
    Box("game", {0, 0}, {1280, 720});
    SceneObject* popupRoot = scene.CreateObject("Popup");
    Canvas* popup = popupRoot->AddComponent<Canvas>();
    // Puts the popup above the fixture's canvas, whose order is left at its default. Both canvases
    // cover (10, 10), so the order alone decides who is hit.
    popup->sortOrder = 10;
    SceneObject* panel = scene.CreateObject("panel", &popupRoot->transform);
    panel->AddComponent<UiImage>();  // no rect: fills the canvas

    EXPECT_EQ(ui.HitTest({10, 10}), panel->GetComponent<UiImage>());
    // Changed after a hit test has already run, so the system must follow the current order, not
    // the one it saw first.
    popup->sortOrder = -1;
    EXPECT_EQ(ui.HitTest({10, 10}), root->transform.Find("game")->gameObject()->GetComponent<UiImage>());
    EXPECT_EQ(ui.canvases().size(), 2u);
}

// Each name is registered at two neighbouring levels or only at the last: "Buy" on a script and
// the canvas, "Sell" on the canvas and the system, "Quit" on the system alone. The counters then
// show which level answered.
TEST_F(UiInteractionTest, TapByNamePrefersScriptsThenCanvasThenSystemBindings) {
    SceneObject* buy = Button("BuyButton", "Buy", {0, 0}, {100, 100});
    Shop* shop = buy->AddComponent<Shop>("Buy");
    int canvasCalls = 0, systemCalls = 0;
    canvas->Bind("Buy", [&] { ++canvasCalls; });
    canvas->Bind("Sell", [&] { ++canvasCalls; });
    ui.Bind("Sell", [&] { ++systemCalls; });
    ui.Bind("Quit", [&] { ++systemCalls; });
    // These two buttons carry no script, so their taps have to be answered by a canvas or system
    // binding.
    Button("SellButton", "Sell", {100, 0}, {200, 100});
    Button("QuitButton", "Quit", {200, 0}, {300, 100});

    EXPECT_TRUE(canvas->TapByName("Buy"));
    EXPECT_EQ(shop->calls, 1);
    EXPECT_EQ(canvasCalls, 0) << "the button's own script wins";

    EXPECT_TRUE(canvas->TapByName("Sell"));
    EXPECT_EQ(canvasCalls, 1);
    EXPECT_EQ(systemCalls, 0);

    EXPECT_TRUE(ui.TapByName("Quit"));
    EXPECT_EQ(systemCalls, 1);

    // "BuyButton" is the object's name while its binding is "Buy". The tap still ends at the same
    // script, taking its count from 1 to 2.
    EXPECT_TRUE(ui.TapByName("BuyButton")) << "the object's name works too";
    EXPECT_EQ(shop->calls, 2);
}

TEST_F(UiInteractionTest, TapByNameRefusesWhatNobodyCouldTap) {
    // No button has this name or binding, so the tap is refused.
    EXPECT_FALSE(ui.TapByName("Missing"));

    // Here the button does exist, but no script, canvas or system defines "Nothing". The tap must
    // return false and also leave the name in the log.
    Button("Orphan", "Nothing", {0, 0}, {10, 10});
    EXPECT_FALSE(canvas->TapByName("Nothing"));
    EXPECT_TRUE(engine.log().Contains("Nothing")) << "a binding that reaches nothing is reported";
}

struct LockCase {
    const char* what;
    void (*apply)(SceneObject& button, SceneObject& panel);
};

class LockedButton : public UiInteractionTest, public ::testing::WithParamInterface<LockCase> {};

// Both routes to a press share one counter, so a count of zero at the end covers the tap by name
// and the tap by finger.
TEST_P(LockedButton, IsNotTappedByNameOrByFinger) {
    SceneObject* panel = scene.CreateObject("panel", &root->transform);
    SceneObject* button = Button("BuyButton", "Buy", {0, 0}, {100, 100}, panel);
    Shop* shop = button->AddComponent<Shop>("Buy");
    // Applied once the button and its script are complete, so the lock is the only thing that can
    // stop the press.
    GetParam().apply(*button, *panel);

    EXPECT_FALSE(ui.TapByName("Buy")) << GetParam().what;
    // Press and release before a single frame make a complete tap, which would count on an
    // unlocked button.
    engine.input().PressPointer({50, 50});
    engine.input().ReleasePointer();
    Frame();
    EXPECT_EQ(shop->calls, 0) << GetParam().what;
    EXPECT_EQ(button->GetComponent<UiButton>()->VisualState(), ButtonState::Disabled);
}

// Two cases lock the button itself and two lock the panel above it, so a button has to honour its
// ancestors' state too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockedButton,
    ::testing::Values(
        LockCase{"button not interactable",
                 [](SceneObject& b, SceneObject&) { b.GetComponent<UiButton>()->interactable = false; }},
        LockCase{"group not interactable",
                 [](SceneObject&, SceneObject& p) { p.AddComponent<CanvasGroup>()->interactable = false; }},
        LockCase{"button disabled",
                 [](SceneObject& b, SceneObject&) { b.GetComponent<UiButton>()->SetEnabled(false); }},
        LockCase{"panel hidden", [](SceneObject&, SceneObject& p) { p.SetActive(false); }}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(UiInteractionTest, FindButtonPrefersALiveButtonOverAHiddenOneOfTheSameBinding) {
    // The hidden button is created first, so a search that simply returned the first match would
    // pick the wrong one.
    SceneObject* hidden = Button("old", "Buy", {0, 0}, {10, 10});
    hidden->SetActive(false);
    SceneObject* shown = Button("new", "Buy", {0, 0}, {10, 10});
    EXPECT_EQ(canvas->FindButton("Buy"), shown->GetComponent<UiButton>());
    shown->SetActive(false);
    // With no live button left the search still returns a hidden one, not null. A non-null result
    // therefore does not mean the button can be tapped.
    EXPECT_EQ(canvas->FindButton("Buy"), hidden->GetComponent<UiButton>());
}

TEST_F(UiInteractionTest, FingerTapPressesOnReleaseOverTheSameButton) {
    SceneObject* button = Button("BuyButton", "Buy", {100, 100}, {300, 200});
    Shop* shop = button->AddComponent<Shop>("Buy");
    UiButton* b = button->GetComponent<UiButton>();

    engine.input().PressPointer({150, 150});
    Frame();
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(b->VisualState(), ButtonState::Pressed);
    EXPECT_EQ(shop->calls, 0) << "nothing happens until the finger lifts";
    // A frame with the finger held still and no new event must not trigger the press.
    Frame();
    engine.input().ReleasePointer();
    Frame();
    EXPECT_EQ(shop->calls, 1);
    EXPECT_FALSE(b->pressed());
    // The release has been used up by now, so another frame must not count it again.
    Frame();
    EXPECT_EQ(shop->calls, 1) << "one tap, one press";

    // Down and up inside one frame still taps.
    engine.input().PressPointer({150, 150});
    // Both events are waiting when the frame runs, so the UI must handle the press as well as the
    // release and not just the final, lifted state.
    engine.input().ReleasePointer();
    Frame();
    EXPECT_EQ(shop->calls, 2);

    // Slid off before lifting: no tap.
    engine.input().PressPointer({150, 150});
    Frame();
    // The move and the release land in the same frame, so the release must be judged at (600,
    // 600), outside the button, and not where the finger was a frame ago.
    engine.input().MovePointer({600, 600});
    engine.input().ReleasePointer();
    Frame();
    EXPECT_EQ(shop->calls, 2);
    EXPECT_FALSE(b->pressed());

    // Down elsewhere, up over the button: no tap either.
    engine.input().PressPointer({600, 600});
    Frame();
    // The finger lifts over the button, but the press began outside it, and a tap needs both ends
    // on the same button.
    engine.input().MovePointer({150, 150});
    engine.input().ReleasePointer();
    Frame();
    EXPECT_EQ(shop->calls, 2);
}

// Records, during Update, whether the press began over the UI.
class DragReader : public Script {
public:
    // Set by the test after the component is added and before the first frame, because Update uses
    // it without a null check.
    UiSystem* ui = nullptr;
    int downs = 0, downsOverUi = 0;
    void Update() override {
        // True only in the frame where a press begins, so held and dragged frames are not counted:
        // the test below runs several frames but expects two downs.
        if (!input().PointerDown()) return;
        ++downs;
        // Asked from inside Update on purpose: the UI must have judged the new press before
        // scripts run, or a game script would react to a touch meant for a button.
        if (ui->PressStartedOverUi()) ++downsOverUi;
    }
};

TEST_F(UiInteractionTest, PressStartedOverUiHoldsForTheWholeDragAndIsRightDuringUpdate) {
    Button("BuyButton", "Buy", {0, 0}, {100, 100});
    DragReader* reader = scene.CreateObject("joystick")->AddComponent<DragReader>();
    reader->ui = &ui;

    engine.input().PressPointer({50, 50});
    Frame();
    EXPECT_EQ(reader->downsOverUi, 1);
    engine.input().MovePointer({700, 400});  // dragged off the button
    Frame();
    // The two queries part here. The first remembers where the press began, at (50, 50) on the
    // button; the second looks at where the pointer is now, at (700, 400) over nothing.
    EXPECT_TRUE(ui.PressStartedOverUi());
    EXPECT_FALSE(ui.IsPointerOverUi());
    engine.input().ReleasePointer();
    Frame();

    // The same point the earlier drag passed through, but this time the press begins there, so the
    // answer from the first press must not carry over.
    engine.input().PressPointer({700, 400});
    Frame();
    EXPECT_EQ(reader->downs, 2);
    EXPECT_EQ(reader->downsOverUi, 1) << "a press on the play field is the game's";
    EXPECT_FALSE(ui.PressStartedOverUi());
}

TEST_F(UiInteractionTest, SliderFollowsTheFingerAlongItsRect) {
    SceneObject* o = Box("volume", {100, 100}, {300, 120});
    UiSlider* slider = o->AddComponent<UiSlider>();
    // Starts outside the range the slider reports here, so a callback that never ran would show up
    // as -1.
    float reported = -1;
    slider->onChange = [&](float v) { reported = v; };

    engine.input().PressPointer({150, 110});
    Frame();
    // The box spans x from 100 to 300, so x = 150 gives (150 - 100) / 200 = 0.25.
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    engine.input().MovePointer({250, 500});  // off the rect vertically: still dragging
    Frame();
    // Only x counts once the drag has begun: (250 - 100) / 200 = 0.75, whatever the height of the
    // finger.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // Far past the right end, where the same sum would give 4, so the value has to be clamped to
    // 1. The release follows in the same frame, and this last move must still be applied.
    engine.input().MovePointer({900, 500});
    engine.input().ReleasePointer();
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FLOAT_EQ(reported, 1.0f);
    // At x = 100 a live drag would pull the value to 0, so an unchanged 1 shows that the release
    // ended it.
    engine.input().MovePointer({100, 110});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "released: no more dragging";
}

}  // namespace
}  // namespace sp
