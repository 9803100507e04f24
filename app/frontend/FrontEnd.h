// The desktop front end: an SDL2 window with an OpenGL context that runs a ready
// engine in real time. It draws the scene and the UI, plays the sounds the game
// asks for, pulses haptics and feeds the pointer and keys; no game rules live here.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace sp {

class Engine;
class SceneRenderer;
class SdlHaptics;
class UiRenderer;

struct FrontEndOptions {
    bool fullscreen = false;
    bool frameStats = false;
    std::string screenshotPath;
    int width = 1280;  // window size in screen points, from --screen; the window resizes freely after
    int height = 720;
};

// Destroy it before the engine it is attached to (it hands the engine recording audio back).
class FrontEnd {
public:
    // Opens the window, GL context and renderers; null with a one-line reason when that fails (no display).
    static std::unique_ptr<FrontEnd> Open(const FrontEndOptions& options, std::string& error);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Installs SDL audio and haptics into the engine and tells its input the screen size.
    void Attach(Engine& engine);
    // The real-time loop until the window closes or the game quits; returns the exit status.
    // `reloadScene` builds the scene again when the game asks for it (none: the request is dropped).
    int RunInteractive(Engine& engine, const std::function<void()>& reloadScene = {});
    // One iteration of that loop without the frame cap (a browser paces it); false once it should end.
    bool InteractiveFrame(Engine& engine, const std::function<void()>& reloadScene = {});
    // One poll, draw and present (for ScenarioRunner::afterFrame); false once the window was closed.
    bool DrawAndPoll(Engine& engine);
    // Polls, clears and presents without drawing: the window's own cost, for the frame benchmark.
    bool PresentEmpty();
    // The renderers, for the frame benchmark's figures.
    SceneRenderer& scene() { return *scene_; }
    UiRenderer& ui() { return *ui_; }
    // Writes the last drawn frame as a PNG.
    bool WriteScreenshot(const std::string& pngPath, std::string& error);
    // p50, p99 and worst of the frame times collected so far.
    void PrintFrameStats(FILE* out);

private:
    FrontEnd() = default;
    // Events into the engine's input; false when the window was closed.
    bool PollEvents(Engine& engine);
    void Render(Engine& engine);
    void UpdateScreenSize(Engine& engine);
    void SetPaused(Engine& engine, bool paused);
    void ToggleFullscreen();
    glm::vec2 ToPixels(float windowX, float windowY) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    FrontEndOptions options_;
    Engine* attached_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    SdlHaptics* haptics_ = nullptr;  // owned by the engine once attached
    std::vector<float> frameMs_;     // whole loop iterations
    std::vector<float> workMs_;      // the same without waiting for the frame cap
};

}  // namespace sp
