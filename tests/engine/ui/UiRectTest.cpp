// Layout: anchored rects for the common anchor and pivot cases, rects nesting
// through the hierarchy, and the canvas scale on screens of other sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace sp {
namespace {

constexpr glm::vec2 kReference{1280, 720};

void ExpectRect(const ScreenRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

class UiRectTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* root = engine.scene().CreateObject("HUD");
    Canvas* canvas = root->AddComponent<Canvas>();

    UiRect* Element(const char* name, SceneObject* parent) {
        return engine.scene().CreateObject(name, &parent->transform)->AddComponent<UiRect>();
    }
};

struct AnchorCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    glm::vec2 expectMin, expectMax;
};

class AnchoredRect : public UiRectTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchoredRect, ResolvesToThePixelRect) {
    const AnchorCase& c = GetParam();
    UiRect* rect = Element("e", root);
    rect->SetAnchors(c.anchorMin, c.anchorMax);
    rect->pivot = c.pivot;
    rect->anchoredPosition = c.position;
    rect->sizeDelta = c.size;
    ExpectRect(rect->ComputeScreenRect(kReference), c.expectMin, c.expectMax);
}

using A = AnchorCase;
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchoredRect,
    ::testing::Values(
        A{"Centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {590, 335}, {690, 385}},
        A{"BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        A{"TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {1070, 610}, {1270, 710}},
        A{"StretchedWithMargins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20}, {1270, 700}},
        A{"StretchedPivotIgnored", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
        A{"TopBar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}, {0, 640}, {1280, 720}},
        A{"TopLeftPivot", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 100}, {640, 260}, {740, 360}},
        A{"RightEdge", {1, .5f}, {1, .5f}, {.5f, .5f}, {-100, 50}, {40, 40}, {1160, 390}, {1200, 430}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UiRectTest, ChildRectsNestInTheirParentsAndPlainObjectsPassThrough) {
    UiRect* panel = Element("panel", root);
    panel->SetAnchors({0, 0}, {0, 0});
    panel->pivot = {0, 0};
    panel->anchoredPosition = {100, 50};
    panel->sizeDelta = {400, 300};

    // Top-right corner of the panel, hanging inward.
    UiRect* badge = Element("badge", panel->gameObject());
    badge->SetAnchors({1, 1}, {1, 1});
    badge->pivot = {1, 1};
    badge->sizeDelta = {50, 50};
    ExpectRect(badge->ComputeScreenRect(kReference), {450, 300}, {500, 350});

    // A grouping object without a rect: its children lay out in the panel's rect.
    SceneObject* group = engine.scene().CreateObject("group", &panel->transform());
    UiRect* fill = Element("fill", group);
    fill->Stretch();
    ExpectRect(fill->ComputeScreenRect(kReference), {100, 50}, {500, 350});

    // Moving the parent moves the child.
    panel->anchoredPosition = {0, 0};
    ExpectRect(badge->ComputeScreenRect(kReference), {350, 250}, {400, 300});
}

struct ScaleCase {
    glm::vec2 screen;
    float match;
    float expect;
};

class CanvasScale : public UiRectTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, FollowsWidthHeightOrABlend) {
    const ScaleCase& c = GetParam();
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(c.screen), c.expect, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasScale,
                         ::testing::Values(ScaleCase{{1280, 720}, 0.5f, 1}, ScaleCase{{2560, 1440}, 0.5f, 2},
                                           ScaleCase{{640, 360}, 0.5f, 0.5f}, ScaleCase{{2560, 720}, 0, 2},
                                           ScaleCase{{2560, 720}, 1, 1},
                                           ScaleCase{{2560, 720}, 0.5f, std::sqrt(2.0f)},
                                           ScaleCase{{1280, 1440}, 0.5f, std::sqrt(2.0f)},
                                           ScaleCase{{1920, 1080}, 0.25f, 1.5f},
                                           ScaleCase{{0, 720}, 0.5f, 1}));

TEST_F(UiRectTest, ScaledCanvasScalesOffsetsAndSizesButNotAnchors) {
    UiRect* button = Element("button", root);
    button->SetAnchors({1, 0}, {1, 0});
    button->pivot = {1, 0};
    button->anchoredPosition = {-20, 20};
    button->sizeDelta = {200, 100};
    // Twice the reference size: the margin and size double, the corner stays the corner.
    ExpectRect(button->ComputeScreenRect({2560, 1440}), {2560 - 40 - 400, 40}, {2560 - 40, 240});

    UiRect* stretched = Element("stretched", root);
    stretched->Stretch();
    stretched->sizeDelta = {-100, 0};
    ExpectRect(stretched->ComputeScreenRect({2560, 1440}), {100, 0}, {2460, 1440});
}

TEST_F(UiRectTest, MovingThePivotOntoAScreenPointGoesThroughParentsAndScale) {
    // A nested, stretched parent with margins, on a screen twice the reference size.
    UiRect* panel = Element("panel", root);
    panel->SetAnchors({0.1f, 0.2f}, {0.7f, 0.9f});
    panel->sizeDelta = {-40, -20};
    panel->anchoredPosition = {15, -5};
    UiRect* hand = Element("hand", panel->gameObject());
    hand->SetAnchors({0.2f, 0.3f}, {0.6f, 0.3f});
    hand->pivot = {0.25f, 0.75f};
    hand->sizeDelta = {80, 60};
    const glm::vec2 screen{2560, 1440};
    for (glm::vec2 point : {glm::vec2(1000, 700), glm::vec2(0, 0), glm::vec2(2500, 1400)}) {
        hand->MovePivotTo(point, screen);
        glm::vec2 at = hand->PivotScreenPoint(screen);
        EXPECT_NEAR(at.x, point.x, 1e-2f);
        EXPECT_NEAR(at.y, point.y, 1e-2f);
    }
    // The offset is in reference pixels: one screen pixel is half of one here.
    glm::vec2 before = hand->anchoredPosition;
    hand->MovePivotTo(hand->PivotScreenPoint(screen) + glm::vec2(10, 0), screen);
    EXPECT_NEAR(hand->anchoredPosition.x - before.x, 5, 1e-3f);
}

TEST_F(UiRectTest, AnElementsOwnScaleGrowsItAboutItsPivotAndItsTextWithIt) {
    UiRect* panel = Element("panel", root);
    panel->SetAnchors({0, 0}, {0, 0});
    panel->pivot = {0, 1};
    panel->anchoredPosition = {100, 300};
    panel->sizeDelta = {200, 100};
    UiRect* label = Element("label", panel->gameObject());
    label->Stretch();
    UiRect* icon = Element("icon", panel->gameObject());
    icon->sizeDelta = {40, 40};

    // A pulse on the panel: it grows from its top-left pivot, and what stretches or is anchored
    // inside grows or moves with it; a fixed-size child keeps its size.
    panel->transform().SetLocalScale({1.5f, 1.5f, 1});
    ExpectRect(panel->ComputeScreenRect(kReference), {100, 150}, {400, 300});
    ExpectRect(label->ComputeScreenRect(kReference), {100, 150}, {400, 300});
    ExpectRect(icon->ComputeScreenRect(kReference), {230, 205}, {270, 245});
    EXPECT_FLOAT_EQ(UiRect::GrowthOf(*label->gameObject()), 1.5f);

    // A pulse on the child alone, about its centre; growth multiplies down the tree, not the canvas's.
    icon->transform().SetLocalScale({2, 2, 1});
    ExpectRect(icon->ComputeScreenRect(kReference), {210, 185}, {290, 265});
    EXPECT_FLOAT_EQ(UiRect::GrowthOf(*icon->gameObject()), 3.0f);
    root->transform.SetLocalScale({4, 4, 4});
    EXPECT_FLOAT_EQ(UiRect::GrowthOf(*icon->gameObject()), 3.0f);
}

}  // namespace
}  // namespace sp
