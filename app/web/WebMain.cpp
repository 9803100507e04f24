// sportpark in the browser: the page's canvas, one frame per browser animation frame.
// The save folder lives in the page's IndexedDB (IDBFS): it is loaded before the game
// boots and copied back after every write the store has made durable (web/pre.js
// coalesces the copies). The page passes its URL's parameters on as the command line.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <emscripten.h>

#include "app/CommandLine.h"
#include "app/GameBoot.h"
#include "app/GameHost.h"
#include "app/ScenarioRunner.h"
#include "app/SyncedStore.h"
#include "app/frontend/FrontEnd.h"

namespace {

constexpr const char* kSaveFolder = "/save";

// --frame-stats in the browser: each frame's time with its drawing finished (one pixel read
// back, so the browser's GPU process has drawn it too, as a desktop swap on a software rasteriser
// would; WebGL's finish() only flushes) and the time from one animation frame to the next,
// printed once after kFrames frames; the first frame's time since the page began to load is
// printed when it comes. The first kWarmUp frames are left out: a scenario before them leaves
// drawing queued that they would wait for.
struct FrameStats {
    static constexpr size_t kWarmUp = 60;
    static constexpr size_t kFrames = 600;
    std::vector<float> workMs, intervalMs;  // up to kFrames each, reserved at start
    size_t seen = 0;                        // frames so far, warm-up included
    double lastStartMs = 0;                 // emscripten_get_now() of the previous frame
    bool printed = false;

    FrameStats() {
        workMs.reserve(kFrames);
        intervalMs.reserve(kFrames);
    }
    void Record(double startMs, double endMs) {
        if (seen++ == 0) {
            double sincePageStart = EM_ASM_DOUBLE(return performance.now(););
            std::printf("sportpark: first frame %.0f ms after the page began to load\n", sincePageStart);
        } else if (seen > kWarmUp && workMs.size() < kFrames) {
            workMs.push_back(static_cast<float>(endMs - startMs));
            intervalMs.push_back(static_cast<float>(startMs - lastStartMs));
        } else if (workMs.size() == kFrames && !printed) {
            printed = true;
            Print("frame time (drawing finished)", workMs);
            Print("frame to frame", intervalMs);
        }
        lastStartMs = startMs;
    }
    static void Print(const char* what, std::vector<float>& ms) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))];
        };
        std::printf("%s: %zu frames, p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n", what, ms.size(), at(0.5),
                    at(0.99), ms.back());
    }
};

struct WebSession {
    sp::Options options;
    std::unique_ptr<sp::Game> game;
    std::unique_ptr<sp::GameHost> host;
    std::unique_ptr<sp::FrontEnd> frontEnd;
    std::function<void()> reload;
    std::unique_ptr<FrameStats> frameStats;  // with --frame-stats only
};

WebSession* session = nullptr;  // the page's whole life

void Frame() {
    double start = emscripten_get_now();
    if (!session->frontEnd->InteractiveFrame(session->game->engine(), session->reload)) {
        emscripten_cancel_main_loop();
        session->game->engine().ApplicationQuit();
        return;
    }
    if (session->frameStats) {
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        session->frameStats->Record(start, emscripten_get_now());
    }
}

// Plays the scenario frame by frame on the canvas and prints its dumps to the console.
bool RunScenario(WebSession& s) {
    std::ifstream in(s.options.script, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "sportpark: cannot read scenario '%s'\n", s.options.script.c_str());
        return false;
    }
    sp::Engine& engine = s.game->engine();
    sp::ScenarioRunner runner(engine, *s.host, s.options.dt, s.options.screenWidth, s.options.screenHeight);
    runner.afterFrame = [&s, &engine] { return s.frontEnd->DrawAndPoll(engine); };
    std::vector<sp::ScenarioCommand> commands;
    std::string error;
    if (!runner.Parse(all.str(), s.options.script, commands, error) ||
        !runner.Run(commands, s.options.script, std::cout, error)) {
        std::fprintf(stderr, "sportpark: %s\n", error.c_str());
        return false;
    }
    std::cout << "scenario finished" << std::endl;
    return true;
}

}  // namespace

// Called by the page once the save folder is loaded.
extern "C" EMSCRIPTEN_KEEPALIVE int sp_start() {
    WebSession& s = *session;
    sp::BootOptions boot;
    boot.dataDir = s.options.dataDir.empty() ? kSaveFolder : s.options.dataDir;
    boot.scenePath = s.options.scene;
    boot.seed = s.options.seed;
    boot.wrapStore = [](std::unique_ptr<sp::ProgressStore> store) -> std::unique_ptr<sp::ProgressStore> {
        return std::make_unique<sp::SyncedStore>(std::move(store), [] { EM_ASM(Module.syncSave();); });
    };
    s.game = sp::Game::Boot(boot);
    s.reload = [] { session->game->Reload(); };
    s.host = std::make_unique<sp::GameHost>(s.game->engine(), s.reload);

    std::string error;
    s.frontEnd = sp::FrontEnd::Open({false, s.options.frameStats, {}}, error);
    if (!s.frontEnd) {
        std::fprintf(stderr, "sportpark: %s\n", error.c_str());
        return 1;
    }
    s.frontEnd->Attach(s.game->engine());
    // The canvas fills the page: let SDL measure it now, as it does on each resize or rotation.
    EM_ASM(window.dispatchEvent(new Event('resize')););
    if (!s.options.script.empty() && !RunScenario(s)) return 2;
    if (s.options.frameStats) s.frameStats = std::make_unique<FrameStats>();
    emscripten_set_main_loop(Frame, 0, 0);
    std::puts("sportpark: ready");
    return 0;
}

int main(int argc, char** argv) {
    session = new WebSession();
    if (auto error = sp::ParseCommandLine(argc, argv, session->options)) {
        std::fprintf(stderr, "sportpark: %s\n", error->c_str());
        return 2;
    }
    // Load the save folder from IndexedDB, then boot.
    EM_ASM(
        {
            var folder = UTF8ToString($0);
            FS.mkdir(folder);
            FS.mount(IDBFS, {}, folder);
            FS.syncfs(
                true, function(err) {
                    if (err) console.error('sportpark: cannot load the saved progress: ' + err);
                    Module.ccall('sp_start', 'number', [], []);
                });
        },
        kSaveFolder);
    return 0;
}
