#include "engine/core/Engine.h"

#include <algorithm>

namespace sp {

Engine::Engine()
    : audio_(std::make_unique<RecordingAudio>()),
      haptics_(std::make_unique<RecordingHaptics>()),
      store_(std::make_unique<MemoryStore>()),
      scene_(std::make_unique<Scene>(*this)) {}

Engine::~Engine() {
    // Routine frames hold pointers into scripts: they go first, then the
    // objects (whose components may still reach the systems), then the systems.
    routines_.Clear();
    scene_.reset();
    systems_.clear();
}

void Engine::Frame(float dt) {
    // Clock: a stall never moves the game further than the cap.
    dt = std::clamp(dt, 0.0f, Time::kMaxFrameDelta);
    time_.frameDeltaTime = dt;
    time_.deltaTime = dt;
    time_.time += dt;
    ++time_.frameCount;

    // Fixed steps: FixedUpdate, physics and contacts, then routines waiting for the step.
    fixedAccumulator_ += dt;
    while (fixedAccumulator_ + 1e-9 >= Time::kFixedStep) {
        fixedAccumulator_ -= Time::kFixedStep;
        time_.inFixedStep = true;
        time_.deltaTime = Time::kFixedStep;
        time_.fixedTime += Time::kFixedStep;
        scene_->RunFixedUpdate();
        for (auto& s : systems_) s->FixedStep(Time::kFixedStep);
        ++time_.fixedStepCount;
        routines_.RunFixedStepWaits();
        time_.inFixedStep = false;
        time_.deltaTime = dt;
    }

    // Scripts.
    scene_->RunStart();
    scene_->RunUpdate();
    for (auto& s : systems_) s->AfterUpdate(dt);

    // Waits on time, then tweens and the routines waiting on them.
    routines_.RunFrameWaits();
    scene_->RunRepeats(time_.time);
    tweens_.Advance(dt);
    routines_.RunTweenWaits();

    // Animation, then the late pass.
    for (auto& s : systems_) s->Animate(dt);
    scene_->RunLateUpdate();

    // End of frame.
    scene_->FlushDestroys(time_.time);
    routines_.Compact();
    input_.EndFrame();
}

void Engine::ApplicationPause(bool paused) {
    scene_->BroadcastApplicationPause(paused);
}

void Engine::ApplicationQuit() {
    scene_->BroadcastApplicationQuit();
}

}  // namespace sp
