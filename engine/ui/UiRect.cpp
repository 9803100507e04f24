/*
 * Turns anchors, pivot, offset and size into pixel rects. RectOf climbs to the canvas object or
 * the topmost parent, then resolves each UiRect inside its parent's rect on the way back, through
 * RectWithin. ComputeScreenRect supplies the canvas scale, and MovePivotTo solves the same formula
 * backwards for the offset.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace sp {

ScreenRect UiRect::RectWithin(const ScreenRect& parent, float scale) const {
    glm::vec2 parentSize = parent.Size();
    glm::vec2 anchorLo = parent.min + anchorMin * parentSize;
    glm::vec2 anchorHi = parent.min + anchorMax * parentSize;
    // In a parent 200 wide, anchors at 0.25 and 0.75 span 100; a sizeDelta of 20 at scale 2 makes
    // the width 140.
    glm::vec2 size = (anchorHi - anchorLo) + sizeDelta * scale;
    // The pivot is placed relative to the point the pivot picks between the anchors,
    // so a stretched rect with no offset fills its anchors whatever the pivot.
    glm::vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition * scale;
    const glm::vec3 grow = gameObject() ? gameObject()->transform.LocalScale() : glm::vec3(1);
    // Done after pivotAt is fixed, so the pivot stays put: width 100 grown by 1.2 about pivot 0.5
    // moves each side edge out by 10.
    size *= glm::vec2(grow.x, grow.y);
    ScreenRect r;
    r.min = pivotAt - size * pivot;
    r.max = r.min + size;
    return r;
}

float UiRect::GrowthOf(const SceneObject& object) {
    float growth = 1;
    // The walk stops at the canvas object and leaves its scale out; scales of 2 and 1.5 below it
    // give 3.
    for (const Transform* t = &object.transform; t && !t->gameObject()->GetComponent<Canvas>();
         t = t->Parent())
        growth *= t->LocalScale().y;
    return growth;
}

ScreenRect UiRect::ComputeScreenRect(glm::vec2 screenSize) const {
    const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    float scale = canvas ? canvas->ScaleFactor(screenSize) : 1.0f;
    return RectOf(*gameObject(), screenSize, scale);
}

glm::vec2 UiRect::PivotScreenPoint(glm::vec2 screenSize) const {
    ScreenRect r = ComputeScreenRect(screenSize);
    return r.min + r.Size() * pivot;
}

void UiRect::MovePivotTo(glm::vec2 screenPoint, glm::vec2 screenSize) {
    const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    float scale = canvas ? canvas->ScaleFactor(screenSize) : 1.0f;
    const Transform* parent = gameObject()->transform.Parent();
    ScreenRect parentRect = parent && !gameObject()->GetComponent<Canvas>()
                                ? RectOf(*parent->gameObject(), screenSize, scale)
                                : ScreenRect{{0, 0}, screenSize};
    // Where the pivot would sit with no offset; the offset is the rest, in reference pixels.
    glm::vec2 anchorLo = parentRect.min + anchorMin * parentRect.Size();
    glm::vec2 anchorHi = parentRect.min + anchorMax * parentRect.Size();
    glm::vec2 pivotAtZero = anchorLo + (anchorHi - anchorLo) * pivot;
    // Undoes the scaling in RectWithin: 30 pixels away at scale 2 stores 15. Local scale plays no
    // part, as it never moves the pivot.
    anchoredPosition = (screenPoint - pivotAtZero) / scale;
}

ScreenRect UiRect::RectOf(const SceneObject& object, glm::vec2 screenSize, float scale) {
    const ScreenRect screen{{0, 0}, screenSize};
    // Tested before the parent, so the climb ends here even when the canvas sits under other
    // objects.
    if (object.GetComponent<Canvas>()) return screen;
    const Transform* parent = object.transform.Parent();
    ScreenRect parentRect = parent ? RectOf(*parent->gameObject(), screenSize, scale) : screen;
    const UiRect* own = object.GetComponent<UiRect>();
    return own ? own->RectWithin(parentRect, scale) : parentRect;
}

}  // namespace sp
