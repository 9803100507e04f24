// The layout of a UI element: anchors into its parent's rect, a pivot, an
// offset and a size, resolved to a pixel rect with (0, 0) at the screen's
// bottom-left. Rects nest through the object hierarchy up to the Canvas.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace sp {

class SceneObject;

// A pixel rect on the screen, (0, 0) bottom-left.
struct ScreenRect {
    glm::vec2 min{0, 0};
    glm::vec2 max{0, 0};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included, so a tap on the border still lands.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class UiRect : public Component {
public:
    // Anchors are fractions of the parent rect; equal anchors pin a point, apart they stretch.
    glm::vec2 anchorMin{0.5f, 0.5f};   // [0, 1] each
    glm::vec2 anchorMax{0.5f, 0.5f};   // [0, 1] each, >= anchorMin
    glm::vec2 pivot{0.5f, 0.5f};       // fraction of this rect that sits at anchoredPosition
    glm::vec2 anchoredPosition{0, 0};  // reference pixels from the anchor point to the pivot
    glm::vec2 sizeDelta{100, 100};     // reference pixels added to the anchors' span

    // Shorthands for the common layouts.
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent exactly.
    void Stretch() {
        SetAnchors({0, 0}, {1, 1});
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    // This rect inside `parent` (pixels), with reference pixels scaled by `scale`. The object's own
    // local scale (x, y) then grows the rect about its pivot, so a scale tween pulses the element;
    // children are placed in the grown rect by their anchors.
    ScreenRect RectWithin(const ScreenRect& parent, float scale) const;
    // Pixel rect on a screen of this size, through the parents' rects and the canvas scale.
    ScreenRect ComputeScreenRect(glm::vec2 screenSize) const;
    // The screen point the pivot sits on.
    glm::vec2 PivotScreenPoint(glm::vec2 screenSize) const;
    // Sets anchoredPosition so that the pivot sits on `screenPoint`, whatever the parents.
    void MovePivotTo(glm::vec2 screenPoint, glm::vec2 screenSize);

    // The rect an object's UI occupies: its own UiRect inside its parent's, or
    // the parent's rect when it has none; the Canvas object covers the screen.
    static ScreenRect RectOf(const SceneObject& object, glm::vec2 screenSize, float scale);
    // How much bigger than laid out an object's text draws: the product of the local Y scales
    // of the object and its parents below the canvas.
    static float GrowthOf(const SceneObject& object);
};

}  // namespace sp
