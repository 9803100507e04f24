/*
 * Turns the running scene into a JSON snapshot and carries out named commands on it: calling an
 * operation, tapping a button, moving the player, rebuilding the scene. Most lookups start from
 * LevelManager::instance and its object list, or from a search of the scene, and are made afresh
 * on every call, so they follow the scene across a reload. Something the scene lacks usually
 * becomes JSON null or an empty container instead of an error. The commands return an empty string
 * on success and a readable reason otherwise. The effect counts are the exception to fresh
 * reading: a dump reports what was added since the previous one, so taking a dump changes what the
 * next one says.
 */
#include "app/GameHost.h"

#include "app/SideModeState.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/WorldBar.h"
#include "engine/ui/WorldLabel.h"
#include "game/ai_workers/AiDisplay.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/MoneyFlightDisplay.h"
#include "game/platforms/BallThrowerDisplay.h"
#include "game/platforms/PileFlight.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "game/player/AimLineManager.h"
#include "game/player/CameraFraming.h"
#include "game/player/JoystickDisplay.h"
#include "game/player/PlayerDisplay.h"
#include "game/player/StackColumn.h"
#include "game/tutorial/TapTutorail.h"
#include "game/tutorial/TutorialDisplay.h"
#include "game/tutorial/TutorialManager.h"

