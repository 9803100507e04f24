#include "app/frontend/FrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include "app/frontend/GlProgram.h"
#include "app/frontend/SceneRenderer.h"
#include "app/frontend/SdlAudio.h"
#include "app/frontend/SdlHaptics.h"
#include "app/frontend/UiRenderer.h"
#include "engine/core/Engine.h"

namespace sp {

namespace {

constexpr SDL_FingerID kNoFinger = -1;
constexpr size_t kMaxFrameSamples = 1 << 20;  // about 4.5 hours at 60 Hz

bool MapKey(SDL_Keycode code, Key& out) {
    if (code >= SDLK_a && code <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
        return true;
    }
    switch (code) {
        case SDLK_ESCAPE:
            out = Key::Escape;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_RETURN:
            out = Key::Return;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        default:
            return false;
    }
}

// Mesa's software rasteriser starts a thread per core, while this thread sets up the next part of
// the frame as they shade the last (the renderer flushes in parts). On many cores, leaving this
// thread a core of its own made the 10-area frame about 10 % faster (15 cores: 3.3x an empty
// window's frame against 3.8x; 8 cores: 4.55x against 4.7x); on 4 it made no difference, and on 2
// one rasteriser thread instead of two made the frame 45 % slower. A hardware driver ignores it,
// and a value the player set stands.
void LeaveACoreForTheGame() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t usable;
    CPU_ZERO(&usable);
    int cores = sched_getaffinity(0, sizeof usable, &usable) == 0
                    ? CPU_COUNT(&usable)
                    : static_cast<int>(std::thread::hardware_concurrency());
    if (cores >= 8) setenv("LP_NUM_THREADS", std::to_string(cores - 1).c_str(), 0);
#endif
}

// SDL falls back to drivers that draw nowhere (offscreen, dummy) when no display answers, and
// then the game runs unseen until killed. Those only when SDL_VIDEODRIVER names them; the
// desktop drivers only when their display is set, so their probes print nothing. False with a
// one-line reason when no driver is left.
bool ChooseVideoDrivers(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "x11" && !set("DISPLAY")) continue;
        if (name == "wayland" && !set("WAYLAND_DISPLAY")) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    if (list.empty()) {
        error = "cannot open a window: there is no display";
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
    return true;
}

double ElapsedSeconds(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

struct FrontEnd::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool vsync = false;
    bool minimized = false;
    bool focused = true;
    bool paused = false;  // what the engine was last told
    bool mouseHeld = false;
    bool closed = false;
    SDL_FingerID finger = kNoFinger;  // the primary touch, while down
    glm::ivec2 drawable{1280, 720};
    Uint64 lastPresent = 0;  // counter at the last DrawAndPoll, for its frame times
    Uint64 lastFrame = 0;    // counter at the start of the last interactive frame

    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

std::unique_ptr<FrontEnd> FrontEnd::Open(const FrontEndOptions& options, std::string& error) {
    std::unique_ptr<FrontEnd> fe(new FrontEnd());
    fe->options_ = options;
    fe->impl_ = std::make_unique<Impl>();
    Impl& s = *fe->impl_;
    if (!ChooseVideoDrivers(error)) return nullptr;
    LeaveACoreForTheGame();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: no display answered (") + SDL_GetError() + ")";
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Desktop GL 3.3 core first, then GLES 3.0 (the shaders are written for both).
    for (int attempt = 0; attempt < 2 && !s.context; ++attempt) {
        bool es = attempt == 1;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (s.window) SDL_DestroyWindow(s.window);
        s.window = SDL_CreateWindow("Sport Park", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(options.width, 1), std::max(options.height, 1), flags);
        if (s.window) s.context = SDL_GL_CreateContext(s.window);
    }
    if (!s.window || !s.context) {
        error = std::string("cannot open an OpenGL 3.3 or GLES 3.0 window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    GlProgram::useEs = !epoxy_is_desktop_gl();
    s.vsync = SDL_GL_SetSwapInterval(1) == 0;
    SDL_GL_GetDrawableSize(s.window, &s.drawable.x, &s.drawable.y);

    fe->scene_ = std::make_unique<SceneRenderer>();
    fe->ui_ = std::make_unique<UiRenderer>();
    std::string why;
    if (!fe->scene_->Init(why) || !fe->ui_->Init(why)) {
        error = "cannot set up drawing: " + why;
        return nullptr;
    }
    if (options.frameStats) {
        fe->frameMs_.reserve(1 << 16);
        fe->workMs_.reserve(1 << 16);
    }
    return fe;
}

FrontEnd::~FrontEnd() {
    // SDL goes with this window: the engine gets recording services back, so it may outlive us.
    if (attached_) {
        attached_->SetAudio(std::make_unique<RecordingAudio>());
        attached_->SetHaptics(std::make_unique<RecordingHaptics>());
    }
    // GL objects go while the context is still current.
    ui_.reset();
    scene_.reset();
}

void FrontEnd::Attach(Engine& engine) {
    attached_ = &engine;
    engine.SetAudio(std::make_unique<SdlAudio>());
    auto haptics = std::make_unique<SdlHaptics>();
    haptics_ = haptics.get();
    engine.SetHaptics(std::move(haptics));
    scene_->SetLog(&engine.log());
    UpdateScreenSize(engine);
    if (engine.application().sleepTimeout == Application::kNeverSleep) SDL_DisableScreenSaver();
}

void FrontEnd::UpdateScreenSize(Engine& engine) {
    SDL_GL_GetDrawableSize(impl_->window, &impl_->drawable.x, &impl_->drawable.y);
    engine.input().screenSize = glm::vec2(std::max(impl_->drawable.x, 1), std::max(impl_->drawable.y, 1));
}

glm::vec2 FrontEnd::ToPixels(float x, float y) const {
    // Window points -> drawable pixels, (0, 0) at the bottom-left.
    int w = 1, h = 1;
    SDL_GetWindowSize(impl_->window, &w, &h);
    float sx = static_cast<float>(impl_->drawable.x) / static_cast<float>(std::max(w, 1));
    float sy = static_cast<float>(impl_->drawable.y) / static_cast<float>(std::max(h, 1));
    return {x * sx, (static_cast<float>(h) - y) * sy};
}

void FrontEnd::SetPaused(Engine& engine, bool paused) {
    if (paused == impl_->paused) return;
    impl_->paused = paused;
    engine.ApplicationPause(paused);
}

void FrontEnd::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool FrontEnd::PollEvents(Engine& engine) {
    Impl& s = *impl_;
    Input& input = engine.input();
    SDL_Event e;
    bool axisKeyChanged = false;
    auto isAxisKey = [](Key k) {
        return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down || k == Key::A ||
               k == Key::D || k == Key::W || k == Key::S;
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                s.closed = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive again as synthetic mouse events: the finger path handles them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                    s.finger != kNoFinger)
                    break;
                s.mouseHeld = true;
                input.PressPointer(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || s.finger != kNoFinger) break;
                input.MovePointer(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !s.mouseHeld)
                    break;
                s.mouseHeld = false;
                input.MovePointer(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                input.ReleasePointer();
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only the first finger down steers; the rest are ignored until it lifts.
                if (e.type == SDL_FINGERDOWN && (s.finger != kNoFinger || s.mouseHeld)) break;
                if (e.type != SDL_FINGERDOWN && e.tfinger.fingerId != s.finger) break;
                glm::vec2 p(e.tfinger.x * static_cast<float>(s.drawable.x),
                            (1.0f - e.tfinger.y) * static_cast<float>(s.drawable.y));
                if (e.type == SDL_FINGERDOWN) {
                    s.finger = e.tfinger.fingerId;
                    input.PressPointer(p);
                } else {
                    input.MovePointer(p);
                    if (e.type == SDL_FINGERUP) {
                        input.ReleasePointer();
                        s.finger = kNoFinger;
                    }
                }
                break;
            }
            case SDL_KEYDOWN: {
                SDL_Keycode code = e.key.keysym.sym;
                if (e.key.repeat) break;
                bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (code == SDLK_F11 || (code == SDLK_RETURN && alt)) ToggleFullscreen();
                // Escape never quits (only closing the window does); it leaves fullscreen.
                if (code == SDLK_ESCAPE && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
                    SDL_SetWindowFullscreen(s.window, 0);
                Key key;
                if (MapKey(code, key)) {
                    input.PressKey(key);
                    axisKeyChanged = axisKeyChanged || isAxisKey(key);
                }
                break;
            }
            case SDL_KEYUP: {
                Key key;
                if (MapKey(e.key.keysym.sym, key)) {
                    input.ReleaseKey(key);
                    axisKeyChanged = axisKeyChanged || isAxisKey(key);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        UpdateScreenSize(engine);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:  // a browser tab in the background
                        s.minimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        s.minimized = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        s.focused = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        s.focused = true;
                        break;
                    default:
                        break;
                }
                SetPaused(engine, s.minimized || !s.focused);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
                if (haptics_) haptics_->DevicesChanged();
                break;
            default:
                break;
        }
    }
    // The arrow keys and WASD are the "Horizontal" and "Vertical" axes, -1 to 1, set as they change
    // (so a scenario's own axis values stand while no key moves).
    if (!axisKeyChanged) return !s.closed;
    auto held = [&input](Key a, Key b) { return input.KeyHeld(a) || input.KeyHeld(b); };
    input.SetAxis("Horizontal",
                  static_cast<float>(held(Key::Right, Key::D)) - static_cast<float>(held(Key::Left, Key::A)));
    input.SetAxis("Vertical",
                  static_cast<float>(held(Key::Up, Key::W)) - static_cast<float>(held(Key::Down, Key::S)));
    return !s.closed;
}

void FrontEnd::Render(Engine& engine) {
    UpdateScreenSize(engine);
    scene_->Draw(engine, impl_->drawable);
    ui_->Draw(engine, impl_->drawable);
}

bool FrontEnd::DrawAndPoll(Engine& engine) {
    Uint64 start = SDL_GetPerformanceCounter();
    if (!PollEvents(engine)) {
        engine.ApplicationQuit();
        return false;
    }
    Render(engine);
    SDL_GL_SwapWindow(impl_->window);
    if (options_.frameStats && impl_->lastPresent && frameMs_.size() < kMaxFrameSamples) {
        Uint64 now = SDL_GetPerformanceCounter();
        frameMs_.push_back(static_cast<float>(ElapsedSeconds(impl_->lastPresent, now) * 1000));
        workMs_.push_back(static_cast<float>(ElapsedSeconds(start, now) * 1000));
    }
    impl_->lastPresent = SDL_GetPerformanceCounter();
    return true;
}

bool FrontEnd::PresentEmpty() {
    if (!attached_ || !PollEvents(*attached_)) return false;
    glViewport(0, 0, impl_->drawable.x, impl_->drawable.y);
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(impl_->window);
    return true;
}

bool FrontEnd::InteractiveFrame(Engine& engine, const std::function<void()>& reloadScene) {
    Impl& s = *impl_;
    Uint64 start = SDL_GetPerformanceCounter();
    if (s.lastFrame == 0) s.lastFrame = start;
    // Input, then one engine frame of real time, then the picture.
    if (!PollEvents(engine) || engine.application().quitRequested) return false;
    float dt = static_cast<float>(ElapsedSeconds(s.lastFrame, start));
    s.lastFrame = start;
    if (s.minimized) return true;  // nothing to show
    engine.Frame(dt);
    if (engine.application().reloadRequested) {
        engine.application().reloadRequested = false;
        if (reloadScene) reloadScene();
    }
    Render(engine);
    SDL_GL_SwapWindow(s.window);
    return true;
}

int FrontEnd::RunInteractive(Engine& engine, const std::function<void()>& reloadScene) {
    Impl& s = *impl_;
    s.lastFrame = SDL_GetPerformanceCounter();
    while (true) {
        Uint64 start = SDL_GetPerformanceCounter();
        if (!InteractiveFrame(engine, reloadScene)) break;
        if (s.minimized) {
            // Wait for the window to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        Uint64 worked = SDL_GetPerformanceCounter();

        // The frame cap: vsync usually waits already; sleep for the rest when it did not.
        int fps = engine.application().targetFrameRate > 0 ? engine.application().targetFrameRate : 60;
        double period = 1.0 / fps, elapsed = ElapsedSeconds(start, worked);
        if (elapsed < period - 0.0015) SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000));
        if (options_.frameStats && frameMs_.size() < kMaxFrameSamples) {
            workMs_.push_back(static_cast<float>(elapsed * 1000));
            frameMs_.push_back(static_cast<float>(ElapsedSeconds(start, SDL_GetPerformanceCounter()) * 1000));
        }
    }
    engine.ApplicationQuit();
    if (options_.frameStats) PrintFrameStats(stdout);
    return 0;
}

bool FrontEnd::WriteScreenshot(const std::string& pngPath, std::string& error) {
    if (!attached_) {
        error = "no engine attached to draw";
        return false;
    }
    // The back buffer after a swap is undefined: draw the same state again and read that.
    Render(*attached_);
    glFinish();
    int w = impl_->drawable.x, h = impl_->drawable.y;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down. Alpha is forced opaque.
    std::vector<unsigned char> flipped(pixels.size());
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(h - 1 - y) * row, row,
                    flipped.data() + static_cast<size_t>(y) * row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write '" + pngPath + "'";
        return false;
    }
    return true;
}

void FrontEnd::PrintFrameStats(FILE* out) {
    auto report = [out](const char* what, std::vector<float> ms) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))];
        };
        std::fprintf(out, "%s: %zu frames, p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n", what, ms.size(),
                     at(0.5), at(0.99), ms.back());
    };
    report("frame time", frameMs_);
    report("frame work (without the frame cap)", workMs_);
}

}  // namespace sp
