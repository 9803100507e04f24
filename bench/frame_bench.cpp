// The window's frame with the game in it, against an empty window of the same
// set-up (the same SDL window, GL context and swap interval, clear + swap only),
// so the ratio comes out of one run. The game is booted from the shipped content
// at N areas, play started, the spawners left to fill and a stack carried onto
// the first court; then rounds of empty frames and game frames alternate, so a
// change in the machine's load falls on both alike.
//
//   frame_bench [--areas=N] [--rounds=R] [--frames=F] [--passes]
//
// --passes finishes the GL work after each pass and prints where the game frame goes.
// It also prints how long the first frame took to show (from the program's start: boot, window,
// shaders, meshes) and the heap allocations (operator new) the game frames' drawing made.
// Run it in a window: bench/frame_bench.sh runs it under Xvfb at 1280x720.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <time.h>
#include <unistd.h>

#include "app/GameBoot.h"
#include "app/GameHost.h"
#include "app/ScenarioRunner.h"
#include "app/frontend/FrontEnd.h"
#include "app/frontend/SceneRenderer.h"
#include "app/frontend/UiRenderer.h"
#include "engine/store/SqliteStore.h"
#include "tests/support/CountingAllocator.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Series {
    std::vector<double> ms;
    double At(double q) const {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[std::min(s.size() - 1, static_cast<size_t>(q * (s.size() - 1) + 0.5))];
    }
    void Print(const char* what) const {
        std::printf("%-34s %6zu frames  p50 %6.2f ms  p99 %6.2f ms  worst %6.2f ms\n", what, ms.size(),
                    At(0.5), At(0.99), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()));
    }
};

