// sportpark: the game's executable. Parses the command line, then runs the
// game headless (automation) or, once the desktop front end exists, in a window.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"
#include "engine/core/Engine.h"
#include "engine/services/Paths.h"

namespace {

constexpr const char* kVersion = "sportpark 0.1.0";

int RunHeadless(const sp::Options& options) {
    sp::Engine engine;
    engine.log().SetEcho(false);
    if (options.seed) engine.random().Seed(*options.seed);

    sp::ScenarioHost host;
    sp::ScenarioRunner runner(engine, host, options.dt, options.screenWidth, options.screenHeight);
    std::string text;
    std::string name = options.script.empty() ? "(built-in)" : options.script;
    if (options.script.empty()) {
        // No scenario: a short idle run that shows the loop is alive.
        text = "wait 1\ndump\n";
    } else {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "sportpark: cannot read scenario '%s'\n", options.script.c_str());
            return 2;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::vector<sp::ScenarioCommand> commands;
    std::string error;
    if (!runner.Parse(text, name, commands, error) || !runner.Run(commands, name, std::cout, error)) {
        std::fprintf(stderr, "sportpark: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sp::Options options;
    if (auto error = sp::ParseCommandLine(argc, argv, options)) {
        std::fprintf(stderr, "sportpark: %s\nTry 'sportpark --help' for more information.\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(sp::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(kVersion);
        return 0;
    }
    // The window comes with the desktop front end; until then every run is headless.
    return RunHeadless(options);
}
