// Owns every scene object and runs the script phases of the frame. Objects are
// referred to by Ref; removal happens only in FlushDestroys at the end of a frame
// (or in DestroyImmediate).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace sp {

class Engine;
class Script;

class Scene {
public:
    static constexpr int kMaxLayers = 32;

    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }

    // A new object, active unless told otherwise, at the origin of its parent.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr, bool active = true);
    SceneObject* Instantiate(const Template& recipe, Transform* parent = nullptr);
    SceneObject* Instantiate(const Template& recipe, glm::vec3 position, glm::quat rotation,
                             Transform* parent = nullptr);

    // Removed at the end of this frame (or after `delay` seconds of game time).
    void Destroy(SceneObject* object);
    void Destroy(SceneObject* object, float delay);
    // Removed now. Not for an object whose own callback is running.
    void DestroyImmediate(SceneObject* object);

    // Kept when the scene is unloaded (becomes a root).
    void KeepAcrossLoads(SceneObject* object);
    // Destroys, at the end of the frame, every root object not kept across loads.
    void Unload();

    // First root object with this name (active or not), or a path "root/child".
    SceneObject* Find(std::string_view path) const;
    size_t ObjectCount() const { return objects_.size(); }
    template <class F>
    void ForEachObject(F&& f) const {
        for (const auto& o : objects_) f(*o);
    }

    // Named layers; a new name gets the next free index. 0 is "Default".
    int Layer(std::string_view name);
    const std::string& LayerName(int index) const;

    // Frame phases, run by the Engine.
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void RunRepeats(double now);
    void FlushDestroys(double now);
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

    // Used by Script.
    void AddRepeat(Script& owner, std::function<void()> operation, double firstTime, float interval);
    void CancelRepeats(const Script& owner);

private:
    friend class SceneObject;
    friend class Script;

    void Register(SceneObject& object);
    void RegisterScript(Script& script);
    void QueueStart(Script& script);
    void ForgetScript(Script& script);
    void DestroyNow(SceneObject& object);
    void DestroyTree(SceneObject& object);
    template <class F>
    void ForEachLiveScript(F&& f);

    struct Repeat {
        Script* owner;
        std::function<void()> operation;
        double next;
        float interval;
    };
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double time;
    };

    Engine* engine_;
    std::deque<detail::ObjectSlot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<SceneObject>> objects_;  // unordered; each knows its index
    std::vector<Script*> scripts_;                       // add order; null once destroyed
    std::vector<Script*> startQueue_;
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<Repeat> repeats_;
    std::array<std::string, kMaxLayers> layerNames_{};
    bool scriptsDirty_ = false;
};

}  // namespace sp
