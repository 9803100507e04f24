// The root of a screen-space UI tree. UI elements are components on the objects
// below it, laid out by UiRect in reference pixels that scale with the screen.
// It answers hit tests, turns pointer presses into button taps, lets the
// automation tap buttons by name and describes what is on screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiBindings.h"
#include "engine/ui/UiRect.h"

namespace sp {

class UiButton;
class UiGraphic;
class UiSelectable;
class UiSlider;
class UiSystem;

class Canvas : public Component {
public:
    ~Canvas() override;

    glm::vec2 referenceResolution{1280, 720};  // reference pixels, both > 0
    // How the scale follows the screen: 0 by width, 1 by height, between blends
    // the two (geometrically), so a wide phone and a tall tablet both fit.
    float matchWidthOrHeight = 0.5f;  // 0..1
    int sortOrder = 0;                // higher canvases draw over and take taps before lower ones

    // Screen pixels per reference pixel on a screen of this size (1 for a degenerate size).
    float ScaleFactor(glm::vec2 screenSize) const;
    float ScaleFactor() const { return ScaleFactor(ScreenSize()); }
    // The engine input's screen size.
    glm::vec2 ScreenSize() const;

    // Callbacks for buttons under this canvas whose binding no script defines.
    UiBindings& bindings() { return bindings_; }
    void Bind(std::string name, std::function<void()> callback) {
        bindings_.Bind(std::move(name), std::move(callback));
    }

    // The top-most live, raycast-target graphic under the point: later siblings and
    // children draw over earlier ones. Inactive branches, canvas groups that let taps
    // through and groups faded to 0 are skipped.
    UiGraphic* HitTest(glm::vec2 screenPoint) const;
    bool IsOverUi(glm::vec2 screenPoint) const { return HitTest(screenPoint) != nullptr; }

    // A finger: down over a button holds it pressed, up over the same button taps it;
    // down over a slider drags it until up. Down returns whether it landed on this
    // canvas's UI; up returns whether a button was tapped.
    bool PointerDown(glm::vec2 screenPoint);
    void PointerMove(glm::vec2 screenPoint);
    bool PointerUp(glm::vec2 screenPoint);
    // Drops a press in progress without tapping.
    void CancelPointer();

    // A button by binding, else by object name; live, interactable ones first.
    UiButton* FindButton(std::string_view name) const;
    // Taps the button FindButton gives, if it is live and interactable; returns
    // whether a bound operation ran.
    bool TapByName(std::string_view name);

    // The first T on an object of this name below the canvas, active or not.
    template <class T>
    T* FindElement(std::string_view objectName) const {
        T* found = nullptr;
        VisitTree(*gameObject(), [&](const SceneObject& o) {
            if (o.name == objectName) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    // {"name", "sortOrder", "scale", "texts": {object name: plain text of live texts},
    //  "elements": [{"name", "path", "active", "alpha", "rect": [x, y, w, h], and per
    //  element kind "text", "image", "button", "slider", "dropdown"}]}.
    // Inactive elements are listed only when asked for.
    void Describe(nlohmann::json& out, bool includeInactive = false) const;

    // Depth-first in draw order, inactive branches included; stops when f returns false.
    // Nested canvases are their own trees and are not entered.
    template <class F>
    void VisitTree(const SceneObject& object, F&& f) const {
        VisitTreeImpl(object, f);
    }

private:
    friend class UiSystem;
    void BecameLive() override;
    void BecameDormant() override;

    template <class F>
    bool VisitTreeImpl(const SceneObject& object, F& f) const {
        if (&object != gameObject() && object.GetComponent<Canvas>()) return true;
        if (!f(object)) return false;
        for (int i = 0; i < object.transform.ChildCount(); ++i)
            if (!VisitTreeImpl(*object.transform.GetChild(i)->gameObject(), f)) return false;
        return true;
    }
    void HitWalk(const SceneObject& object, const ScreenRect& parentRect, float scale, float alpha,
                 glm::vec2 point, UiGraphic*& best) const;
    // The control a hit on `object` works: the nearest selectable on it or above, within this canvas.
    UiSelectable* SelectableAbove(const SceneObject& object) const;
    void DragSlider(UiSlider& slider, glm::vec2 screenPoint) const;

    UiBindings bindings_;
    Ref<UiButton> pressed_;       // held down by the pointer
    Ref<UiSlider> dragged_;       // being dragged by the pointer
    UiSystem* system_ = nullptr;  // the system listing this canvas while live
};

}  // namespace sp
