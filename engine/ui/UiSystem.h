// Runs the UI each frame: reads the engine's pointer after Update and turns it
// into presses on the top-most canvas; lists the live canvases and world
// overlays for the front end; holds the game-wide button bindings.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/UiBindings.h"

namespace sp {

class Canvas;
class UiButton;
class UiGraphic;
class WorldOverlay;

class UiSystem : public FrameSystem {
public:
    // Adopts the canvases and overlays already live in the engine's scene.
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void AfterUpdate(float dt) override;

    // Callbacks for buttons on any canvas whose binding neither a script nor the canvas defines.
    UiBindings& bindings() { return bindings_; }
    void Bind(std::string name, std::function<void()> callback) {
        bindings_.Bind(std::move(name), std::move(callback));
    }

    // Live canvases and world overlays, in the order they went live.
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    const std::vector<WorldOverlay*>& worldOverlays() const { return overlays_; }

    // The top-most hit over all canvases (by sort order; among equals, the latest live).
    UiGraphic* HitTest(glm::vec2 screenPoint) const;
    bool IsOverUi(glm::vec2 screenPoint) const { return HitTest(screenPoint) != nullptr; }
    // At the input's pointer position now.
    bool IsPointerOverUi() const;
    // While a press is held (and on its release frame): whether it began over UI,
    // so the game ignores drags that start on a button. Correct during Update too.
    bool PressStartedOverUi() const;

    // Over all canvases, top-most first.
    UiButton* FindButton(std::string_view name) const;
    bool TapByName(std::string_view name);

    // {"canvases": [Canvas::Describe...] by sort order, "worldLabels": [{"name", "text",
    //  "position"}], "worldBars": [{"name", "fill", "position"}]}.
    void Describe(nlohmann::json& out, bool includeInactive = false) const;

    // Used by Canvas and WorldOverlay as they go live and dormant.
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    void Add(WorldOverlay& overlay);
    void Remove(WorldOverlay& overlay);

private:
    // The canvas on top at the point, with its hit; null when no canvas is hit.
    Canvas* TopCanvasAt(glm::vec2 screenPoint, UiGraphic** hit = nullptr) const;
    // Canvases in hit order: higher sort order first, among equals the latest first.
    bool Above(size_t a, size_t b) const;

    Engine& engine_;
    UiBindings bindings_;
    std::vector<Canvas*> canvases_;
    std::vector<WorldOverlay*> overlays_;
    Canvas* pressCanvas_ = nullptr;  // the canvas the held press went down on
    bool pressOverUi_ = false;       // whether the held press went down over UI
};

}  // namespace sp