namespace sp {

namespace {

using game::LevelManager;
using game::PlatformDisplay;
using game::PlatformTriggerSystem;
using game::TriggerType;

// The areas of the world in row order, by their record.
std::vector<PlatformDisplay*> Areas() {
    std::vector<PlatformDisplay*> out;
    if (!LevelManager::instance) return out;
    for (const auto& entry : LevelManager::instance->currentLevelObjectsList) {
        if (!entry) continue;
        // The list holds more than areas (BallsState reads the balls from it), so entries for
        // which Of gives no record are passed over.
        if (PlatformDisplay* record = PlatformDisplay::Of(*entry)) out.push_back(record);
    }
    return out;
}

// Matches the record's own platformNumber, not its place in the list; the first match wins, and an
// unknown number gives null.
PlatformDisplay* AreaNumbered(int number) {
    for (PlatformDisplay* a : Areas())
        if (a->platformNumber == number) return a;
    return nullptr;
}

// First object below `root`, depth-first in child order, that `test` accepts.
template <class Test>
SceneObject* FindBelow(SceneObject& root, Test test) {
    // The root itself is tested first, so a search can return the object it started from. Nothing
    // here looks at whether an object is active: hidden ones are found too unless the test
    // excludes them.
    if (test(root)) return &root;
    for (int i = 0; i < root.transform.ChildCount(); ++i)
        if (SceneObject* hit = FindBelow(*root.transform.GetChild(i)->gameObject(), test)) return hit;
    return nullptr;
}

// An object whose trigger system is of another kind does not end the search; its children are
// still looked through. Hidden stations are found as well, which BuyState depends on.
SceneObject* Station(SceneObject& area, TriggerType type) {
    return FindBelow(area, [type](SceneObject& o) {
        auto* s = o.GetComponent<PlatformTriggerSystem>();
        return s && s->triggerType == type;
    });
}

SceneObject* Tagged(SceneObject& area, std::string_view tag) {
    return FindBelow(area, [tag](SceneObject& o) { return o.CompareTag(tag); });
}

// The named places of an area that `goto` reaches and the dump lists, in dump order; each finds its
// object in the area, or null when the area has none.
struct Place {
    // Serves both as the word a caller gives to Goto and as the key under "places" in the dump, so
    // renaming one changes both.
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; the area
    // comes in as the argument.
    SceneObject* (*find)(SceneObject& area);
};
constexpr Place kPlaces[] = {
    {"spawner", [](SceneObject& a) { return Station(a, TriggerType::BallSpawner); }},
    {"zone", [](SceneObject& a) { return Tagged(a, "SportArea"); }},
    {"shop", [](SceneObject& a) { return Station(a, TriggerType::Shop); }},
    {"upgrade", [](SceneObject& a) { return Station(a, TriggerType::Upgrade); }},
    {"buy", [](SceneObject& a) { return Station(a, TriggerType::BuyArea); }},
    {"money",
     [](SceneObject& a) {
         // Unlike the other places, a money pile has to be visible to count. With no pile showing,
         // "money" is missing from the dump's places and Goto reports that the area has none,
         // instead of sending the player to a hidden pile.
         return FindBelow(a, [](SceneObject& o) { return o.CompareTag("Money") && o.activeInHierarchy(); });
     }},
    {"thrower", [](SceneObject& a) { return Tagged(a, "BallThrower"); }},
    {"batting", [](SceneObject& a) { return Tagged(a, "CallBall"); }},
    {"away",
     [](SceneObject& a) { return FindBelow(a, [](SceneObject& o) { return o.name == "AwayPoint"; }); }},
};

// The match is exact, including case. The result points into the constant table, so it stays valid
// for the whole run.
const Place* PlaceNamed(std::string_view name) {
    for (const Place& p : kPlaces)
        if (name == p.name) return &p;
    return nullptr;
}

}  // namespace

std::vector<PlatformDisplay*> WorldAreas() {
    return Areas();
}

// Null means either an unknown place name or an area without that place; Goto makes the two
// lookups itself so that it can tell them apart in its message.
SceneObject* AreaPlace(std::string_view place, PlatformDisplay& area) {
    const Place* known = PlaceNamed(place);
    return known ? known->find(*area.gameObject()) : nullptr;
}

namespace {

// Drops the height: places are compared on the ground plane, and Teleport takes the same two
// coordinates.
nlohmann::json Xz(glm::vec3 p) {
    return {{"x", p.x}, {"z", p.z}};
}

// The station of an area's record by kind, or null.
PlatformTriggerSystem* StationOf(PlatformDisplay& record, TriggerType type) {
    SceneObject* at = Station(*record.gameObject(), type);
    return at ? at->GetComponent<PlatformTriggerSystem>() : nullptr;
}

nlohmann::json SpawnerState(PlatformDisplay& record) {
    PlatformTriggerSystem* s = StationOf(record, TriggerType::BallSpawner);
    // The nullptr turns into JSON null, so a reader can tell an area without this station from one
    // whose counts are zero.
    if (!s) return nullptr;
    int waiting = 0, listed = 0;
    // Each test adds 0 or 1. A slot counts as waiting when anything is parented to it, so five
    // slots of which two have a child give "slots" 5 and "waiting" 2. A null slot still counts in
    // "slots".
    for (const auto& slot : s->ballSpawnPositionList) waiting += slot && slot->transform.ChildCount() > 0;
    for (const auto& ball : s->myBallList) listed += ball && ball->activeSelf();
    // `entries` counts every list entry, hidden ones included; `listed` only the shown.
    return {{"slots", s->ballSpawnPositionList.size()},
            {"waiting", waiting},
            {"listed", listed},
            {"entries", s->myBallList.size()},
            {"delay", s->ballSpawnDelay}};
}

nlohmann::json ShopState(PlatformDisplay& record) {
    PlatformTriggerSystem* s = StationOf(record, TriggerType::Shop);
    if (!s) return nullptr;
    int piles = 0, flying = 0;
    for (const auto& pile : s->moneyList) {
        piles += pile && pile->activeSelf();
        // Flight is counted apart from visibility, so a visible pile in flight adds to both
        // numbers: three visible piles with one of them flying give "piles" 3 and "flying" 1.
        const auto* flight = pile ? pile->GetComponent<game::PileFlight>() : nullptr;
        flying += flight && flight->flying();
    }
    return {{"piles", piles}, {"flying", flying}};
}

nlohmann::json BuyState(PlatformDisplay& record) {
    // The buy area hides itself once bought, so look at inactive stations too.
    PlatformTriggerSystem* s = StationOf(record, TriggerType::BuyArea);
    if (!s) return nullptr;
    // Besides the raw price and the amount paid, this gives the text and bar fill on display, so
    // the shown values can be checked against the numbers. Without a label or bar they read as an
    // empty string and 0.
    return {{"active", s->gameObject()->activeInHierarchy()},
            {"price", s->myPrice},
            {"paid", s->takedMoney},
            {"label", s->myPriceText ? s->myPriceText->text : std::string()},
            {"fill", s->fillSlider ? s->fillSlider->fill() : 0.0f}};
}

nlohmann::json ThrowerState(PlatformDisplay& record) {
    // Looks for the component, not for the "BallThrower" tag that the place table uses. The lambda
    // returns the component pointer itself, which FindBelow takes as true when it is not null.
    SceneObject* at = FindBelow(*record.gameObject(),
                                [](SceneObject& o) { return o.GetComponent<game::BallThrowerDisplay>(); });
    if (!at) return nullptr;
    const auto& slots = at->GetComponent<game::BallThrowerDisplay>()->myBallList;
    // Heights to the millimetre, lowest first, so a scenario can compare the list exactly.
    std::vector<double> loaded;
    // Only filled slots contribute a height, while "slots" below counts the whole list. Rounding
    // works in thousandths: a height of 1.23456 becomes 1234.56, then 1235, and is stored as
    // 1.235.
    for (const auto& slot : slots)
        if (slot && game::BallThrowerDisplay::Filled(*slot))
            loaded.push_back(std::round(static_cast<double>(slot->transform.Position().y) * 1000) / 1000);
    // Sorting discards the slot order, so the same set of heights gives the same list whichever
    // slots hold the balls.
    std::sort(loaded.begin(), loaded.end());
    return {{"slots", slots.size()}, {"loaded", loaded}};
}

nlohmann::json Label(const Ref<UiText>& label) {
    if (!label) return nullptr;
    const glm::vec4 c = label->colour;
    // The comparison is exact in all four channels, alpha included: a white label at half opacity,
    // or one partway through a colour change, reads as "other".
    const char* colour = c == glm::vec4(1, 1, 1, 1) ? "white" : c == glm::vec4(1, 0, 0, 1) ? "red" : "other";
    return {{"text", label->text}, {"colour", colour}};
}

nlohmann::json UpgradeState(PlatformDisplay& record) {
    PlatformTriggerSystem* s = StationOf(record, TriggerType::Upgrade);
    if (!s) return nullptr;
    // Prices and counts come from the station's fields, the labels from the text on the panel.
    // They are reported side by side, so a panel that was not refreshed shows up as a mismatch.
    return {{"panel", s->PanelShown()},
            {"prices", {{"ai", s->aiPrice}, {"stack", s->stackPrice}, {"delay", s->delayPrice}}},
            {"counts", {{"ai", s->activeAiCount}, {"stack", s->stackCount}, {"delay", s->delayCount}}},
            {"labels",
             {{"ai", Label(s->aiPriceText)},
              {"stack", Label(s->stackPriceText)},
              {"delay", Label(s->delayPriceText)},
              {"money", Label(s->playerMoneyText)}}}};
}

nlohmann::json WorkersState(PlatformDisplay& record) {
    PlatformTriggerSystem* s = StationOf(record, TriggerType::Upgrade);
    if (!s) return nullptr;
    // An upgrade station without workers gives an empty array; an area without the station gives
    // null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& w : s->aiList) {
        if (!w) continue;
        glm::vec3 pos = w->transform().Position();
        auto* animator = w->gameObject()->GetComponent<Animator>();
        // Workers not yet hired are listed too, so readers must look at "hired" before counting.
        // "agent" is false both for a missing and for a disabled navigation agent, and "target"
        // says only whether there is one, not which.
        out.push_back({{"number", w->aiNumber},
                       {"sport", static_cast<int>(w->ai)},
                       {"hired", w->hired},
                       {"x", pos.x},
                       {"z", pos.z},
                       {"carried", w->CarriedCount()},
                       {"capacity", w->maxBallStackCount},
                       {"animation", animator ? std::string(animator->CurrentState()) : std::string()},
                       {"waitInput", w->waitInput},
                       {"agent", w->_navmesh && w->_navmesh->enabled()},
                       {"target", static_cast<bool>(w->target)}});
    }
    return out;
}

game::PlayerDisplay* Player() {
    // A non-null result therefore also proves that LevelManager::instance exists, which Teleport
    // relies on. An object without a PlayerDisplay gives null like a missing player does.
    if (!LevelManager::instance || !LevelManager::instance->player) return nullptr;
    return LevelManager::instance->player->GetComponent<game::PlayerDisplay>();
}

const char* StageName(game::BallStage stage) {
    // Having no default case lets a compiler warn when a stage is added without a name; the return
    // after the switch covers values outside the enumeration.
    switch (stage) {
        case game::BallStage::Sliding:
            return "sliding";
        case game::BallStage::Parked:
            return "parked";
        case game::BallStage::Carried:
            return "carried";
        case game::BallStage::Flying:
            return "flying";
        case game::BallStage::Landed:
            return "landed";
    }
    return "";
}

// Every live ball, in the order the world lists them.
nlohmann::json BallsState(Engine& engine) {
    nlohmann::json balls = nlohmann::json::array();
    if (!LevelManager::instance) return balls;
    for (const auto& entry : LevelManager::instance->currentLevelObjectsList) {
        if (!entry) continue;
        auto* b = entry->GetComponent<game::BallDisplay>();
        if (!b) continue;
        // No test for visibility is made here, so hidden balls still in the world's list are
        // reported as well.
        balls.push_back({{"kind", game::SportName(b->ball)},
                         {"state", StageName(b->Stage())},
                         {"collected", b->collected},
                         {"spawnerBall", b->spawnerBall},
                         {"playerBall", b->playerBall},
                         {"scale", entry->transform.LocalScale().x},
                         {"layer", engine.scene().LayerName(entry->layer)}});
    }
    return balls;
}

nlohmann::json SlotsState(const game::PlayerDisplay& p) {
    nlohmann::json slots = nlohmann::json::array();
    for (const auto& slot : p.ballPositionList) {
        // Null slots are skipped, not written as null, so array positions can differ from slot
        // numbers: if the third of five slots is null, the fourth is reported at index 2.
        if (!slot) continue;
        // "shown" and "hasBall" are read independently, one from the slot's own active flag and
        // the other from its children, so a disagreement between them stays visible.
        slots.push_back({{"y", slot->transform.Position().y},
                         {"shown", slot->activeSelf()},
                         {"hasBall", slot->transform.ChildCount() > 0},
                         {"scale", slot->transform.LocalScale().x}});
    }
    return slots;
}

// The carried column's look: whether it stands on the back and how it leans and sways, in degrees.
nlohmann::json StackState(const game::PlayerDisplay& p) {
    const game::StackColumn* column = nullptr;
    for (const auto& slot : p.ballPositionList)
        if (slot && slot->transform.Parent()) {
            // The first slot that has a parent decides. The loop stops there even if that parent
            // has no StackColumn, and the result is then null; this takes the slots to hang under
            // one common column.
            column = slot->transform.Parent()->gameObject()->GetComponent<game::StackColumn>();
            break;
        }
    if (!column) return nullptr;
    return {{"onBack", column->onBack()}, {"lean", column->tilt().x}, {"sway", column->tilt().y}};
}

// The first script of type T in the scene, active or not.
template <class T>
T* FindScript(Scene& scene) {
    T* found = nullptr;
    scene.ForEachObject([&found](SceneObject& o) {
        // The callback has no way to end the walk, so this guard is what keeps the first hit;
        // without it a later object would overwrite the result, often with null.
        if (!found) found = o.GetComponent<T>();
    });
    return found;
}

nlohmann::json Vec3(glm::vec3 p) {
    return {p.x, p.y, p.z};
}

nlohmann::json TutorialState(Scene& scene) {
    auto* t = FindScript<game::TutorialDisplay>(scene);
    if (!t) return nullptr;
    int arrow = t->ShownArrow();
    // These defaults stand when there is no player. The pointer toward the tutorial's goal belongs
    // to the player and not to the tutorial object, so it is read from there. "yaw" is added only
    // if the pointer object exists.
    nlohmann::json finder = {{"shown", false}, {"target", nullptr}};
    if (game::PlayerDisplay* p = Player()) {
        finder["shown"] = p->tutorialArrowFinder && p->tutorialArrowFinder->activeInHierarchy();
        if (p->tutorialTarget) {
            glm::vec3 at = p->tutorialTarget->transform.Position();
            finder["target"] = {at.x, at.z};
        }
        if (p->tutorialArrowFinder) finder["yaw"] = p->tutorialArrowFinder->transform.EulerAngles().y;
    }
    // The tutorial is found even while hidden, so "step" can be present with "active" false. A
    // negative arrow index means that none is shown and is written as null.
    return {{"step", t->tutorialProgress},
            {"active", t->gameObject()->activeInHierarchy()},
            {"arrow", arrow < 0 ? nlohmann::json(nullptr) : nlohmann::json(arrow)},
            {"finder", finder}};
}

nlohmann::json TapHandState(Scene& scene) {
    auto* hand = FindScript<game::TapTutorail>(scene);
    if (!hand) return nullptr;
    glm::vec2 at = hand->HandPosition();
    return {{"pressed", hand->Pressed()}, {"x", at.x}, {"y", at.y}};
}

nlohmann::json TutorialManagerState() {
    game::TutorialManager* m = game::TutorialManager::instance;
    if (!m) return nullptr;
    nlohmann::json open = nullptr;
    const auto& steps = m->Steps();
    // Finds the first step whose object is really visible, starting from index 0. It is reported
    // next to CurrentStep() because the two come from different sources and may differ; "open"
    // stays null when no step is showing.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i] && steps[i]->activeInHierarchy()) {
            open = i;
            break;
        }
    return {{"step", m->CurrentStep()}, {"steps", steps.size()}, {"open", open}};
}

