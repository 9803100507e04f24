/*
 * Turns a component's changes between live and dormant into script callbacks, and passes routines,
 * repeats and service requests on to the engine and the scene. Going live leads through a single
 * OnCreate to OnEnable and then to the scene's start queue. Named operations live in a list on the
 * script itself, searched by name.
 */
#include "engine/core/Script.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace sp {

void Script::BecameLive() {
    if (!created_) {
        // Set before the call, so a reactivation inside OnCreate does not run it a second time.
        created_ = true;
        OnCreate();
        if (!isActiveAndEnabled()) return;  // OnCreate switched itself off again
    }
    OnEnable();
    // A script that OnEnable switched off is not queued here; its next activation does that.
    if (isActiveAndEnabled()) scene().QueueStart(*this);
}

void Script::BecameDormant() {
    // Routines die before OnDisable runs, so OnDisable sees none of them resume.
    engine().routines().StopAll(*this);
    OnDisable();
}

void Script::BeforeDestroy() {
    engine().routines().StopAll(*this);
    // A script that was never active had no OnCreate, so it gets no OnDestroy either.
    if (created_) OnDestroy();
    // Comes last, so that repeats added by OnDestroy are cancelled too and the scene keeps no
    // pointer to the script.
    scene().ForgetScript(*this);
}

RoutineId Script::StartRoutine(Routine routine) {
    if (!routine) return {};
    if (!isActiveAndEnabled()) {
        log().Warning("Routine not started: object '" + gameObject()->name + "' is inactive");
        return {};
    }
    return engine().routines().Start(*this, std::move(routine));
}

void Script::StopRoutine(RoutineId id) {
    engine().routines().Stop(id);
}

void Script::StopAllRoutines() {
    engine().routines().StopAll(*this);
}

void Script::Repeat(std::function<void()> operation, float delay, float interval) {
    scene().AddRepeat(*this, std::move(operation), engine().time().time + delay, interval);
}

void Script::CancelRepeats() {
    scene().CancelRepeats(*this);
}

void Script::DefineOperation(std::string name, std::function<void()> operation) {
    // Redefining a name replaces its operation, so each name occurs once and the first match is
    // the only one.
    for (auto& [n, op] : operations_)
        if (n == name) {
            op = std::move(operation);
            return;
        }
    operations_.emplace_back(std::move(name), std::move(operation));
}

bool Script::InvokeOperation(std::string_view name) {
    for (size_t i = 0; i < operations_.size(); ++i)
        if (operations_[i].first == name) {
            auto op = operations_[i].second;  // the operation may define others
            op();
            return true;
        }
    return false;
}

bool Script::DefinesOperation(std::string_view name) const {
    for (const auto& [n, op] : operations_)
        if (n == name) return true;
    return false;
}

const Time& Script::time() const {
    return engine().time();
}
float Script::deltaTime() const {
    return engine().time().deltaTime;
}
Input& Script::input() const {
    return engine().input();
}
Log& Script::log() const {
    return engine().log();
}
Random& Script::random() const {
    return engine().random();
}
Tweens& Script::tweens() const {
    return engine().tweens();
}

}  // namespace sp
