/*
 * Each frame turns the pointer's state into which hand image shows and where both sit. The press
 * point is the zero of the drag, and both images move together, so swapping them does not shift
 * the hand's anchored position.
 */
#include "game/tutorial/TapTutorail.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/UiRect.h"

namespace sp::game {

namespace {
// Scales v down to the given length and keeps its direction; shorter vectors pass unchanged. (30,
// 40) is 50 long, so with length 25 it becomes (15, 20).
glm::vec2 ShortenedTo(glm::vec2 v, float length) {
    float l = glm::length(v);
    return l > length && l > 0 ? v * (length / l) : v;
}
}  // namespace

void TapTutorail::Update() {
    const Input& in = input();
    bool acted = false;
    // Press, hold and release are separate tests: one frame can see all of them.
    if (in.PointerDown()) {
        ShowPressed(true);
        firstMousePos = in.PointerPosition();
        acted = true;
    }
    if (in.PointerHeld()) {
        lastMousePos = in.PointerPosition();
        PlaceHands(ShortenedTo(lastMousePos - firstMousePos, offset));
        acted = true;
    }
    if (in.PointerUp()) {
        ShowPressed(false);
        // alwaysFollow wins over resetMouse: with both set, the hand stays at its drag offset.
        if (!alwaysFollow && resetMouse) PlaceHandsOnOrigin();
        return;
    }
    // Before the first press both points are zero, so this puts the hands at zero displacement.
    if (!acted && alwaysFollow) PlaceHands(ShortenedTo(lastMousePos - firstMousePos, offset));
}

void TapTutorail::ShowPressed(bool pressed) {
    if (basicHandImage) basicHandImage->gameObject()->SetActive(!pressed);
    if (clickHandImage) clickHandImage->gameObject()->SetActive(pressed);
}

void TapTutorail::PlaceHands(glm::vec2 displacement) {
    if (clickHandImage) clickHandImage->anchoredPosition = displacement;
    if (basicHandImage) basicHandImage->anchoredPosition = displacement;
}

void TapTutorail::PlaceHandsOnOrigin() {
    if (!origin) return;
    glm::vec2 screen = input().screenSize;
    glm::vec2 at = origin->PivotScreenPoint(screen);
    if (clickHandImage) clickHandImage->MovePivotTo(at, screen);
    if (basicHandImage) basicHandImage->MovePivotTo(at, screen);
}

bool TapTutorail::Pressed() const {
    return clickHandImage && clickHandImage->gameObject()->activeSelf();
}

// Gives zero when the image that should be showing is not set.
glm::vec2 TapTutorail::HandPosition() const {
    const Ref<UiRect>& shown = Pressed() ? clickHandImage : basicHandImage;
    return shown ? shown->anchoredPosition : glm::vec2(0);
}

}  // namespace sp::game