nlohmann::json AimLineState() {
    game::AimLineManager* a = game::AimLineManager::instance;
    if (!a) return nullptr;
    return {{"points", a->_lineRenderer ? a->_lineRenderer->positionCount() : 0},
            {"markers", a->ShownMarkers()},
            {"peak", a->peakPoint ? Vec3(a->peakPoint->transform.Position()) : nlohmann::json(nullptr)}};
}

// Pixels from the top-left, as the pointer commands give them.
nlohmann::json TopLeft(glm::vec2 bottomLeft, glm::vec2 screen) {
    // The UI measures y upward from the bottom, the pointer commands downward from the top: on a
    // screen 800 pixels high, a point 30 above the bottom becomes y = 770. x is unchanged.
    return {bottomLeft.x, screen.y - bottomLeft.y};
}

nlohmann::json JoystickState(Engine& engine) {
    auto* j = FindScript<game::JoystickDisplay>(engine.scene());
    if (!j) return nullptr;
    const glm::vec2 screen = engine.input().screenSize;
    // The centre is reported even while the joystick is hidden; the knob has a position only while
    // it is shown and is null otherwise.
    return {{"shown", j->shown()},
            {"centre", TopLeft(j->centre(), screen)},
            {"knob", j->shown() ? TopLeft(j->knobAt(), screen) : nlohmann::json(nullptr)}};
}

