// The main loop and the services every script reaches: clock, input, log,
// random numbers, routines, tweens, the scene, the store, sound, haptics,
// analytics and the application settings. Frame() runs one frame in the order
// documented in Script.h.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/ProgressStore.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/services/Analytics.h"
#include "engine/services/Application.h"
#include "engine/services/Audio.h"
#include "engine/services/Haptics.h"

namespace sp {

// A service with a place in the frame: physics in the fixed step, navigation
// after Update, animation after the tweens.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterUpdate(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame of `dt` seconds (clamped to Time::kMaxFrameDelta).
    void Frame(float dt);
    void ApplicationPause(bool paused);
    void ApplicationQuit();

    Scene& scene() { return *scene_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Routines& routines() { return routines_; }
    Tweens& tweens() { return tweens_; }
    Application& application() { return application_; }
    Analytics& analytics() { return analytics_; }
    Audio& audio() { return *audio_; }
    Haptics& haptics() { return *haptics_; }
    ProgressStore& store() { return *store_; }

    void SetAudio(std::unique_ptr<Audio> audio) { audio_ = std::move(audio); }
    void SetHaptics(std::unique_ptr<Haptics> haptics) { haptics_ = std::move(haptics); }
    void SetStore(std::unique_ptr<ProgressStore> store) { store_ = std::move(store); }

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

private:
    Time time_;
    double fixedAccumulator_ = 0;
    Input input_;
    Log log_;
    Random random_;
    Application application_;
    Analytics analytics_;
    Tweens tweens_;
    Routines routines_{time_.time, time_.frameCount, time_.fixedStepCount};
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<ProgressStore> store_;
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace sp
