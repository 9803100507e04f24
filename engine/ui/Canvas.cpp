/*
 * Answers pointer and automation requests for one UI tree by walking it on demand: no rectangle or
 * hit result is kept between calls, so each query starts from the current screen size. A press
 * goes through HitTest to the nearest selectable above the graphic found, and the control it holds
 * stays in pressed_ or dragged_ until release or cancel. FindButton and Describe use VisitTree
 * instead, so they also reach elements that a finger could not hit.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace sp {

Canvas::~Canvas() {
    if (system_) system_->Remove(*this);
}

void Canvas::BecameLive() {
    if (UiSystem* system = engine().GetSystem<UiSystem>()) system->Add(*this);
}

void Canvas::BecameDormant() {
    // A button held when the canvas goes dormant would otherwise stay pressed, and a later release
    // could still tap it.
    CancelPointer();
    if (system_) system_->Remove(*this);
}

float Canvas::ScaleFactor(glm::vec2 screenSize) const {
    // A zero or negative size would give the divisions and logarithms below no usable result.
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    // Blending in log space keeps the factor symmetric: twice as wide and half as
    // tall at 0.5 gives 1, not 1.25.
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 1280x720 reference, a 2560x720 screen has logs 1 and 0: match 0 gives 2, match 1
    // gives 1, and 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::ScreenSize() const {
    return engine().input().screenSize;
}

// ---- Hit testing ----

UiGraphic* Canvas::HitTest(glm::vec2 screenPoint) const {
    if (!isActiveAndEnabled()) return nullptr;
    glm::vec2 screen = ScreenSize();
    UiGraphic* best = nullptr;
    HitWalk(*gameObject(), ScreenRect{{0, 0}, screen}, ScaleFactor(screen), 1.0f, screenPoint, best);
    return best;
}

// Walks parents before children and overwrites `best` on each match instead of stopping, so the
// last match in draw order is what remains. The rectangle and the product of group alphas are
// passed down, which saves climbing back up for every object.
void Canvas::HitWalk(const SceneObject& object, const ScreenRect& parentRect, float scale, float alpha,
                     glm::vec2 point, UiGraphic*& best) const {
    // Branches that cannot be hit: hidden, let taps through, faded out, or another canvas.
    if (!object.activeInHierarchy()) return;
    bool isRoot = &object == gameObject();
    if (!isRoot && object.GetComponent<Canvas>()) return;
    // A disabled group neither fades nor lets taps through. Returning here drops the whole branch,
    // so a group deeper down cannot turn blocking back on.
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>(); g && g->enabled()) {
        if (!g->blocksRaycasts) return;
        alpha *= g->alpha();
    }
    if (alpha <= 0) return;

    // This object's rect, then its graphics: a later hit draws over an earlier one.
    const UiRect* own = isRoot ? nullptr : object.GetComponent<UiRect>();
    ScreenRect rect = own ? own->RectWithin(parentRect, scale) : parentRect;
    if (rect.Contains(point))
        for (const auto& c : object.components())
            if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled())
                best = g;

    // Children are visited even when the point misses this rectangle, so a child that sticks out
    // of its parent can still be hit.
    for (int i = 0; i < object.transform.ChildCount(); ++i)
        HitWalk(*object.transform.GetChild(i)->gameObject(), rect, scale, alpha, point, best);
}

UiSelectable* Canvas::SelectableAbove(const SceneObject& object) const {
    // The canvas object itself is checked before the loop breaks, so a selectable on it counts,
    // but nothing above it does.
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        if (auto* s = t->gameObject()->GetComponent<UiSelectable>()) return s;
        if (t->gameObject() == gameObject()) break;
    }
    return nullptr;
}

// ---- Pointer ----

bool Canvas::PointerDown(glm::vec2 screenPoint) {
    // A second press without a release in between abandons the first, so two controls are never
    // held at once.
    CancelPointer();
    UiGraphic* hit = HitTest(screenPoint);
    if (!hit) return false;
    UiSelectable* control = SelectableAbove(*hit->gameObject());
    // Plain graphics and locked controls still consume the press, although nothing is held
    // afterwards.
    if (!control || !control->IsInteractable()) return true;
    if (auto* button = dynamic_cast<UiButton*>(control)) {
        pressed_ = button;
        button->SetPressed(true);
    } else if (auto* slider = dynamic_cast<UiSlider*>(control)) {
        dragged_ = slider;
        // The slider jumps to the finger at once, without waiting for a move.
        DragSlider(*slider, screenPoint);
    }
    return true;
}

void Canvas::PointerMove(glm::vec2 screenPoint) {
    // A slider locked during the drag stops following but stays held, so it follows again if
    // unlocked before the release.
    if (UiSlider* slider = dragged_.get(); slider && slider->IsInteractable())
        DragSlider(*slider, screenPoint);
}

bool Canvas::PointerUp(glm::vec2 screenPoint) {
    // Applies the release position to a dragged slider before the hold is dropped.
    PointerMove(screenPoint);
    dragged_ = nullptr;
    UiButton* button = pressed_.get();
    // Cleared before Press runs, so an operation that calls back into this canvas finds no press
    // in progress.
    pressed_ = nullptr;
    if (!button) return false;
    button->SetPressed(false);
    // Released elsewhere (the finger slid off) or locked meanwhile: no tap.
    UiGraphic* hit = HitTest(screenPoint);
    // Controls are compared, not graphics: pressing a button's label and releasing on its
    // background is still a tap.
    if (!hit || SelectableAbove(*hit->gameObject()) != button || !button->IsInteractable()) return false;
    button->Press();
    // True means the button was tapped, even if its binding reached nothing, because the result of
    // Press is not used.
    return true;
}

void Canvas::CancelPointer() {
    if (UiButton* button = pressed_.get()) button->SetPressed(false);
    pressed_ = nullptr;
    dragged_ = nullptr;
}

void Canvas::DragSlider(UiSlider& slider, glm::vec2 screenPoint) const {
    glm::vec2 screen = ScreenSize();
    ScreenRect rect = UiRect::RectOf(*slider.gameObject(), screen, ScaleFactor(screen));
    float width = rect.Size().x;
    // Avoids dividing by zero; the slider keeps its value.
    if (width <= 0) return;
    // Only x matters. With a left edge at 100 and a width of 200, x = 150 gives 0.25, and x = 400
    // gives 1.5, clamped to 1.
    slider.SetNormalizedValue(std::clamp((screenPoint.x - rect.min.x) / width, 0.0f, 1.0f));
}

// ---- Automation ----

UiButton* Canvas::FindButton(std::string_view name) const {
    // Best first: binding and live, name and live, binding, name.
    UiButton* candidates[4] = {nullptr, nullptr, nullptr, nullptr};
    // Each slot keeps its first match in draw order. A live button matched by object name (slot 1)
    // beats a locked one matched by binding (slot 2).
    VisitTree(*gameObject(), [&](const SceneObject& o) {
        if (auto* b = o.GetComponent<UiButton>()) {
            bool live = b->IsInteractable();
            if (b->binding == name && !candidates[live ? 0 : 2]) candidates[live ? 0 : 2] = b;
            if (o.name == name && !candidates[live ? 1 : 3]) candidates[live ? 1 : 3] = b;
        }
        // Nothing can beat slot 0, so the walk ends once it is filled.
        return candidates[0] == nullptr;
    });
    for (UiButton* b : candidates)
        if (b) return b;
    return nullptr;
}

bool Canvas::TapByName(std::string_view name) {
    UiButton* button = FindButton(name);
    return button && button->Tap();
}

void Canvas::Describe(nlohmann::json& out, bool includeInactive) const {
    glm::vec2 screen = ScreenSize();
    float scale = ScaleFactor(screen);
    out = nlohmann::json::object();
    out["name"] = gameObject()->name;
    out["sortOrder"] = sortOrder;
    out["scale"] = scale;
    // Adding "elements" leaves this reference valid, because nlohmann::json keeps object members
    // in a std::map, whose nodes do not move on insertion.
    nlohmann::json& texts = out["texts"] = nlohmann::json::object();
    nlohmann::json& elements = out["elements"] = nlohmann::json::array();

    VisitTree(*gameObject(), [&](const SceneObject& o) {
        const auto* text = o.GetComponent<UiText>();
        const auto* image = o.GetComponent<UiImage>();
        const auto* button = o.GetComponent<UiButton>();
        const auto* slider = o.GetComponent<UiSlider>();
        const auto* dropdown = o.GetComponent<UiDropdown>();
        // Returning true skips only this object; its children are still visited.
        if (!text && !image && !button && !slider && !dropdown) return true;
        bool active = o.activeInHierarchy();
        if (!active && !includeInactive) return true;

        std::string path = o.name;
        // For an object below the canvas, the canvas's own name is left out: Play inside Row
        // inside Panel gives "Panel/Row/Play".
        for (const Transform* t = o.transform.Parent(); t && t->gameObject() != gameObject(); t = t->Parent())
            path = t->gameObject()->name + "/" + path;
        ScreenRect rect = UiRect::RectOf(o, screen, scale);
        nlohmann::json e = {{"name", o.name},
                            {"path", path},
                            {"active", active},
                            {"alpha", CanvasGroup::AlphaAt(o)},
                            {"rect", {rect.min.x, rect.min.y, rect.Size().x, rect.Size().y}}};
        if (text) {
            e["text"] = text->PlainText();
            // When live texts share an object name, the first in draw order keeps the entry; the
            // others appear only under "elements".
            if (active && text->enabled() && !texts.contains(o.name)) texts[o.name] = text->PlainText();
        }
        if (image) e["image"] = {{"sprite", image->sprite}, {"fill", image->fillAmount()}};
        if (button)
            e["button"] = {{"binding", button->binding},
                           {"interactable", button->IsInteractable()},
                           {"pressed", button->pressed()}};
        if (slider)
            e["slider"] = {{"value", slider->value()},
                           {"min", slider->minValue()},
                           {"max", slider->maxValue()},
                           {"interactable", slider->IsInteractable()}};
        if (dropdown)
            e["dropdown"] = {{"value", dropdown->value()},
                             {"options", dropdown->options()},
                             {"interactable", dropdown->IsInteractable()}};
        elements.push_back(std::move(e));
        return true;
    });
}

}  // namespace sp