const char* ModeName(game::CameraFraming::Mode mode) {
    switch (mode) {
        case game::CameraFraming::Mode::Follow:
            return "follow";
        case game::CameraFraming::Mode::Opening:
            return "opening";
        case game::CameraFraming::Mode::Shot:
            return "shot";
        case game::CameraFraming::Mode::NewArea:
            return "newArea";
    }
    return "";
}

// The follow camera's framing: its mode, the point it leans toward and how far, the zoom, the lead
// and the offset it keeps.
nlohmann::json CameraState(Scene& scene) {
    auto* framing = FindScript<game::CameraFraming>(scene);
    // The framing and the follow component must sit on the same object. If either is missing the
    // whole camera entry is null.
    auto* follow = framing ? framing->gameObject()->GetComponent<CameraFollow>() : nullptr;
    if (!follow) return nullptr;
    return {{"mode", ModeName(framing->mode())}, {"focus", {follow->focusPoint.x, follow->focusPoint.z}},
            {"weight", follow->focusWeight},     {"zoom", follow->zoom},
            {"lead", Vec3(follow->lead)},        {"offset", Vec3(follow->offset)}};
}

}  // namespace

std::string GameHost::Call(std::string_view name) {
    // Every live object whose scripts define the operation, as a button bound to it would reach them.
    std::vector<Ref<SceneObject>> targets;
    // Targets are gathered first and called afterwards, because an operation may create or destroy
    // objects, which must not happen during the walk. The early return inside lists an object once
    // even if several of its scripts define the operation.
    engine_.scene().ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.destroyPending()) return;
        for (const auto& c : o.components())
            if (auto* s = dynamic_cast<Script*>(c.get()); s && s->DefinesOperation(name)) {
                targets.emplace_back(&o);
                return;
            }
    });
    bool called = false;
    // SendMessage stands to the left of || on purpose: the other way round, the first success
    // would stop the remaining targets from being called. The Ref is tested again because an
    // earlier target's operation may have destroyed this one.
    for (auto& o : targets)
        if (o) called = o->SendMessage(name) || called;
    if (called) return {};
    // The UI bindings are tried only when no object took the call, so an operation is not run
    // twice if both know the name.
    if (auto* ui = engine_.GetSystem<UiSystem>(); ui && ui->bindings().Invoke(name)) return {};
    return "nothing defines an operation '" + std::string(name) + "'";
}

