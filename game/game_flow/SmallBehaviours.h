// Small behaviours that scene objects carry: camera poses, the money pop-in,
// self-deactivation (returns a pooled effect), self-destruction and the play timer.
#pragma once

#include "engine/core/Script.h"

namespace sp {
class UiText;
}

namespace sp::game {

// Moves the camera between named poses: it becomes the pose's child and tweens onto it.
class CameraDisplay : public Script {
public:
    Ref<SceneObject> basketShootPos;
    Ref<SceneObject> mazeCamPos;
    Ref<SceneObject> platformerCamPos;
    Ref<SceneObject> mainPos;
    float cameraTransitionDelay = 0;  // seconds a pose change takes

    void OnCreate() override;
    void GoToMainPos();
    void GoToBasketShootPos();
    void GoToMazePos() { MoveTo(mazeCamPos); }
    void GoToPlatformerCamPos() { MoveTo(platformerCamPos); }

private:
    void MoveTo(const Ref<SceneObject>& pose);
};

// Pops a money object in from nothing, once, before its first frame.
class MoneyDisplay : public Script {
public:
    static constexpr float kPopSeconds = 1.0f;
    void Start() override;

private:
    glm::vec3 tempScale{1};
    bool set = false;  // keeps an already recorded tempScale; nothing sets it
};

// Deactivates its object closeDelay seconds after each activation.
class Disable : public Script {
public:
    float closeDelay = 0;  // seconds
    void OnEnable() override;

private:
    Routine CloseLater();
};

// Destroys its object `time` seconds after it starts.
class Destroy : public Script {
public:
    float time = 1.5f;  // seconds
    void Start() override;
};

// Counts play time into a label while the game runs.
class Timer : public Script {
public:
    Ref<UiText> timerText;
    float time = 0;  // seconds of play
    void Start() override { time = 0; }
    void Update() override;
};

}  // namespace sp::game
