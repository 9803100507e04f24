// The scenario fuzz target: any bytes go through ScenarioRunner::Parse. A refusal
// must be one short message naming the line; what parses runs against a bare
// engine (frame counts cut short), and every point reaching the host must be a
// finite one within the runner's bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "engine/core/Engine.h"

namespace sp {
namespace {

// Quoting at most 80 characters of the line, a message stays far below this.
constexpr size_t kMaxMessage = 400;

// Takes every command, so the run goes on to the end of the script.
class FuzzHost : public ScenarioHost {
public:
    std::string Tap(std::string_view name) override {
        if (name.empty()) __builtin_trap();
        return {};
    }
    std::string Goto(std::string_view, int area) override {
        if (area < 0) __builtin_trap();
        return {};
    }
    std::string Teleport(float x, float z) override {
        if (!std::isfinite(x) || !std::isfinite(z)) __builtin_trap();
        return {};
    }
};

}  // namespace
}  // namespace sp

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace sp;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    Engine engine;
    FuzzHost host;
    ScenarioRunner runner(engine, host, 1 / 60.0f, 1280, 720);
    std::vector<ScenarioCommand> commands;
    std::string error;
    if (!runner.Parse(text, "fuzz.txt", commands, error)) {
        if (error.empty() || error.size() > kMaxMessage || error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    // Long waits are the scenario's right; here they would only slow the search.
    for (ScenarioCommand& c : commands) {
        if (c.kind == ScenarioCommand::Kind::Frames) c.a = std::min(c.a, 3.0);
        if (c.kind == ScenarioCommand::Kind::Wait) c.a = std::min(c.a, 0.05);
    }
    std::ostringstream out;
    if (!runner.Run(commands, "fuzz.txt", out, error) && (error.empty() || error.size() > kMaxMessage))
        __builtin_trap();
    return 0;
}