std::string GameHost::Tap(std::string_view name) {
    auto* ui = engine_.GetSystem<UiSystem>();
    if (!ui) return "the game has no UI";
    // Asked before tapping so that a misspelt name and a button that cannot be pressed right now
    // give different messages.
    if (!ui->FindButton(name)) return "no button is bound to '" + std::string(name) + "'";
    if (!ui->TapByName(name)) return "the button '" + std::string(name) + "' is hidden or locked";
    return {};
}

std::string GameHost::Goto(std::string_view place, int area) {
    const Place* known = PlaceNamed(place);
    if (!known) return "unknown place '" + std::string(place) + "'";
    PlatformDisplay* record = AreaNumbered(area);
    if (!record) return "there is no area " + std::to_string(area);
    SceneObject* target = known->find(*record->gameObject());
    if (!target) return "area " + std::to_string(area) + " has no " + std::string(place);
    // The station's height is not passed on; Teleport puts the player on the ground at y = 0.
    glm::vec3 p = target->transform.Position();
    return Teleport(p.x, p.z);
}

std::string GameHost::Reload() {
    // The rebuild is a callback held by the host; a run without one gets a message instead of a
    // call to an empty function.
    if (!reload_) return "this run has no scene to reload";
    reload_();
    return {};
}

std::string GameHost::Teleport(float x, float z) {
    game::PlayerDisplay* player = Player();
    if (!player) return "there is no player";
    // The instance needs no test of its own here, since Player() has just returned non-null.
    // Checking before the move means a refused point leaves the player where it was.
    if (!LevelManager::instance->InsideWorld(x, z))
        return "that point is outside the world (the ground reaches 200 units around the built areas)";
    player->transform().SetPosition({x, 0, z});
    return {};
}

