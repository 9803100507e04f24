// The start screen's hand at release, for each way it may be set up, and its
// rest point found through the layout of another parent.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/tutorial/TapTutorail.h"

namespace sp::game::testing {
namespace {

constexpr glm::vec2 kScreen{1280, 720};

class TapTutorailTest : public ::testing::Test {
protected:
    void Build(bool alwaysFollow, bool resetMouse) {
        engine.AddSystem<UiSystem>(engine);
        engine.input().screenSize = kScreen;
        SceneObject* canvas = engine.scene().CreateObject("Overlay", nullptr, false);
        canvas->AddComponent<Canvas>();
        SceneObject* pad = Element("Pad", canvas, {0, -100}, {0.5f, 0.5f});
        // The rest point lies in another parent, off its anchor: the hands go to where it is on screen.
        SceneObject* elsewhere = Element("Elsewhere", canvas, {-300, 50}, {0.5f, 0.5f});
        origin = Element("Origin", elsewhere, {20, 10}, {0.5f, 0.5f})->GetComponent<UiRect>();
        basic = Element("Basic", pad, {0, 0}, {0.4f, 0.7f})->GetComponent<UiRect>();
        click = Element("Click", pad, {0, 0}, {0.4f, 0.7f})->GetComponent<UiRect>();
        click->gameObject()->SetActive(false);
        hand = canvas->AddComponent<TapTutorail>();
        hand->clickHandImage = click;
        hand->basicHandImage = basic;
        hand->origin = origin;
        hand->alwaysFollow = alwaysFollow;
        hand->resetMouse = resetMouse;
        hand->offset = 100;
        canvas->SetActive(true);
        engine.Frame(kDt);
    }
    SceneObject* Element(const char* name, SceneObject* parent, glm::vec2 at, glm::vec2 pivot) {
        SceneObject* o = engine.scene().CreateObject(name, &parent->transform);
        auto* rect = o->AddComponent<UiRect>();
        rect->anchoredPosition = at;
        rect->pivot = pivot;
        rect->sizeDelta = {90, 90};
        return o;
    }
    // Pressed at the screen's centre and dragged 300 px to the right, then released.
    void DragAndRelease() {
        engine.input().PressPointer({640, 360});
        engine.Frame(kDt);
        engine.input().MovePointer({940, 360});
        engine.Frame(kDt);
        engine.input().ReleasePointer();
        engine.Frame(kDt);
    }

    static constexpr float kDt = 1 / 60.0f;
    Engine engine;
    UiRect *origin = nullptr, *basic = nullptr, *click = nullptr;
    TapTutorail* hand = nullptr;
};

struct ReleaseCase {
    const char* what;
    bool alwaysFollow, resetMouse;
    bool onOrigin;        // at release the hands go to the rest point; else they stay at the drag
    bool heldAfterwards;  // later frames keep putting them at the last drag offset
};

class Release : public TapTutorailTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, PlacesTheHandsByTheirSetUp) {
    const ReleaseCase& c = GetParam();
    Build(c.alwaysFollow, c.resetMouse);
    DragAndRelease();
    EXPECT_TRUE(basic->gameObject()->activeSelf());
    EXPECT_FALSE(click->gameObject()->activeSelf());
    for (UiRect* h : {basic, click}) {
        if (c.onOrigin) {
            glm::vec2 rest = origin->PivotScreenPoint(kScreen), at = h->PivotScreenPoint(kScreen);
            EXPECT_NEAR(at.x, rest.x, 1e-3f);
            EXPECT_NEAR(at.y, rest.y, 1e-3f);
        } else {
            EXPECT_EQ(h->anchoredPosition, glm::vec2(100, 0)) << "the 300 px drag, shortened";
        }
    }
    // Something else moves the hands; the next frames put them back only when following.
    basic->anchoredPosition = click->anchoredPosition = {5, 5};
    engine.Frame(kDt);
    engine.Frame(kDt);
    glm::vec2 expected = c.heldAfterwards ? glm::vec2(100, 0) : glm::vec2(5, 5);
    EXPECT_EQ(basic->anchoredPosition, expected);
    EXPECT_EQ(click->anchoredPosition, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Release,
                         ::testing::Values(ReleaseCase{"SnapsBack", false, true, true, false},
                                           ReleaseCase{"AlwaysFollows", true, true, false, true},
                                           ReleaseCase{"AlwaysFollowsWithoutReset", true, false, false, true},
                                           ReleaseCase{"StaysPut", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace sp::game::testing