// CPU time of the whole process, every thread: the software rasteriser's work, which a loaded machine
// delays but does not make larger.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The benchmarked moment, shared with the browser's bench (bench/frame_setup.txt).
std::string SetUp() {
    std::ifstream in(SP_FRAME_SETUP);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point programStart = Clock::now();
    int areas = 10, rounds = 20, frames = 60;
    bool passes = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--areas=", 8) == 0) {
            areas = std::clamp(std::atoi(a + 8), 1, 1000);
        } else if (std::strncmp(a, "--rounds=", 9) == 0) {
            rounds = std::clamp(std::atoi(a + 9), 1, 100000);
        } else if (std::strncmp(a, "--frames=", 9) == 0) {
            frames = std::clamp(std::atoi(a + 9), 1, 100000);
        } else if (std::strcmp(a, "--passes") == 0) {
            passes = true;
        } else {
            std::fprintf(stderr, "usage: frame_bench [--areas=N] [--rounds=R] [--frames=F] [--passes]\n");
            return 2;
        }
    }

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("sp-frame-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        sp::Log log;
        sp::SqliteStore::Open(sp::ProgressPath(dir.string()), log)->SetInt("Level", areas - 1);
    }
    sp::BootOptions boot;
    boot.dataDir = dir.string();
    boot.seed = 1;
    auto game = sp::Game::Boot(boot);
    sp::Engine& engine = game->engine();

    std::string error;
    auto frontEnd = sp::FrontEnd::Open(sp::FrontEndOptions{}, error);
    if (!frontEnd) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        fs::remove_all(dir);
        return 1;
    }
    frontEnd->Attach(engine);
    engine.Frame(1 / 60.0f);
    frontEnd->DrawAndPoll(engine);
    glFinish();
    const double firstFrameMs = Ms(programStart, Clock::now());
    sp::GameHost host(engine);
    sp::ScenarioRunner runner(engine, host, 1 / 60.0f, 1280, 720);
    std::vector<sp::ScenarioCommand> commands;
    std::ostringstream ignored;
    const std::string setUp = SetUp();
    if (setUp.empty()) error = "cannot read " SP_FRAME_SETUP;
    if (setUp.empty() || !runner.Parse(setUp, "set-up", commands, error) ||
        !runner.Run(commands, "set-up", ignored, error)) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        fs::remove_all(dir);
        return 1;
    }
    // Warm up: shaders, meshes and text made on first use stay out of the figures.
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1 / 60.0f);
        frontEnd->DrawAndPoll(engine);
        frontEnd->PresentEmpty();
    }

    frontEnd->scene().timePasses = passes;
    Series empty, game_, draw, sim;
    Series emptyCpu, gameCpu;  // per frame, averaged over each round's block
    Series collect, shadow, opaque, sky, transparent, effects, rest;
    long long drawAllocations = 0;
    std::string loadBefore = LoadAverage();
    for (int r = 0; r < rounds; ++r) {
        double cpu = ProcessCpuMs();
        for (int i = 0; i < frames; ++i) {
            Clock::time_point start = Clock::now();
            frontEnd->PresentEmpty();
            empty.ms.push_back(Ms(start, Clock::now()));
        }
        emptyCpu.ms.push_back((ProcessCpuMs() - cpu) / frames);
        cpu = ProcessCpuMs();
        for (int i = 0; i < frames; ++i) {
            Clock::time_point start = Clock::now();
            engine.Frame(1 / 60.0f);
            Clock::time_point simulated = Clock::now();
            const long long allocationsBefore = sp::counting::allocations.load();
            frontEnd->DrawAndPoll(engine);
            drawAllocations += sp::counting::allocations.load() - allocationsBefore;
            Clock::time_point end = Clock::now();
            game_.ms.push_back(Ms(start, end));
            sim.ms.push_back(Ms(start, simulated));
            draw.ms.push_back(Ms(simulated, end));
            if (passes) {
                const sp::SceneRenderer::Stats& s = frontEnd->scene().stats();
                collect.ms.push_back(s.collectMs);
                shadow.ms.push_back(s.shadowMs);
                opaque.ms.push_back(s.opaqueMs);
                sky.ms.push_back(s.skyMs);
                transparent.ms.push_back(s.transparentMs);
                effects.ms.push_back(s.effectsMs);
                rest.ms.push_back(draw.ms.back() - s.collectMs - s.shadowMs - s.opaqueMs - s.skyMs -
                                  s.transparentMs - s.effectsMs);
            }
        }
        gameCpu.ms.push_back((ProcessCpuMs() - cpu) / frames);
    }
    const sp::SceneRenderer::Stats& s = frontEnd->scene().stats();
    std::printf("%d areas, %d rounds of %d empty then %d game frames; load average %s before, %s after\n",
                areas, rounds, frames, frames, loadBefore.c_str(), LoadAverage().c_str());
    std::printf(
        "last game frame: %d draw calls (and %d for the UI), %d instances, %d culled, %d shadow casters, "
        "%d triangles (%d in the shadows), %s\n",
        s.drawCalls, frontEnd->ui().drawCalls(), s.instances, s.culled, s.casters, s.triangles,
        s.shadowTriangles, s.sky ? "sky drawn" : "no sky");
    empty.Print("empty window (clear + swap)");
    game_.Print("game (simulate + draw + swap)");
    sim.Print("  simulate");
    draw.Print("  draw + swap");
    if (passes) {
        collect.Print("    collect + upload instances");
        opaque.Print("    opaque meshes");
        shadow.Print("    shadow decals (built and drawn)");
        sky.Print("    sky");
        transparent.Print("    transparent meshes");
        effects.Print("    ribbons and particles");
        rest.Print("    UI + swap");
    }
    std::printf(
        "CPU time per frame, all threads (median of the rounds): empty %.2f ms, game %.2f ms, "
        "ratio %.2f\n",
        emptyCpu.At(0.5), gameCpu.At(0.5), gameCpu.At(0.5) / std::max(emptyCpu.At(0.5), 1e-6));
    std::printf("first frame shown %.0f ms after the start; heap allocations while drawing: %.2f a frame\n",
                firstFrameMs, static_cast<double>(drawAllocations) / static_cast<double>(game_.ms.size()));
    std::printf("game p50 / empty p50 = %.2f; game p99 / game p50 = %.2f; draw p50 / empty p50 = %.2f\n",
                game_.At(0.5) / std::max(empty.At(0.5), 1e-6), game_.At(0.99) / std::max(game_.At(0.5), 1e-6),
                draw.At(0.5) / std::max(empty.At(0.5), 1e-6));
    frontEnd.reset();
    game.reset();
    fs::remove_all(dir);
    return 0;
}