void GameHost::DescribeState(nlohmann::json& state) {
    state["running"] = game::GameManager::instance && game::GameManager::instance->isGameRunning;
    state["level"] = LevelManager::instance ? LevelManager::instance->level : 0;

    if (game::PlayerDisplay* p = Player()) {
        glm::vec3 pos = p->transform().Position();
        int carried = 0;
        // Counts visible slots, not slots with a ball parented to them; "slots" below gives both
        // facts for each slot.
        for (const auto& slot : p->ballPositionList) carried += slot && slot->activeSelf();
        auto* animator = p->gameObject()->GetComponent<Animator>();
        state["player"] = {{"x", pos.x},
                           {"y", pos.y},
                           {"z", pos.z},
                           {"yaw", p->transform().EulerAngles().y},
                           {"money", p->myMoney},
                           {"trophies", p->trophyCount},
                           {"ballIndex", game::CarriedIndex(p->carriedSport)},
                           {"carried", carried},
                           {"maxBallStackCount", p->maxBallStackCount},
                           {"waitInput", p->waitInput},
                           {"lookStore", p->lookStore},
                           {"inArea", p->shot.inArea},
                           {"shooting", p->shot.shooting},
                           {"ikOn", p->shot.ikOn},
                           {"run", p->IsRunAnimationOn()},
                           {"slots", SlotsState(*p)},
                           {"stack", StackState(*p)},
                           {"inThrower", p->IsInThrower()},
                           {"batting", p->IsBatting()},
                           {"bat", p->baseBallBat && p->baseBallBat->activeInHierarchy()},
                           {"animation", animator ? std::string(animator->CurrentState()) : std::string()}};
    } else {
        state["player"] = nullptr;
    }

    nlohmann::json areas = nlohmann::json::array();
    for (PlatformDisplay* record : Areas()) {
        // The area's z and scale come from the parent of the record's object, while places and
        // stations are searched from the record's object down. Every record must therefore have a
        // parent.
        SceneObject& area = *record->gameObject()->transform.Parent()->gameObject();
        nlohmann::json places = nlohmann::json::object();
        // A place the area lacks is left out of the object, not written as null, so readers test
        // for the key.
        for (const Place& place : kPlaces)
            if (SceneObject* at = place.find(*record->gameObject()))
                places[place.name] = Xz(at->transform.Position());
        areas.push_back({{"number", record->platformNumber},
                         {"sport", static_cast<int>(record->ball)},
                         {"z", area.transform.Position().z},
                         {"scale", area.transform.LocalScale().x},
                         {"places", places},
                         {"spawner", SpawnerState(*record)},
                         {"shop", ShopState(*record)},
                         {"upgrade", UpgradeState(*record)},
                         {"buy", BuyState(*record)},
                         {"thrower", ThrowerState(*record)},
                         {"workers", WorkersState(*record)}});
    }
    state["areas"] = std::move(areas);
    state["balls"] = BallsState(engine_);

    // Effects asked for since the previous dump; a new manager starts its counts again.
    nlohmann::json effects = nlohmann::json::object();
    if (LevelManager* lm = LevelManager::instance) {
        const LevelManager::PlayedEffects& now = lm->playedEffects();
        // The counts only grow during one manager's life. The pointer alone cannot reveal a new
        // manager, since it may be allocated at the old one's address, so any count that fell also
        // means a restart. With a previous count of 5 and a present one of 2, the baseline goes
        // back to 0 and the dump says 2, not -3.
        if (lm != effectsOf_ || now.money < lastEffects_.money || now.puff < lastEffects_.puff ||
            now.dropped < lastEffects_.dropped || now.pileOut < lastEffects_.pileOut ||
            now.coinFlown < lastEffects_.coinFlown || now.counterPulse < lastEffects_.counterPulse) {
            effectsOf_ = lm;
            lastEffects_ = {};
        }
        // With the same manager, a count that went from 5 to 8 is reported as 3, and a second dump
        // straight after it gives 0.
        effects = {{"money", now.money - lastEffects_.money},
                   {"puff", now.puff - lastEffects_.puff},
                   {"dropped", now.dropped - lastEffects_.dropped},
                   {"pileOut", now.pileOut - lastEffects_.pileOut},
                   {"coinFlown", now.coinFlown - lastEffects_.coinFlown},
                   {"counterPulse", now.counterPulse - lastEffects_.counterPulse}};
        lastEffects_ = now;
    }
    state["effects"] = std::move(effects);

    nlohmann::json hud = nlohmann::json::object();
    if (game::CanvasManager* c = game::CanvasManager::instance) {
        auto text = [](const Ref<UiText>& t) { return t ? t->text : std::string(); };
        auto shown = [](const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); };
        hud["money"] = text(c->moneyText);
        hud["trophy"] = text(c->trophyText);
        hud["screens"] = {{"mainMenu", shown(c->mainMenuRect)},
                          {"tutorial", shown(c->tutorialRect)},
                          {"inGame", shown(c->inGameRect)},
                          {"finish", shown(c->finishRect)}};
        hud["finishText"] = text(c->finishInfoText);
        // "coins" is left out when there is no flight display; a display without a counter reports
        // the neutral scale 1.
        if (const game::MoneyFlightDisplay* m = game::MoneyFlightDisplay::instance)
            hud["coins"] = {{"flying", m->flying()},
                            {"counterScale", m->counter ? m->counter->transform.LocalScale().x : 1.0f}};
    }
    state["hud"] = std::move(hud);
    state["joystick"] = JoystickState(engine_);
    state["camera"] = CameraState(engine_.scene());
    state["tutorial"] = TutorialState(engine_.scene());
    state["tapHand"] = TapHandState(engine_.scene());
    state["tutorialManager"] = TutorialManagerState();
    state["aimLine"] = AimLineState();
    state["sound"] = {{"muted", engine_.audio().paused()}};

    nlohmann::json store = nlohmann::json::object();
    for (const auto& entry : engine_.store().Entries()) {
        // A named local, not a structured binding: not every compiler lets a lambda capture one.
        const std::string& key = entry.first;
        // The visitor receives the value in its stored type, so a number stays a number in the
        // JSON and a string stays a string.
        std::visit([&store, &key](auto v) { store[key] = v; }, entry.second);
    }
    state["store"] = std::move(store);
    // Runs last, when the entries above are already in the state it is handed.
    DescribeSideModes(engine_, state);
}

// Player() has internal linkage, so this is how code outside this source reaches it; the same null
// cases apply.
game::PlayerDisplay* WorldPlayer() {
    return Player();
}

}  // namespace sp
