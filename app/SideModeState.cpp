/*
 * Takes a snapshot of three kinds of side scene as JSON by reading live components and static
 * instances. The entry point runs three independent describers on one JSON object, and each first
 * looks for the object that marks its scene and returns without adding its key when there is none.
 * Component lists are gathered by walking the scene afresh, so nothing is cached and the result
 * holds only for the moment of the call. References tested and found unset become neutral values
 * such as "", 0, false or null.
 */
#include "app/SideModeState.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SplineFollower.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/side_modes/AnimationSystem.h"
#include "game/side_modes/AnimatorDisplay.h"
#include "game/side_modes/FinishPlatform.h"
#include "game/side_modes/IoCanvasManager.h"
#include "game/side_modes/Launcher.h"
#include "game/side_modes/ObstacleDisplay.h"
#include "game/side_modes/PlayerController.h"
#include "game/side_modes/Projectile.h"
#include "game/side_modes/RunnerDrive.h"
#include "game/side_modes/VersusRace.h"

namespace sp {

namespace {

// The null test comes first so callers can pass unset references; false therefore means either
// unset or not active.
bool Shown(const Ref<SceneObject>& o) {
    return o && o->activeInHierarchy();
}

// Every live component of type T in the scene, in no particular order.
template <class T>
std::vector<T*> All(Engine& engine) {
    // At most one entry per object, because GetComponent yields a single pointer. The pointers are
    // borrowed from the scene, so use them at once and do not keep them.
    std::vector<T*> found;
    engine.scene().ForEachObject([&found](SceneObject& o) {
        if (auto* c = o.GetComponent<T>()) found.push_back(c);
    });
    return found;
}

// The one flag an AnimatorDisplay holds, or "" when none is set.
const char* FlagName(const game::AnimatorDisplay& a) {
    // Row order is the priority: with isRun and isJump both set the result is "run". The names are
    // string literals, so the returned pointer outlives this local array.
    const std::pair<bool, const char*> flags[] = {
        {a.isIdle, "idle"},   {a.isWalk, "walk"},     {a.isRun, "run"},
        {a.isJump, "jump"},   {a.isAttack, "attack"}, {a.isSlide, "slide"},
        {a.isDodge, "dodge"}, {a.isBlock, "block"},   {a.isFly, "fly"}};
    for (const auto& [on, name] : flags)
        if (on) return name;
    return "";
}

void DescribeVersus(Engine& engine, nlohmann::json& state) {
    game::IoCanvasManager* c = game::IoCanvasManager::instance;
    if (!c) return;
    // The first visible panel wins, so finish and inGame active together report "finish".
    const char* screen = Shown(c->finishRect)   ? "finish"
                         : Shown(c->startRect)  ? "start"
                         : Shown(c->inGameRect) ? "inGame"
                                                : "none";
    // Stays null without a finish panel or without a CanvasGroup on it; finishAlpha is then
    // reported as 1.
    auto* group = c->finishRect ? c->finishRect->GetComponent<CanvasGroup>() : nullptr;
    const auto races = All<game::VersusRace>(engine);
    // Only the first race found is described. Without one, racing is false and winnerIndex is -1.
    const game::VersusRace* race = races.empty() ? nullptr : races.front();
    // The winner is JSON null while the finish panel is hidden, which keeps "nobody shown yet"
    // apart from an empty name. Both branches are wrapped as json because the conditional needs
    // one common type.
    state["versus"] = {
        {"screen", screen},
        {"waitText", c->waitText && c->waitText->gameObject()->activeInHierarchy() ? c->waitText->text : ""},
        {"waitIOPlayer", game::GameManager::instance && game::GameManager::instance->waitIOPlayer},
        {"winner",
         Shown(c->finishRect) && c->winnerName ? nlohmann::json(c->winnerName->text) : nlohmann::json()},
        {"finishText", c->finishInfoText ? c->finishInfoText->text : ""},
        {"finishAlpha", group ? group->alpha() : 1.0f},
        {"winnerFlag", c->winnerPlayerFlag ? c->winnerPlayerFlag->sprite : ""},
        {"nextShown", Shown(c->nextLevelButton)},
        {"retryShown", Shown(c->retryLevelButton)},
        {"controllers", All<game::IoCanvasManager>(engine).size()},
        {"starts", game::IoCanvasManager::startCount()},
        {"racing", race && race->racing()},
        {"winnerIndex", race ? race->winner() : -1}};
}

void DescribeRunner(Engine& engine, nlohmann::json& state) {
    const auto drives = All<game::RunnerDrive>(engine);
    if (drives.empty()) return;
    // The first drive's object is taken as the runner, and the follower and display are looked up
    // on that same object.
    SceneObject& runner = *drives.front()->gameObject();
    auto* follower = runner.GetComponent<SplineFollower>();
    auto* display = runner.GetComponent<game::AnimatorDisplay>();
    int open = 0, obstacles = 0;
    for (game::ObstacleDisplay* o : All<game::ObstacleDisplay>(engine))
        for (const auto& obstacle : o->obstacleObjectList) {
            // Each bool adds 0 or 1: a list of five with one unset entry and two active ones adds
            // 4 to obstacles and 2 to open.
            obstacles += static_cast<bool>(obstacle);
            open += Shown(obstacle);
        }
    const game::CanvasManager* canvas = game::CanvasManager::instance;
    // The finished value is inferred from the scene holding no FinishPlatform, not read from a
    // flag.
    state["runner"] = {
        {"offset", follower ? follower->lateralOffset : 0.0f},
        {"distance", follower ? follower->distance : 0.0f},
        {"z", runner.transform.Position().z},
        {"progress", canvas && canvas->levelSliderImage ? canvas->levelSliderImage->fillAmount() : 0.0f},
        {"obstacles", obstacles},
        {"obstaclesOpen", open},
        {"finished", All<game::FinishPlatform>(engine).empty()},
        {"flag", display ? FlagName(*display) : ""}};
}

void DescribeDemo(Engine& engine, nlohmann::json& state) {
    const auto launchers = All<game::Launcher>(engine);
    const auto characters = All<game::AnimationSystem>(engine);
    // Either component is enough to mark a demo scene, so the parts below must cope with the other
    // being absent.
    if (launchers.empty() && characters.empty()) return;
    int launched = 0, alive = 0, explosions = 0;
    for (const game::Launcher* l : launchers) {
        launched += l->launchCount();
        // Adds at most 1 per launcher, while launched sums totals: counts of 3 and 2 with one
        // projectile still held give launched 5 and alive 1.
        alive += l->launched() != nullptr;
    }
    // Matches the exact object name, so renaming that object brings the count to 0.
    engine.scene().ForEachObject([&explosions](SceneObject& o) { explosions += o.name == "Explosion"; });
    // Both start as JSON null, so their keys are present in "demo" even when there is no character
    // or ball.
    nlohmann::json animation = nullptr, ball = nullptr;
    if (!characters.empty()) {
        const game::AnimationSystem& a = *characters.front();
        animation = {{"state", a.animator() ? std::string(a.animator()->CurrentState()) : std::string()},
                     {"canDoAction", a.canDoAction},
                     {"z", a.transform().Position().z}};
    }
    if (auto balls = All<game::PlayerController>(engine); !balls.empty()) {
        glm::vec3 p = balls.front()->transform().Position();
        ball = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
    }
    state["demo"] = {{"launched", launched},
                     {"alive", alive},
                     {"projectiles", All<game::Projectile>(engine).size()},
                     {"explosions", explosions},
                     {"animation", animation},
                     {"ball", ball},
                     {"quit", engine.application().quitRequested}};
}

}  // namespace

// The state must be a JSON object or null, since indexing by key turns null into an object and
// throws on other types. The calls write different keys, so their order does not matter.
void DescribeSideModes(Engine& engine, nlohmann::json& state) {
    DescribeVersus(engine, state);
    DescribeRunner(engine, state);
    DescribeDemo(engine, state);
}

}  // namespace sp
