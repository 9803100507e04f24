/*
 * Owns the scene's objects and drives their scripts through the phases of a frame. Each object
 * sits in objects_ at an index it knows, and in a slot whose generation changes when the object
 * goes. A script enters scripts_ when attached and startQueue_ when it goes live; RunStart marks
 * it started, and only then do the update phases call it. Destroy just queues, and FlushDestroys,
 * which belongs after the phases, tears the queued trees down and compacts scripts_.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"

namespace sp {

Scene::Scene(Engine& engine) : engine_(&engine) {
    layerNames_[0] = "Default";
}

// Teardown makes no callbacks into scripts: the engine around them is going away.
Scene::~Scene() {
    objects_.clear();
}

// slots_ is a deque, so adding a slot never moves the others and the objects' raw slot_ pointers
// stay valid.
void Scene::Register(SceneObject& object) {
    uint32_t slotIndex;
    if (!freeSlots_.empty()) {
        slotIndex = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slotIndex = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    detail::ObjectSlot& slot = slots_[slotIndex];
    slot.object = &object;
    object.slot_ = &slot;
    object.slotIndex_ = slotIndex;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent, bool active) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* object = owned.get();
    object->index_ = objects_.size();
    objects_.push_back(std::move(owned));
    Register(*object);
    // Set before SetParent, because OnParentChanged combines this flag with the parent's state to
    // decide whether the object wakes.
    object->activeSelf_ = active;
    if (parent)
        object->transform.SetParent(parent, false);  // also settles activeInHierarchy
    else if (active)
        object->PropagateActive(true);
    return object;
}

SceneObject* Scene::Instantiate(const Template& recipe, Transform* parent) {
    SceneObject* root = CreateObject(recipe.name, nullptr, false);
    if (recipe.build) recipe.build(*root);
    if (parent) root->transform.SetParent(parent, false);
    root->SetActive(recipe.active);
    return root;
}

SceneObject* Scene::Instantiate(const Template& recipe, glm::vec3 position, glm::quat rotation,
                                Transform* parent) {
    SceneObject* root = CreateObject(recipe.name, nullptr, false);
    if (recipe.build) recipe.build(*root);
    if (parent) root->transform.SetParent(parent, false);
    // The pose is in world space and is converted through the current parent, so this must follow
    // SetParent.
    root->transform.SetPositionAndRotation(position, rotation);
    root->SetActive(recipe.active);
    return root;
}

void Scene::Destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    // Keeps the object from being queued twice. Its descendants are not marked.
    object->destroyPending_ = true;
    pendingDestroy_.push_back(object);
}

void Scene::Destroy(SceneObject* object, float delay) {
    if (!object) return;
    if (delay <= 0) return Destroy(object);
    // At time 5 a delay of 2 falls due at 7.
    delayedDestroy_.push_back({object, engine_->time().time + delay});
}

void Scene::DestroyImmediate(SceneObject* object) {
    if (object) DestroyNow(*object);
}

void Scene::DestroyNow(SceneObject& object) {
    // Everything below goes dormant first (OnDisable, parent first), then is told
    // it is being destroyed (OnDestroy, children first), then is freed.
    object.PropagateActive(false);
    DestroyTree(object);
}

void Scene::DestroyTree(SceneObject& object) {
    // Each recursive call unlinks its child from children_, so the loop ends; children go last to
    // first.
    while (object.transform.ChildCount() > 0) {
        SceneObject* child = object.transform.GetChild(object.transform.ChildCount() - 1)->gameObject();
        DestroyTree(*child);
    }
    for (auto& c : object.components_) c->BeforeDestroy();
    engine_->tweens().KillAll(object);
    if (Transform* parent = object.transform.Parent()) {
        // Detach without the activation bookkeeping of SetParent.
        parent->children_.erase(
            std::find(parent->children_.begin(), parent->children_.end(), &object.transform));
        object.transform.parent_ = nullptr;
    }
    // The new generation tells a Ref to this object apart from one to whatever takes the slot
    // next.
    object.slot_->object = nullptr;
    ++object.slot_->generation;
    freeSlots_.push_back(object.slotIndex_);
    // Read first, because overwriting or popping the entry frees the object. The last object fills
    // the gap: of five, removing index 1 moves the one at 4 to 1.
    size_t index = object.index_;
    if (index + 1 != objects_.size()) {
        objects_[index] = std::move(objects_.back());
        objects_[index]->index_ = index;
    }
    objects_.pop_back();
}

void Scene::KeepAcrossLoads(SceneObject* object) {
    if (!object) return;
    // Unload looks at the flag on roots only, so a kept child that stayed attached would go with
    // its root.
    if (object->transform.Parent()) object->transform.SetParent(nullptr, true);
    object->keptAcrossLoads_ = true;
}

void Scene::Unload() {
    for (auto& o : objects_)
        if (!o->transform.Parent() && !o->keptAcrossLoads_) Destroy(o.get());
}

SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (o->transform.Parent() || o->name != rootName) continue;
        if (slash == std::string_view::npos) return o.get();
        // A root lacking the rest of the path does not end the search, as another root may share
        // its name. For "a/b/c", root "a" is asked for "b/c".
        if (Transform* t = o->transform.Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

int Scene::Layer(std::string_view name) {
    for (int i = 0; i < kMaxLayers; ++i)
        if (layerNames_[static_cast<size_t>(i)] == name) return i;
    // An unknown name claims the first free index, from 1 up, so 31 names fit beside Default.
    for (int i = 1; i < kMaxLayers; ++i)
        if (layerNames_[static_cast<size_t>(i)].empty()) {
            layerNames_[static_cast<size_t>(i)] = std::string(name);
            return i;
        }
    // Bad scene data must not crash the game: the extra layer falls back to Default.
    engine_->log().Error("More than 32 layer names; '" + std::string(name) + "' uses the Default layer");
    return 0;
}

const std::string& Scene::LayerName(int index) const {
    static const std::string kNone;
    if (index < 0 || index >= kMaxLayers) return kNone;
    return layerNames_[static_cast<size_t>(index)];
}

void Scene::RegisterScript(Script& script) {
    scripts_.push_back(&script);
}

void Scene::QueueStart(Script& script) {
    // Each activation can come here; the two flags keep Start to a single run and the queue free
    // of duplicates.
    if (script.started_ || script.startQueued_) return;
    script.startQueued_ = true;
    startQueue_.push_back(&script);
}

void Scene::ForgetScript(Script& script) {
    auto it = std::find(scripts_.begin(), scripts_.end(), &script);
    // Nulled rather than erased: a phase may be walking the list by index, and a shift would make
    // it skip a script.
    if (it != scripts_.end()) *it = nullptr;
    scriptsDirty_ = true;
    if (script.startQueued_)
        std::replace(startQueue_.begin(), startQueue_.end(), &script, static_cast<Script*>(nullptr));
    CancelRepeats(script);
}

template <class F>
void Scene::ForEachLiveScript(F&& f) {
    // By index: callbacks may add scripts (appended, so reallocation is harmless).
    for (size_t i = 0; i < scripts_.size(); ++i) {
        // A script added by a callback is reached in this same loop but passed over, as started_
        // is set only in RunStart.
        Script* s = scripts_[i];
        if (s && s->live_ && s->started_) f(*s);
    }
}

void Scene::RunFixedUpdate() {
    ForEachLiveScript([](Script& s) { s.FixedUpdate(); });
}

// Destroyed at the end of this frame, on its own or with a parent.
static bool GoingAway(const SceneObject& object) {
    // Destroy marks only the object it is given, hence the walk up.
    for (const Transform* t = &object.transform; t; t = t->Parent())
        if (t->gameObject()->destroyPending()) return true;
    return false;
}

void Scene::RunStart() {
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Script* s = startQueue_[i];
        if (!s) continue;
        // Cleared before the checks below, or QueueStart would refuse the script at its next
        // activation.
        s->startQueued_ = false;
        startQueue_[i] = nullptr;
        // Deactivated before its turn: it starts at its next activation instead.
        if (!s->live_ || s->started_) continue;
        // Going away (a singleton's second copy): it never starts, so it changes nothing.
        if (GoingAway(*s->gameObject())) continue;
        // Set before the call, so switching off and on inside Start cannot queue the script again.
        s->started_ = true;
        s->Start();
    }
    startQueue_.clear();
}

void Scene::RunUpdate() {
    ForEachLiveScript([](Script& s) { s.Update(); });
}

void Scene::RunLateUpdate() {
    ForEachLiveScript([](Script& s) { s.LateUpdate(); });
}

void Scene::AddRepeat(Script& owner, std::function<void()> operation, double firstTime, float interval) {
    repeats_.push_back({&owner, std::move(operation), firstTime, std::max(interval, 0.0f)});
}

void Scene::CancelRepeats(const Script& owner) {
    // Only marked here, since an operation may cancel while RunRepeats is indexing the vector;
    // RunRepeats erases the entry at its end.
    for (auto& r : repeats_)
        if (r.owner == &owner) r.owner = nullptr;
}

void Scene::RunRepeats(double now) {
    for (size_t i = 0; i < repeats_.size(); ++i) {
        if (!repeats_[i].owner || repeats_[i].next > now + 1e-6) continue;
        // Advances from the schedule, not from now, so late calls do not drift. With interval 0.5
        // and next 1.0, a frame at 2.1 calls once and sets next to 1.5, which is due again in the
        // following frame.
        repeats_[i].next = repeats_[i].interval > 0 ? repeats_[i].next + repeats_[i].interval : now + 1e-3;
        // Copy out: the operation may add repeats (moving the vector) or cancel its own.
        std::function<void()> op = repeats_[i].operation;
        op();
    }
    std::erase_if(repeats_, [](const Repeat& r) { return r.owner == nullptr; });
}

void Scene::FlushDestroys(double now) {
    // Expired delays join pendingDestroy_ first, so they are carried out in this same flush.
    for (auto& d : delayedDestroy_)
        if (d.object && d.time <= now + 1e-6) {
            Destroy(d.object.get());
            d.object = nullptr;
        }
    std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) { return !d.object; });
    // OnDestroy may destroy more: those go in this same flush.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i)
        if (SceneObject* o = pendingDestroy_[i].get()) DestroyNow(*o);
    pendingDestroy_.clear();
    // std::erase keeps the order of the rest, which is the order scripts run in.
    if (scriptsDirty_) {
        std::erase(scripts_, nullptr);
        scriptsDirty_ = false;
    }
}

void Scene::BroadcastApplicationPause(bool paused) {
    ForEachLiveScript([paused](Script& s) { s.OnApplicationPause(paused); });
}

void Scene::BroadcastApplicationQuit() {
    ForEachLiveScript([](Script& s) { s.OnApplicationQuit(); });
}

}  // namespace sp
