/*
 * Routes the pointer to canvases and lists the live canvases and world overlays, which it does not
 * own. Each listed object points back through system_, and Add, Remove and the destructor keep
 * that pointer in step with the lists. AfterUpdate gives a press to the top-most canvas hit, then
 * sends the moves and the release to that same canvas wherever the finger goes. Hit tests and
 * button searches share the order set by Above.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"

namespace sp {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine.scene().ForEachObject([this](SceneObject& o) {
        for (const auto& c : o.components()) {
            // Dormant components are skipped; an overlay adds itself from BecameLive when it
            // wakes.
            if (!c->isActiveAndEnabled()) continue;
            if (auto* canvas = dynamic_cast<Canvas*>(c.get())) Add(*canvas);
            if (auto* overlay = dynamic_cast<WorldOverlay*>(c.get())) Add(*overlay);
        }
    });
}

UiSystem::~UiSystem() {
    // Whatever outlives the system must not call back into it.
    for (Canvas* c : canvases_) c->system_ = nullptr;
    for (WorldOverlay* o : overlays_) o->system_ = nullptr;
}

void UiSystem::Add(Canvas& canvas) {
    // The back pointer marks what is already listed, so a second Add makes no duplicate entry.
    if (canvas.system_ == this) return;
    canvas.system_ = this;
    canvases_.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    if (canvas.system_ != this) return;
    canvas.system_ = nullptr;
    std::erase(canvases_, &canvas);
    // Otherwise the next move or release would go to a canvas that is no longer listed.
    if (pressCanvas_ == &canvas) pressCanvas_ = nullptr;
}

void UiSystem::Add(WorldOverlay& overlay) {
    if (overlay.system_ == this) return;
    overlay.system_ = this;
    overlays_.push_back(&overlay);
}

void UiSystem::Remove(WorldOverlay& overlay) {
    if (overlay.system_ != this) return;
    overlay.system_ = nullptr;
    std::erase(overlays_, &overlay);
}

void UiSystem::AfterUpdate(float /*dt*/) {
    const Input& input = engine_.input();
    glm::vec2 point = input.PointerPosition();

    // Press: only the top-most canvas under the finger takes it.
    if (input.PointerDown()) {
        // An earlier press that has not been released is cancelled first, so at most one canvas
        // holds a press.
        if (pressCanvas_) pressCanvas_->CancelPointer();
        pressCanvas_ = TopCanvasAt(point);
        // Kept apart from pressCanvas_, which is cleared on release, so PressStartedOverUi can
        // still answer on the release frame.
        pressOverUi_ = pressCanvas_ != nullptr;
        if (pressCanvas_) pressCanvas_->PointerDown(point);
    }

    // Hold, then release (both in one frame for a quick tap).
    if (pressCanvas_ && input.PointerHeld()) pressCanvas_->PointerMove(point);
    if (input.PointerUp() && pressCanvas_) {
        Canvas* canvas = pressCanvas_;
        // Cleared before the call, so code run by the release finds no press under way here.
        pressCanvas_ = nullptr;
        canvas->PointerUp(point);
    }
}

bool UiSystem::Above(size_t a, size_t b) const {
    if (canvases_[a]->sortOrder != canvases_[b]->sortOrder)
        return canvases_[a]->sortOrder > canvases_[b]->sortOrder;
    // Add appends and std::erase keeps the order, so a larger index went live later.
    return a > b;
}

Canvas* UiSystem::TopCanvasAt(glm::vec2 screenPoint, UiGraphic** hit) const {
    size_t best = canvases_.size();
    UiGraphic* bestHit = nullptr;
    for (size_t i = 0; i < canvases_.size(); ++i) {
        // A canvas below the best hit is skipped untested. One without a hit never becomes best,
        // so the point falls through to those beneath.
        if (best != canvases_.size() && !Above(i, best)) continue;
        if (UiGraphic* h = canvases_[i]->HitTest(screenPoint)) {
            best = i;
            bestHit = h;
        }
    }
    if (hit) *hit = bestHit;
    return best == canvases_.size() ? nullptr : canvases_[best];
}

UiGraphic* UiSystem::HitTest(glm::vec2 screenPoint) const {
    UiGraphic* hit = nullptr;
    TopCanvasAt(screenPoint, &hit);
    return hit;
}

bool UiSystem::IsPointerOverUi() const {
    return IsOverUi(engine_.input().PointerPosition());
}

bool UiSystem::PressStartedOverUi() const {
    const Input& input = engine_.input();
    // Before this system has seen this frame's press (during Update), look now.
    if (input.PointerDown()) return IsPointerOverUi();
    // The flag outlives the press, so the input state must confirm that one is held or just
    // ending.
    return pressOverUi_ && (input.PointerHeld() || input.PointerUp());
}

UiButton* UiSystem::FindButton(std::string_view name) const {
    // Top-most canvas first; a live button anywhere beats a dead one on top.
    UiButton* fallback = nullptr;
    std::vector<bool> done(canvases_.size(), false);
    // Each pass picks the highest canvas not yet done: sort orders 1, 3, 3 are visited as indexes
    // 2, 1, 0.
    for (size_t n = 0; n < canvases_.size(); ++n) {
        size_t top = canvases_.size();
        for (size_t i = 0; i < canvases_.size(); ++i)
            if (!done[i] && (top == canvases_.size() || Above(i, top))) top = i;
        done[top] = true;
        if (UiButton* b = canvases_[top]->FindButton(name)) {
            if (b->IsInteractable()) return b;
            if (!fallback) fallback = b;
        }
    }
    return fallback;
}

bool UiSystem::TapByName(std::string_view name) {
    UiButton* button = FindButton(name);
    // FindButton can return a button that is not interactable, so the result is whatever Tap
    // reports.
    return button && button->Tap();
}

void UiSystem::Describe(nlohmann::json& out, bool includeInactive) const {
    out = nlohmann::json::object();
    // Sorts a copy, because Above relies on canvases_ staying in the order they went live.
    std::vector<Canvas*> ordered = canvases_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    nlohmann::json& canvases = out["canvases"] = nlohmann::json::array();
    for (const Canvas* c : ordered) {
        nlohmann::json one;
        c->Describe(one, includeInactive);
        canvases.push_back(std::move(one));
    }
    nlohmann::json& labels = out["worldLabels"] = nlohmann::json::array();
    // Adding this key leaves the labels reference valid, because nlohmann::json keeps object
    // members in a std::map by default.
    nlohmann::json& bars = out["worldBars"] = nlohmann::json::array();
    for (const WorldOverlay* o : overlays_) {
        glm::vec3 p = o->WorldPosition();
        nlohmann::json position = {p.x, p.y, p.z};
        if (const auto* label = dynamic_cast<const WorldLabel*>(o))
            labels.push_back(
                {{"name", o->gameObject()->name}, {"text", PlainText(label->text)}, {"position", position}});
        else if (const auto* bar = dynamic_cast<const WorldBar*>(o))
            bars.push_back({{"name", o->gameObject()->name}, {"fill", bar->fill()}, {"position", position}});
    }
}

}  // namespace sp
